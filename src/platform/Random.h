#pragma once
#include <cstdint>
#include <random>

namespace brisolia {

/// The one shared, reseedable uniform generator of the game.
class RandomSource {
 public:
  explicit RandomSource(unsigned seed = 0) : engine_(seed) {}
  void InitState(int seed);
  /// A uniform integer in [low, high); low when the range is empty.
  int Range(int low, int high);
  /// A uniform float in [low, high].
  float Range(float low, float high);
  /// A uniform float in [0, 1].
  float Value();
  uint64_t draws() const { return draws_; }

 private:
  std::mt19937 engine_;
  uint64_t draws_ = 0;
  // The game reseeds with the same seed many times in a row (a tap refreshes the header twice,
  // the seed changes every two seconds): a copy of the last seeded state is far cheaper than
  // seeding again.
  // It is kept as it stands after its first draw (the first draw of a fresh state works out all
  // 624 words at once), with that draw beside it.
  std::mt19937 seeded_;
  uint32_t seededWith_ = 0, seededFirst_ = 0;
  bool haveSeeded_ = false;
  bool firstPending_ = false;  // the next draw is seededFirst_
  // The state is copied from seeded_ only at the second draw: most reseeds see no draw at all.
  bool copyPending_ = false;
  uint32_t Next();
};

/// The shared generator of the current engine, as game code reads it.
namespace Random {
void InitState(int seed);
int Range(int low, int high);
float Range(float low, float high);
float Value();
}  // namespace Random

}  // namespace brisolia
