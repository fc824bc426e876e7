#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class FadeGroup;
class GameObject;
class Label;
class RectTransform;

/// The main menu: level progress, starting a level, fitting the camera, returning from a level.
class Menu : public Component {
 public:
  static Ref<Menu> Singleton;
  Ref<Label> comingSoon;
  Ref<GameObject> startButton;
  Ref<GameObject> resetButton;
  Ref<RectTransform> menuHeader;
  Ref<RectTransform> levelHeader;
  Ref<RectTransform> menuButtons;
  Ref<RectTransform> menuLeftButtons;
  Ref<RectTransform> backButton;
  Ref<RectTransform> settingsButton;
  Ref<RectTransform> boosters;
  float boostersShownX = -162;  ///< anchored x of the booster tray in play; the scene fits it to the tray's width
  float boostersHiddenX = 162;
  Ref<RectTransform> float72;
  Ref<FadeGroup> backdrop;  ///< the menu's background and logo, faded with the slides
  /// A start refused for want of health: shows the way to more (bound by the scene).
  std::function<void()> onNoHealth;

  /// How long the arrangements take to swap; the start button ignores presses meanwhile.
  static constexpr float kSlideTime = 0.5f;
  static constexpr float kArriveDelay = 0.3f;

  void Refresh();
  void StartLevel();
  void OpenMenu();
  void ZoomCamera();

  int openCalls = 0;  ///< how often play returned to the menu
  /// From a level start until the way back to the menu.
  bool inLevel() const { return inLevel_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void CloseLevelWindows();
  double startBlockedUntil_ = -1;
  bool inLevel_ = false;
};

}  // namespace brisolia
