/*
 * Counts down to a repeating health gift on a clock that is read from a server once and then
 * advanced locally. Start launches two coroutines: one waits for the server's answer and works out
 * `leftTime` from the stored claim time, the other steps the clock and the countdown once a
 * second. Refresh turns `leftTime` into the labels and the button state, and a claim stores
 * `currentTime` and restarts the countdown.
 */
#include "account/FreeHealth.h"

#include <climits>
#include <cmath>

#include "account/AccountStore.h"
#include "account/Api.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/TimeParse.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "screens/MenuHeader.h"

namespace brisolia {

namespace {

void SetShown(const Ref<Label>& label, bool shown) {
  if (auto* l = label.get()) l->gameObject().SetActive(shown);
}

// Pads but never cuts: 5 gives "05" and 100 stays "100".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void FreeHealth::Start() {
  // `leftTime` starts at 0, which Refresh would read as a ready gift, so the button is locked
  // until the server's answer has been worked through.
  SetClaimable(false);
  Init();
  CurrentTimeTick();
}

Sequence FreeHealth::Init() {
  Result<std::string> answer = co_await Api::Raw(url);
  // The component may have been destroyed while the request was running, so no member may be
  // touched before this check.
  if (!exists()) co_return;
  if (!answer.ok()) {
    Log::Warn("free health: time server ", url, ": ", answer.error);
    SetError();
    co_return;
  }
  auto time = ParseServerTime(*answer.value);
  // -1 means "no answer yet" here, and no time server lives before 1970.
  if (!time || *time < 0) {
    Log::Warn("free health: time server ", url, " answered something that is not a time");
    SetError();
    co_return;
  }
  currentTime = *time;
  auto& prefs = engine().preferences();
  int last = prefs.GetInt(key, -1);
  if (last == -1) {
    // The first answer counts as a claim: the first gift comes an hour later.
    last = currentTime;
    prefs.SetInt(key, currentTime);
  }
  // 64-bit: a stored time far from the server's must not overflow.
  long long left = static_cast<long long>(delay) - (static_cast<long long>(currentTime) - last);
  // With `delay` 3600 and a claim at 1000, a server time of 2000 leaves 2600 seconds, while 5000
  // gives -400, which becomes 0: ready. A stored claim later than the server's time makes the wait
  // longer than `delay`.
  leftTime = static_cast<int>(left < 0 ? 0 : (left > INT32_MAX ? INT32_MAX : left));
  Refresh();
}

Sequence FreeHealth::CurrentTimeTick() {
  while (exists()) {
    if (currentTime == -1) {
      co_await NextFrame();
      if (!exists()) co_return;
    }
    if (leftTime > 0) {
      --leftTime;
      if (auto* l = timeText.get()) l->text = SecondsToTime(static_cast<float>(leftTime));
      // Only the step that reaches 0 swaps the labels and unlocks the button; the earlier ones
      // just rewrite the countdown text.
      if (leftTime == 0) Refresh();
    }
    // Incrementing a signed int past its maximum is undefined, so the clock holds there, and
    // `clockStopped_` limits the warning to one.
    if (currentTime < INT32_MAX) {
      ++currentTime;
    } else if (!clockStopped_) {
      clockStopped_ = true;
      Log::Warn("free health: the time server's clock reached the end of 32-bit time; it stays there");
    }
    co_await Wait(1);
  }
}

void FreeHealth::GetHealth() {
  if (leftTime > 0) return;
  PreferenceBatch claim(engine().preferences());  // the claim time and the health: both or neither
  // Init measures the next wait from this value, so the countdown carries on across restarts.
  engine().preferences().SetInt(key, currentTime);
  if (auto* header = MenuHeader::Singleton.get()) header->AddHealth(value, engine().ui().PixelCentre(gameObject()));
  else AccountStore::Singleton().AddHealth(value);
  // A claim that could not be saved did not happen: the gift stays there to take.
  if (claim.Commit()) leftTime = delay;
  Refresh();
}

void FreeHealth::Refresh() {
  SetShown(timeText, leftTime > 0);
  SetShown(getText, leftTime == 0);
  if (leftTime != 0) {
    if (auto* l = timeText.get()) l->text = SecondsToTime(static_cast<float>(leftTime));
  } else if (auto* l = getText.get()) {
    l->text = "+" + std::to_string(value);
  }
  SetClaimable(leftTime == 0);
}

void FreeHealth::SetError() {
  SetShown(timeText, true);
  SetShown(getText, false);
  if (auto* l = timeText.get()) l->text = "Error";
  SetClaimable(false);
}

void FreeHealth::SetClaimable(bool value) {
  if (auto* b = claimButton.get()) b->interactable = value;
}

std::string FreeHealth::SecondsToTime(float time) {
  const float minutes = std::floor(time / 60.f);
  // 3599 gives 59 whole minutes and 3599 - 3540 = 59 seconds, so "59:59"; 3600 gives "60:00".
  const float seconds = std::floor(time - minutes * 60.f);
  return TwoDigits(static_cast<int>(minutes)) + ":" + TwoDigits(static_cast<int>(seconds));
}

}  // namespace brisolia
