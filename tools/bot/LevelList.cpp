/*
 * Turns comments and white space into commas, then reads each non-empty piece as a number or an
 * inclusive range; one bad piece rejects the whole text.
 */
#include "LevelList.h"

#include <sstream>

namespace brisolia::bot {

std::optional<std::vector<int>> ParseLevelList(const std::string& text, int most) {
  std::string flat;
  bool comment = false;
  for (char c : text) {
    if (c == '#') comment = true;
    if (c == '\n') comment = false;
    // White space splits entries even inside a range: "1 - 3" becomes three pieces, and the lone
    // dash fails to parse.
    flat += comment || c == ' ' || c == '\t' || c == '\n' || c == '\r' ? ',' : c;
  }
  std::vector<int> levels;
  std::stringstream s(flat);
  std::string part;
  while (std::getline(s, part, ',')) {
    if (part.empty()) continue;
    int a = 0, b = 0;
    char dash = 0, extra = 0;
    std::stringstream p(part);
    if (!(p >> a)) return std::nullopt;
    b = a;
    if (p >> dash) {
      if (dash != '-' || !(p >> b)) return std::nullopt;
    }
    // Catches a tail after a full range, as in "3-5x".
    if (p >> extra) return std::nullopt;
    if (a < 1 || b > most || a > b) return std::nullopt;
    for (int l = a; l <= b; ++l) levels.push_back(l);
  }
  if (levels.empty()) return std::nullopt;
  return levels;
}

}  // namespace brisolia::bot
