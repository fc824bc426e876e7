#pragma once
#include <string>

#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class Engine;

class Button;
class Image;
class Label;
class Modal;
class RectTransform;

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
Button& RoundButton(Engine& engine, GameObject& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                    Vec2 position, float size);
/// The parts of a window built by MakeWindow.
struct WindowParts {
  GameObject* root = nullptr;
  GameObject* panel = nullptr;
  Modal* modal = nullptr;
  Label* title = nullptr;
};
/// A closed window on its Modal: a dark layer that swallows taps, and a panel with a title plate.
WindowParts MakeWindow(Engine& engine, GameObject& canvas, const std::string& name, const std::string& title,
                       float height);
}  // namespace widgets

}  // namespace brisolia
