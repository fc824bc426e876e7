#include "boosters/BoosterButton.h"

#include <algorithm>
#include <limits>
#include <string>

#include "board/Grid.h"
#include "boosters/BoosterStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/Label.h"
#include "screens/Overlay.h"

namespace brisolia {

std::vector<Ref<BoosterButton>> BoosterButton::all;

namespace {
constexpr float kArmedScale = 1.2f;
constexpr float kRestScale = 1.0f;
constexpr float kScaleTime = 0.15f;
}  // namespace

void BoosterButton::Awake() {
  // Buttons of an earlier engine (tests make one per test) are gone by now.
  std::erase_if(all, [](const Ref<BoosterButton>& b) { return !b; });
  all.emplace_back(this);
}

void BoosterButton::OnDestroy() {
  std::erase_if(all, [this](const Ref<BoosterButton>& b) { return b.Is(this) || !b; });
}

double BoosterButton::QuietUntil(double now) const {
  auto* label = countText.get();
  return !label || label->text == std::to_string(BoosterStore::Singleton().GetCount(type))
             ? std::numeric_limits<double>::infinity()
             : now;
}

void BoosterButton::FixedUpdate() {
  auto* label = countText.get();
  if (!label) return;
  // Asked 50 times a second: the engine's store is kept from the first look (it lives as long).
  if (!store_) store_ = &engine().Context<BoosterStore>();
  const int count = store_->GetCount(type);
  if (count == shownCount_ && !shownText_.empty() && label->text == shownText_) return;  // already so
  shownCount_ = count;
  shownText_ = std::to_string(count);
  label->text = shownText_;
}

void BoosterButton::Toggle() {
  // A negative stock (a hand-edited preference) is as empty as zero.
  if (BoosterStore::Singleton().GetCount(type) <= 0) return;
  Grid* grid = Grid::Singleton.get();
  if (grid && grid->currentBooster == type) {
    grid->SetBooster(std::nullopt);
    Activate(false);
    return;
  }
  if (grid) grid->SetBooster(type);
  DeactivateAll();
  Activate(true);
}

void BoosterButton::Activate(bool value) {
  if (auto* overlay = Overlay::Singleton.get()) {
    if (value) {
      overlay->Show(gameObject());
      overlay->LiftWorld();  // the board stays bright: it is what the player taps next
    } else {
      overlay->Hide(gameObject());
    }
  }
  Tween::Scale(gameObject(), value ? kArmedScale : kRestScale, kScaleTime);
  if (auto* b = border.get()) b->SetActive(value);
}

void BoosterButton::DeactivateAll() {
  // A copy: Activate may not change the list, but a destroyed button must not be touched.
  auto buttons = all;
  for (auto& ref : buttons)
    if (auto* button = ref.get()) button->Activate(false);
}

}  // namespace brisolia
