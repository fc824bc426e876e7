#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class InterstitialAd;

/// Keeps one interstitial loaded and shows it between a level end and what follows.
class LevelAd : public Component {
 public:
  using CallbackAdClosed = std::function<void()>;
  static Ref<LevelAd> Instance;
  std::string adUnitId = "house-interstitial";
  std::shared_ptr<InterstitialAd> interstitial;
  CallbackAdClosed callback;

  /// Runs `callback` once: at once when no ad is ready, else when the shown ad closes.
  void ShowAd(CallbackAdClosed callback);
  void HandleOnAdClosed();
  void HandleOnAdFailedToLoad(const std::string& error);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Refresh();
  int closedHandler_ = 0, failedHandler_ = 0, failedToShowHandler_ = 0;
};

}  // namespace brisolia
