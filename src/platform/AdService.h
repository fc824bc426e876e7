#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"

namespace brisolia {

struct AdReward {
  std::string type;
  double amount = 0;
};

/// A rewarded advertisement. Events are raised on the main thread.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<const AdReward&> OnUserEarnedReward;
  Event<> OnAdClosed;
  Event<const std::string&> OnAdFailedToShow;
};

/// A full-screen advertisement between screens.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<> OnAdClosed;
  Event<const std::string&> OnAdFailedToShow;
};

/// A banner strip at the bottom of the screen.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  /// Height in window pixels while shown (0 before it loads).
  virtual float Height() const = 0;
};

/// The advertising service: rewarded, interstitial and banner formats.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  /// An adaptive banner across the full width at the bottom.
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId) = 0;
};

}  // namespace brisolia
