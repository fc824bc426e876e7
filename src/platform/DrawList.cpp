/*
 * Compares draw lists item by item and estimates text width without consulting a font.
 */
#include "platform/DrawList.h"

#include "platform/Backend.h"

namespace brisolia {

bool DrawList::operator==(const DrawList& o) const {
  // Equal sizes let the loop index both lists; order counts too.
  if (!(clear == o.clear) || items.size() != o.items.size()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto &a = items[i], &b = o.items[i];
    if (a.kind != b.kind || !(a.dst == b.dst) || !(a.color == b.color) || a.sprite != b.sprite || a.text != b.text ||
        a.rotation != b.rotation || a.fontPixels != b.fontPixels || a.clip != b.clip || !(a.outline == b.outline))
      return false;
  }
  return true;
}

float EstimateTextWidth(std::string_view text, float pixels) {
  size_t glyphs = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++glyphs;  // count UTF-8 lead bytes only
  // Each code point counts as 0.56 of the font size: "abc" at 20 pixels gives 33.6.
  return static_cast<float>(glyphs) * pixels * 0.56f;
}

}  // namespace brisolia
