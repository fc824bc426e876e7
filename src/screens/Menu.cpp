#include "screens/Menu.h"

#include "board/Grid.h"

namespace brisolia {

Ref<Menu> Menu::Singleton;

void Menu::Awake() { Singleton = this; }

void Menu::OpenMenu() {
  ++openCalls;
  if (auto* grid = Grid::Singleton.get()) grid->Hide();
}

}  // namespace brisolia
