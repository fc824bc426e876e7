#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

/// The main menu. For now it only takes the board away when play returns to it.
class Menu : public Component {
 public:
  static Ref<Menu> Singleton;

  void OpenMenu();

  int openCalls = 0;

 protected:
  void Awake() override;
};

}  // namespace brisolia
