#include <gtest/gtest.h>

#include <vector>

#include "platform/Random.h"

using namespace brisolia;

namespace {

std::vector<int> Draws(RandomSource& r, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Range(0, 1000));
  return out;
}

}  // namespace

// Reseeding keeps a copy of the last seeded state: whatever came before, a seed must give the
// stream a fresh generator with that seed gives.
TEST(RandomTest, AReseedGivesTheFreshStreamOfItsSeedWhateverCameBefore) {
  RandomSource r(7);
  const int seeds[] = {3, 3, 5, 3, 0, 0, -4};
  for (int seed : seeds) {
    SCOPED_TRACE(seed);
    Draws(r, seed & 7);  // some draws since the last seed, or none
    r.InitState(seed);
    RandomSource fresh(static_cast<unsigned>(seed));
    EXPECT_EQ(Draws(r, 20), Draws(fresh, 20));
  }
}
