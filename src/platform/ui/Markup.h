#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/Vec.h"

namespace brisolia {

/// A piece of text with one size and colour.
struct TextRun {
  std::string text;
  float size = 0;
  Color color;
};
using TextLine = std::vector<TextRun>;

/// Splits label text into lines of runs: "\n" breaks lines, <size=N> and <color=...> nest.
/// Unknown or broken tags are kept as plain text.
std::vector<TextLine> ParseMarkup(std::string_view text, float baseSize, Color baseColor);
/// Text without its markup tags.
std::string StripMarkup(std::string_view text);
/// A colour by name ("red", "white", ...) or "#rrggbb" / "#rrggbbaa".
bool ParseColor(std::string_view name, Color& out);

}  // namespace brisolia
