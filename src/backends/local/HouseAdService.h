#pragma once
#include <cstdint>
#include <memory>
#include <random>

#include "platform/AdArt.h"
#include "platform/AdService.h"

namespace brisolia {

/// How the house ads behave: the desktop stand-in for an ad network.
struct HouseAdOptions {
  double fillRate = 1.0;         ///< share of loads that succeed, 0..1
  double loadLatency = 1.5;      ///< game seconds from Load to its result
  double rewardedSeconds = 5.0;  ///< countdown of a rewarded card before the reward
  uint32_t seed = 0;             ///< seed of the fill draw
  AdArt art{};                   ///< what the cards and the strip show, from the game
};

/// What every house ad of one service shares: the options and the fill draw. The draw has its
/// own generator so that ads never disturb the game's shared random sequence.
class HouseAdConfig {
 public:
  explicit HouseAdConfig(HouseAdOptions options);
  const HouseAdOptions& options() const { return options_; }
  /// One fill draw: true when this load gets an ad.
  bool DrawFill();

 private:
  HouseAdOptions options_;
  std::mt19937 fill_;
};

/// Draws our own promos inside the game: a full-screen card (interstitial), a card that counts
/// down to a reward (rewarded) and a strip at the bottom (banner). Results arrive on the game
/// clock after the load latency, on the main thread, never inside the call that asked.
class HouseAdService : public AdService {
 public:
  explicit HouseAdService(HouseAdOptions options = {});
  void Initialize(std::function<void()> done) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId) override;
  const HouseAdOptions& options() const { return config_->options(); }

 private:
  std::shared_ptr<HouseAdConfig> config_;
};

}  // namespace brisolia
