#pragma once
#include <cstddef>
#include <string_view>

namespace brisolia {

/// How much of an SVG file is read for its size.
constexpr std::size_t kSvgHeadBytes = 4096;
/// A larger SVG is not rasterised: it would hold the window up for minutes (ours are < 100 KB).
constexpr std::size_t kMaxSvgBytes = 1 << 20;

/// Width / height from the <svg> tag in the first kSvgHeadBytes of `text` (width and height,
/// else the viewBox); 0 when it says neither in plain positive numbers, or proportions beyond
/// 1:1024 either way.
float SvgAspect(std::string_view text);

}  // namespace brisolia
