#pragma once
#include "platform/Ref.h"
#include "platform/Template.h"

namespace brisolia {

class Engine;

class Button;
class FadeGroup;
class Menu;
class MenuHeader;
class SortingLift;
struct LevelScreen;

/// What the menu's builder made, for the scene to bind.
struct MenuScreen {
  Ref<Menu> menu;
  Ref<MenuHeader> header;
  Ref<SortingLift> headerLift;
  Ref<Button> startButton;
  Ref<Button> resetButton;
  Ref<Button> settingsButton;
  Ref<Button> backButton;
};

/// The menu's background and logo; built first so that everything else draws over it.
Ref<FadeGroup> BuildMenuBackdrop(Engine& engine, GameObject& guiCanvas);

/// The menu in its starting arrangement: header with gold and health, progress line, start and
/// reset buttons, the left and settings buttons, the level's back button (out of sight) and the
/// heart offer's place. The Menu is bound to the level screen's sliding parts.
MenuScreen BuildMenuScreen(Engine& engine, GameObject& guiCanvas, const LevelScreen& level, Ref<FadeGroup> backdrop);

}  // namespace brisolia
