#pragma once
#include "platform/AppEvents.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;
class Modal;

/// The desktop habits of the main scene: Escape goes back (closes the top window, puts an armed
/// booster down, pauses a level, or asks before quitting from the menu), and a level pauses
/// when the player leaves the window.
class Navigation : public Component {
 public:
  Ref<GameObject> windows;  ///< the canvas the windows sit on, the topmost last
  Ref<Modal> pauseModal;
  Ref<Modal> quitModal;

  void Back();
  void FocusLost();
  /// The open window drawn on top, or null.
  Modal* TopWindow();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Handle(AppEvent event);
  int subscription_ = 0;
};

}  // namespace brisolia
