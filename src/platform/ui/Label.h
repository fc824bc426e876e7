#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

/// Text in its screen rectangle. Understands line breaks and the markup
/// <size=N>...</size> and <color=name or #rrggbb>...</color>.
class Label : public Component {
 public:
  std::string text;
  float fontSize = 48;  ///< canvas units
  Color color{1, 1, 1, 1};
  Color outline{0, 0, 0, 0};
  bool bold = true;
  bool wrap = false;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  float lineSpacing = 1.15f;
  /// Draws smaller rather than past the window's sides, whatever the scale (a popping alert).
  bool fitWindow = false;
};

}  // namespace brisolia
