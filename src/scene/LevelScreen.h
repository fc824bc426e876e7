#pragma once
#include <array>

#include "platform/Ref.h"
#include "platform/Template.h"

namespace brisolia {

class Engine;

class Alert;
class BoosterButton;
class BoosterFactory;
class Label;
class LevelHeader;
class Overlay;
class RectTransform;

/// What the level screen's builder made, for the scene to bind and for the menu's slides.
struct LevelScreen {
  // Anchored positions that the menu's slides move between.
  static constexpr float kHeaderShownY = 8;
  static constexpr float kHeaderHiddenY = 200;
  // The tray is 480 wide: shown 40 clear of the right edge, hidden just past it.
  static constexpr float kBoostersShownX = -280;
  static constexpr float kBoostersHiddenX = 280;

  Ref<RectTransform> levelHeader;  ///< anchored at the top
  Ref<RectTransform> boosters;     ///< anchored at the bottom right
  Ref<LevelHeader> header;
  Ref<Label> boosterText;                            ///< the hint shown while a booster is armed
  std::array<Ref<BoosterButton>, 3> boosterButtons;  ///< by BoosterType
  Ref<Alert> alert;
  Ref<Overlay> overlay;
  Ref<BoosterFactory> boosterFactory;
};

/// Builds the level header, the booster bar with its hint, the alerts and the booster pieces
/// on the GUI canvas, and the dimming overlay on its own canvas (drawn between the GUI
/// canvas's two orders). Binds the hint to the board when the board exists already.
LevelScreen BuildLevelScreen(Engine& engine, GameObject& guiCanvas, GameObject& overlayCanvas, bool visible);

/// One booster piece: its component and the piece's sprite.
Template MakeBombTemplate();
Template MakeDynamiteTemplate();
Template MakeSpinnerTemplate();

}  // namespace brisolia
