#include "backends/sdl/SdlAudioDevice.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace brisolia {
namespace {

/// The length of every mix the output asks for.
struct MixSizes {
  std::mutex mutex;
  std::condition_variable more;
  std::vector<int> bytes;
  static void Take(void* self, Uint8*, int n) {
    auto* m = static_cast<MixSizes*>(self);
    std::lock_guard lock(m->mutex);
    m->bytes.push_back(n);
    m->more.notify_all();
  }
};

// The buffer is what a sound waits for at most and what the mixing thread wakes for: the output is
// fed exactly that many frames at a time, the default as well as a set size.
TEST(SdlAudioDeviceTest, TheOutputIsFedTheBufferItWasOpenedWith) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const int frames : {SdlAudioOptions::kDefaultBufferFrames, 256, 1024, 4096}) {
    SCOPED_TRACE(frames);
    MixSizes sizes;
    SdlAudioOptions options;
    if (frames != SdlAudioOptions::kDefaultBufferFrames) options.bufferFrames = frames;
    SdlAudioDevice device(options);
    ASSERT_FALSE(device.silent());
    Mix_SetPostMix(&MixSizes::Take, &sizes);
    {
      std::unique_lock lock(sizes.mutex);
      sizes.more.wait_for(lock, std::chrono::seconds(60), [&] { return sizes.bytes.size() >= 3; });
    }
    Mix_SetPostMix(nullptr, nullptr);  // returns once the mix is out of it
    ASSERT_GE(sizes.bytes.size(), 3u);
    for (const int n : sizes.bytes) EXPECT_EQ(n, frames * 2 * 2) << "16-bit stereo frames";
  }
  EXPECT_EQ(SdlAudioOptions::kDefaultBufferFrames, 2048) << "46 ms at 44.1 kHz";
}

}  // namespace
}  // namespace brisolia
