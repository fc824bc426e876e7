#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/SoundDuration.h"

// A length is unknown (0) or a finite number of seconds a sequence can wait for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  const double seconds = brisolia::SoundDuration(bytes);
  if (!(seconds >= 0 && seconds <= brisolia::kMaxSoundDuration)) std::abort();
  return 0;
}
