#include "screens/Navigation.h"

#include "board/Grid.h"
#include "boosters/BoosterButton.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "screens/Menu.h"
#include "screens/Modal.h"

namespace brisolia {

namespace {

/// The window's own way back: every window that can be left names that button "closeButton".
Button* CloseButton(GameObject& window) {
  if (window.name == "closeButton" && window.activeInHierarchy())
    if (auto* button = window.GetComponent<Button>()) return button;
  for (auto& child : window.children())
    if (auto* button = CloseButton(*child)) return button;
  return nullptr;
}

}  // namespace

void Navigation::OnEnable() {
  Ref<Navigation> self = this;
  subscription_ = engine().Context<AppEvents>().Subscribe([self](AppEvent event) {
    if (auto* n = self.get()) n->Handle(event);
  });
}

void Navigation::OnDisable() {
  if (subscription_) engine().Context<AppEvents>().Unsubscribe(subscription_);
  subscription_ = 0;
}

void Navigation::Handle(AppEvent event) {
  if (event == AppEvent::Back) Back();
  else if (event == AppEvent::FocusLost) FocusLost();
}

Modal* Navigation::TopWindow() {
  auto* canvas = windows.get();
  if (!canvas) return nullptr;
  const auto& children = canvas->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto* modal = (*it)->GetComponent<Modal>(); modal && modal->IsOpen()) return modal;
  return nullptr;
}

void Navigation::Back() {
  if (auto* top = TopWindow()) {
    // A window without a way back (the level end) waits for its own buttons.
    if (auto* close = CloseButton(top->gameObject())) close->Click();
    return;
  }
  // An armed booster is put down first, as a second tap on its button would.
  if (auto* grid = Grid::Singleton.get(); grid && grid->currentBooster) {
    grid->SetBooster(std::nullopt);
    BoosterButton::DeactivateAll();
    return;
  }
  auto* menu = Menu::Singleton.get();
  auto* modal = (menu && menu->inLevel() ? pauseModal : quitModal).get();
  if (modal) modal->Show();
}

void Navigation::FocusLost() {
  auto* menu = Menu::Singleton.get();
  if (!menu || !menu->inLevel() || TopWindow()) return;
  if (auto* modal = pauseModal.get()) modal->Show();
}

}  // namespace brisolia
