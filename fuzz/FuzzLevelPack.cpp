#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "levels/LevelPackReader.h"

// Any text must give either a pack or faults, never a crash, and never both.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = brisolia::LevelPackReader::Read(text);
  if (result.pack.has_value() == !result.faults.empty()) std::abort();
  if (result.pack) {
    for (const auto& level : result.pack->levels) brisolia::LevelPackReader::RefillValues(level);
    brisolia::LevelPackReader::Diagnose(*result.pack, 1);
  }
  brisolia::LevelPackReader::Analyze(text, 1);
  return 0;
}
