#pragma once
#include <string>

#include "platform/Engine.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class Button;
class GameOver;
class Image;
class Label;
class Modal;
class OutOfMoves;
class Pause;
class RectTransform;
class ResetLevels;
class Settings;

/// Small builders for the candy look shared by the menu and the windows.
namespace widgets {
inline const Color kOutline = Color::Rgb(0x5a1a6e);
inline const Color kCream = Color::Rgb(0xfff6ee);
inline const Color kInk = Color::Rgb(0x7a2a86);

GameObject& Ui(Engine& engine, const std::string& name, GameObject& parent);
RectTransform& Rect(GameObject& o);
Image& AddImage(GameObject& o, const std::string& sprite, bool takesTaps = false);
/// Bold text with the purple outline of the game.
Label& AddLabel(GameObject& o, float size, const std::string& text = {}, Color color = Color{1, 1, 1, 1});
/// A pill button ("green", "pink", "blue", "orange", "grey") with a centred caption.
Button& PillButton(Engine& engine, GameObject& parent, const std::string& name, const std::string& colour,
                   const std::string& caption, Vec2 anchor, Vec2 position, Vec2 size);
/// A round button carrying a white icon.
Button& RoundButton(Engine& engine, GameObject& parent, const std::string& name, const std::string& icon,
                    Vec2 anchor, Vec2 position, float size);
}  // namespace widgets

/// The windows of the main scene, each closed and resting on a Modal.
struct Windows {
  Ref<GameOver> gameOver;
  Ref<OutOfMoves> outOfMoves;
  Ref<Pause> pause;
  Ref<ResetLevels> resetLevels;
  Ref<Settings> settings;
  Ref<Modal> pauseModal;
  Ref<Modal> resetModal;
  Ref<Modal> settingsModal;
};

/// Builds the level end, out-of-moves, pause, reset and settings windows on `canvas`.
Windows BuildWindows(Engine& engine, GameObject& canvas, const std::string& rewardedAdUnitId);

}  // namespace brisolia
