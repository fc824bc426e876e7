/*
 * Turns label text with inline tags into lines of styled runs, and colour names or hex digits into
 * colours. ParseMarkup gathers plain characters in a buffer and closes it into a run whenever the
 * style or line changes. StripMarkup reuses that parse, so both agree on what counts as a tag.
 */
#include "platform/ui/Markup.h"

#include <charconv>
#include <map>

namespace brisolia {

bool ParseColor(std::string_view name, Color& out) {
  // The game's palette: red is the candies' red, yellow the gold's.
  static const std::map<std::string_view, unsigned> named = {
      {"red", 0xf0283c},   {"green", 0x00ff00},  {"blue", 0x0000ff},   {"white", 0xffffff},
      {"black", 0x000000}, {"yellow", 0xffeb04}, {"orange", 0xffa500}, {"purple", 0x800080},
      {"pink", 0xff69b4},  {"grey", 0x808080},   {"gray", 0x808080},   {"cyan", 0x00ffff},
  };
  if (!name.empty() && name[0] == '#') {
    auto hex = name.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // from_chars stops at the first non-hex character, so the end check rejects "#12345g"; `out`
    // stays untouched on failure.
    if (ec != std::errc() || p != hex.data() + hex.size()) return false;
    // Eight digits keep alpha in the low byte: "#ff000080" gives 0xff0000 with alpha 128/255.
    if (hex.size() == 6) out = Color::Rgb(value);
    else out = Color::Rgb(value >> 8, (value & 0xff) / 255.f);
    return true;
  }
  auto it = named.find(name);
  if (it == named.end()) return false;
  out = Color::Rgb(it->second);
  return true;
}

std::vector<TextLine> ParseMarkup(std::string_view text, float baseSize, Color baseColor) {
  std::vector<TextLine> lines(1);
  // The bottom entries are the base style and are never popped, so back() is valid and a stray
  // closing tag stays text. Both stacks carry over line breaks.
  std::vector<float> sizes{baseSize};
  std::vector<Color> colors{baseColor};
  std::string current;
  auto flush = [&] {
    if (!current.empty()) lines.back().push_back({current, sizes.back(), colors.back()});
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') {
      flush();
      lines.emplace_back();
      ++i;
      continue;
    }
    if (c == '<') {
      size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        auto tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag.starts_with("size=")) {
          float v = 0;
          auto num = tag.substr(5);
          auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
          if (ec == std::errc() && p == num.data() + num.size() && v > 0) {
            // Flushed before the push, so text ahead of the tag keeps the old size.
            flush();
            sizes.push_back(v);
          } else handled = false;
        } else if (tag.starts_with("color=")) {
          Color col;
          auto name = tag.substr(6);
          if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
          if (ParseColor(name, col)) {
            flush();
            colors.push_back(col);
          } else handled = false;
        } else if (tag == "/size" && sizes.size() > 1) {
          flush();
          sizes.pop_back();
        } else if (tag == "/color" && colors.size() > 1) {
          flush();
          colors.pop_back();
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // Only the '<' of an unhandled tag is taken as text, so in "<b<size=20>" the inner tag still
    // counts.
    current += c;
    ++i;
  }
  flush();
  return lines;
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  for (auto& line : ParseMarkup(text, 1, {})) {
    for (auto& run : line) out += run.text;
    out += '\n';
  }
  // Drops only the newline added after the last line: "a\n" parses to two lines and comes back as
  // "a\n".
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace brisolia
