/*
 * Watches the preference store from FixedUpdate and turns its state into a strip that hides after
 * kShowSeconds. QuietUntil mirrors the same conditions, so both must change together or a notice
 * could come late.
 */
#include "screens/SaveNotice.h"

#include <limits>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "screens/MenuHeader.h"

namespace brisolia {

void SaveNotice::Start() {
  if (auto* s = strip.get()) s->SetActive(false);
  // Failures from before this start are not reported.
  failuresSeen_ = engine().preferences().failedWrites();
}

void SaveNotice::FixedUpdate() {
  auto& prefs = engine().preferences();
  if (!prefs.persistent() && !toldNotSaved_) {
    toldNotSaved_ = true;
    Show(kNotSaved);
  }
  if (prefs.failedWrites() != failuresSeen_) {
    failuresSeen_ = prefs.failedWrites();
    // The stores read back what is stored; the counters on screen follow at once.
    if (auto* header = MenuHeader::Singleton.get()) header->Refresh();
    // Without persistence the other notice has already said it.
    if (!toldWriteFailed_ && prefs.persistent()) {
      toldWriteFailed_ = true;
      Show(kWriteFailed);
    }
  }
  if (hideAt_ >= 0 && engine().time() >= hideAt_) {
    // Negative means no strip is due to go.
    hideAt_ = -1;
    if (auto* s = strip.get()) s->SetActive(false);
  }
}

double SaveNotice::QuietUntil(double now) const {
  auto& prefs = engine().preferences();
  if ((!prefs.persistent() && !toldNotSaved_) || prefs.failedWrites() != failuresSeen_) return now;
  return hideAt_ >= 0 ? hideAt_ : std::numeric_limits<double>::infinity();
}

void SaveNotice::Show(const std::string& message) {
  if (auto* label = text.get()) label->text = message;
  if (auto* s = strip.get()) s->SetActive(true);
  // A newer message restarts the time: shown at 10, it goes at 15.
  hideAt_ = engine().time() + kShowSeconds;
}

}  // namespace brisolia
