#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"

namespace brisolia {

class Button;
class Label;

/// The hourly gift of 2 health, timed on the time server's clock.
class FreeHealth : public Component {
 public:
  Ref<Label> timeText;      ///< the countdown, or "Error"
  Ref<Label> getText;       ///< "+2" while the gift is ready
  Ref<Button> claimButton;  ///< usable only while getText shows "+2"
  std::string url;          ///< the time server

  int value = 2;
  int delay = 3600;
  int leftTime = 0;
  int currentTime = -1;
  std::string key = "FreeHealthLastTime";

  /// Asks the server for its time once; resumes when it answers or fails.
  Sequence Init();
  /// Runs for the component's life: one step of the clock and the countdown per second.
  Sequence CurrentTimeTick();
  void GetHealth();
  void Refresh();
  void SetError();
  /// Minutes and seconds, each at least two digits; minutes are not wrapped into hours.
  static std::string SecondsToTime(float time);

 protected:
  void Start() override;

 private:
  void SetClaimable(bool value);

  bool clockStopped_ = false;
};

}  // namespace brisolia
