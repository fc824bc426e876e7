/*
 * Opens and closes a window with paired fade and scale tweens. Show and Hide both stop the running
 * tweens first, so either can interrupt the other. Objects are switched on before they fade in and
 * switched off only when the panel's fade out completes, so IsOpen stays true while the window is
 * closing.
 */
#include "screens/Modal.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"

namespace brisolia {

void Modal::FadeTo(FadeGroup& group, float to, std::function<void()> done) {
  auto tween = Tween::Fade(group, to, time);
  if (done) tween.OnComplete(std::move(done));
}

void Modal::ScaleTo(GameObject& panel, Vec3 to) { Tween::Scale(panel, to, time); }

void Modal::StopTweens() {
  // The tweens of an earlier Show or Hide (and a Hide's switching off at its end) stop here.
  if (auto* back = bg.get()) Tween::Stop(*back);
  if (auto* panel = modal.get()) {
    // Fades run on the group and scaling on its object, so both have to be stopped.
    Tween::Stop(*panel);
    Tween::Stop(panel->gameObject());
  }
}

bool Modal::IsOpen() const {
  auto* panel = modal.get();
  return panel && panel->gameObject().activeInHierarchy();
}

void Modal::Show() {
  if (Log::Enabled(LogLevel::Debug)) Log::Debug("window: ", gameObject().Path(), " opens");
  StopTweens();
  FadeGroup* back = bg.get();
  FadeGroup* panel = modal.get();
  if (back) back->gameObject().SetActive(true);
  if (panel) panel->gameObject().SetActive(true);
  if (back) back->alpha = 0;
  if (panel) panel->alpha = 0;
  if (back) FadeTo(*back, 1);
  if (panel) {
    FadeTo(*panel, 1);
    // With the default scales the panel shrinks into place, from 0.9 to 0.62, and Hide grows it
    // back.
    panel->gameObject().localScale = fromScale;
    ScaleTo(panel->gameObject(), toScale);
  }
}

void Modal::Hide() {
  StopTweens();
  FadeGroup* back = bg.get();
  FadeGroup* panel = modal.get();
  if (back) FadeTo(*back, 0);
  if (panel) {
    // The callback runs after the fade, when the window may be gone, so it holds Refs and checks
    // each one.
    FadeTo(*panel, 0, [self = Ref<Modal>(this), bgRef = bg, panelRef = modal] {
      if (auto* b = bgRef.get()) b->gameObject().SetActive(false);
      if (auto* m = panelRef.get()) {
        m->gameObject().SetActive(false);
        if (auto* window = self.get(); window && Log::Enabled(LogLevel::Debug))
          Log::Debug("window: ", window->gameObject().Path(), " closed");
      }
    });
    ScaleTo(panel->gameObject(), fromScale);
  }
}

}  // namespace brisolia
