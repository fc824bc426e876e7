/*
 * Draws from a Mersenne Twister whose reseeding is put off until draws need it. For a repeated
 * seed InitState only raises two flags; Next then serves the stored first draw and copies the
 * seeded state at the second.
 */
#include "platform/Random.h"

#include "platform/Engine.h"

namespace brisolia {

int RandomSource::Range(int low, int high) {
  ++draws_;
  // Drawn before the range is checked, so an empty range also moves the sequence on by one.
  uint32_t raw = Next();
  if (high <= low) return low;
  // Multiply-shift keeps the result independent of the standard library's distributions.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
  // For low 1 and high 7, raw 0x80000000 gives 3, so 4.
  return low + static_cast<int>((static_cast<uint64_t>(raw) * span) >> 32);
}

float RandomSource::Value() {
  ++draws_;
  // The divisor and the largest draws both round to 2^32 as floats, so exactly 1 can come out.
  return static_cast<float>(Next()) / 4294967295.0f;
}

float RandomSource::Range(float low, float high) { return low + (high - low) * Value(); }

void RandomSource::InitState(int seed) {
  const auto s = static_cast<uint32_t>(seed);
  if (!haveSeeded_ || seededWith_ != s) {
    seeded_.seed(s);
    seededFirst_ = seeded_();
    seededWith_ = s;
    haveSeeded_ = true;
  }
  firstPending_ = copyPending_ = true;
}

uint32_t RandomSource::Next() {
  if (firstPending_) {
    firstPending_ = false;
    return seededFirst_;
  }
  if (copyPending_) {
    engine_ = seeded_;
    copyPending_ = false;
  }
  return static_cast<uint32_t>(engine_());
}

namespace Random {
void InitState(int seed) { Engine::Current().random().InitState(seed); }
int Range(int low, int high) { return Engine::Current().random().Range(low, high); }
float Range(float low, float high) { return Engine::Current().random().Range(low, high); }
float Value() { return Engine::Current().random().Value(); }
}  // namespace Random

}  // namespace brisolia
