#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ref.h"
#include "platform/Vec.h"
#include "platform/ui/Canvas.h"

namespace brisolia {

class Engine;
class GameObject;
class Canvas;
class Button;
class Image;
struct DrawList;

/// Where a UI object stands: its rectangle in its own local canvas units, and the mapping
/// from those units to window pixels (scale and offset; y flips).
struct UiPlacement {
  RectF rect;            ///< local canvas units, y up
  float sx = 1, sy = 1;  ///< canvas units to canvas units of the root (includes scales)
  float ox = 0, oy = 0;
  float alpha = 1;        ///< product of the fade groups above and on it
  bool takesTaps = true;  ///< no invisible or non-blocking fade group above
  Canvas* canvas = nullptr;
};

/// A button as the script interface and the tests see it.
struct UiButtonInfo {
  Button* button;
  std::string path;
  RectF pixels;  ///< window pixels, top-left origin
};

/// Lays out, draws and hit-tests the canvases.
class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}

  /// Canvas units per window pixel inverse: pixels per canvas unit.
  float ScaleFactor(const Canvas& canvas) const;
  /// The canvas size in canvas units for the current window.
  Vec2 CanvasSize(const Canvas& canvas) const;
  /// Placement of an object under a canvas; false when it is not under one.
  bool Place(const GameObject& object, UiPlacement& out) const;
  /// A placed rectangle in window pixels.
  RectF ToPixels(const UiPlacement& p) const;
  RectF PixelRect(const GameObject& object) const;
  /// The middle of an object's rectangle, in window pixels.
  Vec2 PixelCentre(const GameObject& object) const;

  void Draw(DrawList& out) const;
  /// Only the canvases whose sorting order lies in [fromOrder, toOrder].
  void Draw(DrawList& out, int fromOrder, int toOrder) const;

  struct Hit {
    GameObject* object = nullptr;  ///< the topmost raycast target under the point
    Image* image = nullptr;
    Button* button = nullptr;  ///< its usable button, if any
    bool overInterface = false;
  };
  Hit HitTest(Vec2 pixel) const;

  /// Active, interactable buttons, drawing order.
  std::vector<UiButtonInfo> Buttons() const;
  /// The same, only those whose object's name ends with `nameEnd` (a path is made only for them).
  std::vector<UiButtonInfo> Buttons(std::string_view nameEnd) const;
  /// Those of them on `under` and in its tree, as that list has them (only that tree is walked).
  std::vector<UiButtonInfo> Buttons(const GameObject& under, std::string_view nameEnd) const;
  /// A window pixel where a tap reaches `button` (it is on screen and not covered there);
  /// nullopt when a player could not tap it anywhere.
  std::optional<Vec2> TapPoint(const UiButtonInfo& button) const;

  /// Moves `object` under `newParent` keeping its place and size on screen.
  void SetParentKeepScreen(GameObject& object, GameObject& newParent) const;

  /// A canvas that woke: only an awake one is ever drawn or hit.
  void NoteCanvas(Canvas& canvas);

 private:
  std::vector<Canvas*> SortedCanvases() const;
  // The last sorted list's storage, handed to the next (a tap asks for the canvases every time).
  mutable std::vector<Canvas*> spareSorted_;
  struct Sorted;
  // Every canvas that woke (the dead are let go of as they are met): every tap asks for the
  // canvases in order, and the scene's roots are many more.
  mutable std::vector<Ref<Canvas>> canvases_;
  void DrawObject(GameObject& object, const UiPlacement& p, float pixelsPerUnit, DrawList& out) const;
  Engine& engine_;
};

}  // namespace brisolia
