/*
 * Hands arbitrary text to AppSettings::LoadText and aborts if the returned flag, the error text
 * and the loaded values disagree.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Settings.h"

// Any text gives settings within their ranges or an error, never both, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  brisolia::AppSettings s;
  std::string error;
  const bool ok = brisolia::AppSettings::LoadText(text, "settings.toml", s, error);
  // Aborts on success with an error text (true == true) and on failure without one (false ==
  // false).
  if (ok == !error.empty()) std::abort();
  // The negation makes a NaN rate or duration abort too.
  if (ok && !(s.adFillRate >= 0 && s.adFillRate <= 1 && s.adLoadLatency >= 0 && s.adLoadLatency <= 60 &&
              s.rewardedSeconds >= 0 && s.rewardedSeconds <= 60 && s.frameRate >= 10 && s.frameRate <= 240 &&
              s.windowWidth >= 200 && s.windowWidth <= 8192 && s.windowHeight >= 200 && s.windowHeight <= 8192))
    std::abort();
  return 0;
}
