/*
 * Closes its own window, then hands over to the menu, skipping whichever is missing.
 */
#include "screens/Pause.h"

#include "platform/GameObject.h"
#include "screens/Menu.h"
#include "screens/Modal.h"

namespace brisolia {

void Pause::OpenMenu() {
  if (auto* modal = gameObject().GetComponent<Modal>()) modal->Hide();
  if (auto* menu = Menu::Singleton.get()) menu->OpenMenu();
}

}  // namespace brisolia
