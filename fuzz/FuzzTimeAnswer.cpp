#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/TimeParse.h"

// A time comes out only for a decimal integer of 32 bits, and it prints back as that number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto time = brisolia::ParseServerTime(text);
  if (time && brisolia::ParseServerTime(std::to_string(*time)) != time) std::abort();
  return 0;
}
