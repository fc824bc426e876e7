#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Vec.h"

namespace brisolia {

/// One thing to draw, in window pixels (origin top-left, y down).
struct DrawItem {
  enum class Kind { Sprite, Rect, Text };
  Kind kind = Kind::Sprite;
  std::string sprite;         ///< asset path of the picture ("Sprites/Gems/gem0"), for Sprite
  RectF dst;                  ///< where, in pixels; for Text the top-left of the run and its line height
  Color color;                ///< tint and alpha (alpha already includes fades)
  std::optional<RectF> clip;  ///< pixels outside are not drawn
  float rotation = 0;         ///< degrees, clockwise, around the centre
  /// 9-slice: corner size as a fraction of the picture (0 = plain stretch) and in pixels on screen.
  float sliceFraction = 0;
  float slicePixels = 0;
  // Text runs
  std::string text;
  float fontPixels = 0;
  bool bold = true;
  Color outline{0, 0, 0, 0};  ///< an outline colour; alpha 0 = none
};

struct DrawList {
  Color clear{0.1f, 0.05f, 0.2f, 1};
  std::vector<DrawItem> items;
  void Clear() { items.clear(); }
  bool operator==(const DrawList& o) const;
};

}  // namespace brisolia
