#include "screens/Modal.h"

#include <memory>

#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"

namespace brisolia {

void Modal::FadeTo(FadeGroup& group, float to, std::function<void()> done) {
  const unsigned gen = generation_;
  Ref<Modal> self(this);
  FadeGroup* g = &group;
  auto current = [self, gen] { return self && self->generation_ == gen; };
  auto tween = Tween::Float(
      Ref<Object>(g), [g] { return g->alpha; },
      [g, current](float v) {
        if (current()) g->alpha = v;
      },
      to, time);
  if (done)
    tween.OnComplete([current, done = std::move(done)] {
      if (current()) done();
    });
}

void Modal::ScaleTo(GameObject& panel, Vec3 to) {
  const unsigned gen = generation_;
  Ref<Modal> self(this);
  GameObject* p = &panel;
  auto from = std::make_shared<Vec3>();
  // One driver from 0 to 1 moves all three axes from where the panel stands when it begins.
  Tween::Float(
      Ref<Object>(p), [p, from] { *from = p->localScale; return 0.f; },
      [p, from, to, self, gen](float k) {
        if (self && self->generation_ == gen) p->localScale = *from + (to - *from) * k;
      },
      1.f, time);
}

bool Modal::IsOpen() const {
  auto* panel = modal.get();
  return panel && panel->gameObject().activeSelf();
}

void Modal::Show() {
  ++generation_;
  FadeGroup* back = bg.get();
  FadeGroup* panel = modal.get();
  if (back) back->gameObject().SetActive(true);
  if (panel) panel->gameObject().SetActive(true);
  if (back) back->alpha = 0;
  if (panel) panel->alpha = 0;
  if (back) FadeTo(*back, 1);
  if (panel) {
    FadeTo(*panel, 1);
    panel->gameObject().localScale = fromScale;
    ScaleTo(panel->gameObject(), toScale);
  }
}

void Modal::Hide() {
  ++generation_;
  FadeGroup* back = bg.get();
  FadeGroup* panel = modal.get();
  if (back) FadeTo(*back, 0);
  if (panel) {
    FadeTo(*panel, 0, [bgRef = bg, panelRef = modal] {
      if (auto* b = bgRef.get()) b->gameObject().SetActive(false);
      if (auto* m = panelRef.get()) m->gameObject().SetActive(false);
    });
    ScaleTo(panel->gameObject(), fromScale);
  }
}

}  // namespace brisolia
