#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/AdService.h"

namespace brisolia {

/// How a scripted load ends. Pending waits until the test calls FinishLoad.
enum class FakeLoad { Pending, Loaded, Fails };
/// How a scripted show ends. Hold stays shown until the test closes it or rewards it.
enum class FakeShow { Hold, RewardAndClose, CloseWithoutReward, FailToShow };

class FakeAdService;

/// What every fake ad records and lets a test do. Outcomes are raised on the next frame
/// through the engine's main-thread queue, never inside the call that asked for them.
struct FakeAdRecord {
  std::string adUnitId;
  int loadCalls = 0, showCalls = 0, destroyCalls = 0;
  bool loaded = false, showing = false, destroyed = false;
};

class FakeRewardedAd : public RewardedAd, public FakeAdRecord, public std::enable_shared_from_this<FakeRewardedAd> {
 public:
  FakeRewardedAd(FakeAdService& service, std::string adUnitId);
  void Load() override;
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override;
  /// Test triggers, raised at once.
  void FinishLoad(bool ok);
  void EarnReward(AdReward reward = {"coins", 1});
  void Close();

 private:
  FakeAdService* service_;
};

class FakeInterstitialAd : public InterstitialAd,
                           public FakeAdRecord,
                           public std::enable_shared_from_this<FakeInterstitialAd> {
 public:
  FakeInterstitialAd(FakeAdService& service, std::string adUnitId);
  void Load() override;
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override;
  void Destroy() override;
  /// Test triggers, raised at once (a destroyed ad raises nothing).
  void FinishLoad(bool ok);
  void Close();
  void FailToShow(const std::string& error = "scripted");

 private:
  FakeAdService* service_;
};

class FakeBannerView : public BannerView, public FakeAdRecord, public std::enable_shared_from_this<FakeBannerView> {
 public:
  FakeBannerView(FakeAdService& service, std::string adUnitId);
  void Load() override;
  bool IsLoaded() const override { return loaded; }
  float Height() const override { return loaded ? height : 0; }
  void FinishLoad(bool ok) { loaded = ok; }
  float height = 75;

 private:
  FakeAdService* service_;
};

/// A scriptable ad service for tests: per format, a queue of load and show outcomes (taken one per
/// call; an empty queue means Pending / Hold), a record of every ad made and every call.
class FakeAdService : public AdService {
 public:
  enum class Format { Rewarded, Interstitial, Banner };

  void QueueLoad(Format format, FakeLoad outcome) { loads_[Index(format)].push_back(outcome); }
  void QueueShow(Format format, FakeShow outcome) { shows_[Index(format)].push_back(outcome); }
  /// Every load of the format ends this way once its queue is empty (default Pending).
  void SetDefaultLoad(Format format, FakeLoad outcome) { defaultLoad_[Index(format)] = outcome; }

  void Initialize(std::function<void()> done) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId) override;

  /// Every ad made, in order; the last one is what the game holds now.
  std::vector<std::shared_ptr<FakeRewardedAd>> rewarded;
  std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials;
  std::vector<std::shared_ptr<FakeBannerView>> banners;
  /// Every call, in order, as "Initialize", "CreateInterstitial house-interstitial", "Load", "Show", "Destroy".
  std::vector<std::string> calls;
  int initializeCalls = 0;

  // Used by the fake ads.
  FakeLoad NextLoad(Format format);
  FakeShow NextShow(Format format);
  void Record(std::string call) { calls.push_back(std::move(call)); }

 private:
  static int Index(Format f) { return static_cast<int>(f); }
  std::deque<FakeLoad> loads_[3];
  std::deque<FakeShow> shows_[3];
  FakeLoad defaultLoad_[3] = {FakeLoad::Pending, FakeLoad::Pending, FakeLoad::Pending};
};

}  // namespace brisolia
