/*
 * Finds a picture's proportions by searching the text of its opening svg tag, without parsing XML.
 * Width and height are tried first, then the viewBox, and either ratio passes through Sane.
 * Failures come out as 0.
 */
#include "backends/sdl/SvgSize.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brisolia {

namespace {

/// Proportions no picture of ours has: the rasteriser would be asked for absurd sizes.
float Sane(float aspect) { return std::isfinite(aspect) && aspect >= 1.f / 1024 && aspect <= 1024 ? aspect : 0; }

}  // namespace

float SvgAspect(std::string_view text) {
  const std::string head(text.substr(0, kSvgHeadBytes));
  const size_t open = head.find("<svg");
  // A tag cut off by the byte limit has no closing bracket and counts as not found.
  const size_t close = open == std::string::npos ? open : head.find('>', open);
  if (close == std::string::npos) return 0;
  const std::string tag = head.substr(open, close - open);
  const auto attribute = [&](const char* name) -> std::string {
    // The leading space keeps width from matching inside stroke-width.
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const size_t end = tag.find('"', at + key.size());
    return end == std::string::npos ? std::string() : tag.substr(at + key.size(), end - at - key.size());
  };
  const auto number = [](const std::string& text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    // Plain numbers or px only: other units and percentages are left to the rasteriser.
    return end != text.c_str() && (*end == '\0' || std::string(end) == "px") && *out > 0;
  };
  float w = 0, h = 0;
  // Both must be usable: 300px by 150 gives 2, while a width of 100% falls through to the viewBox.
  if (number(attribute("width"), &w) && number(attribute("height"), &h)) return Sane(w / h);
  float box[4] = {0, 0, 0, 0};
  const std::string view = attribute("viewBox");
  // Spaces or commas may separate the numbers; 0 0 200 100 gives 2.
  if (!view.empty() &&
      std::sscanf(view.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &box[0], &box[1], &box[2], &box[3]) == 4 && box[2] > 0 &&
      box[3] > 0)
    return Sane(box[2] / box[3]);
  return 0;
}

}  // namespace brisolia
