/*
 * Resets the level store first, so that the menu and its header, refreshed next, read the new
 * state; the window closes last.
 */
#include "screens/ResetLevels.h"

#include "levels/LevelStore.h"
#include "platform/GameObject.h"
#include "screens/Menu.h"
#include "screens/MenuHeader.h"
#include "screens/Modal.h"

namespace brisolia {

void ResetLevels::Reset() {
  LevelStore::Singleton().Reset();
  if (auto* menu = Menu::Singleton.get()) menu->Refresh();
  if (auto* header = MenuHeader::Singleton.get()) header->Refresh();
  if (auto* modal = gameObject().GetComponent<Modal>()) modal->Hide();
}

}  // namespace brisolia
