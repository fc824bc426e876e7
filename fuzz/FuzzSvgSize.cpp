#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backends/sdl/SvgSize.h"

// Proportions are unknown (0) or ones the rasteriser can be asked for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const float aspect = brisolia::SvgAspect(text);
  if (aspect != 0 && !(std::isfinite(aspect) && aspect >= 1.f / 1024 && aspect <= 1024)) std::abort();
  return 0;
}
