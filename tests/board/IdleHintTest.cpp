// After five idle seconds the best group pulses; a tap ends it; a setting turns it off.
#include "board/BoardFixture.h"

#include <algorithm>
#include <set>

#include "board/IdleHint.h"

namespace brisolia::testing {
namespace {

/// No pairs but two groups: four 2s along the bottom row, and two 1s at the top left.
LevelData TwoGroups() {
  auto rows = BoardWorld::NoPairs();
  rows.front() = "11234501";
  rows.back() = "22224501";
  return BoardWorld::Level(rows, {1});
}

std::set<std::pair<int, int>> Cells(const std::vector<Ref<Gem>>& gems) {
  std::set<std::pair<int, int>> out;
  for (auto& ref : gems)
    if (auto* g = ref.get()) out.insert({g->cell.x, g->cell.y});
  return out;
}

IdleHint& Hint(BoardWorld& w) { return *w.grid().gameObject().GetComponent<IdleHint>(); }

TEST(IdleHintTable, PicksTheGroupWithMostTargetGemsThenTheLargest) {
  struct Case {
    bool ringed;  ///< the 1 at the top left counts for a target
    std::set<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {true, {{0, 8}, {1, 8}}},                   // one target gem beats four plain ones
      {false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},  // no target gems anywhere: the largest
  };
  for (const Case& c : cases) {
    BoardWorld w;
    w.Play(TwoGroups());
    w.At(0, 8)->isTarget = c.ringed;
    // The gems came down about a second into the settle: play, and the idle time, began then.
    w.Advance(IdleHint::kIdleSeconds - 1.5);
    EXPECT_FALSE(Hint(w).showing()) << "not yet: the player may still be looking";
    w.Advance(1.0);
    ASSERT_TRUE(Hint(w).showing());
    EXPECT_EQ(Cells(Hint(w).group), c.expected) << "ringed " << c.ringed;
    float biggest = 0;
    for (int frame = 0; frame < 60; ++frame) {  // a second: more than one beat
      w.Advance(1.0 / 60);
      biggest = std::max(biggest, Hint(w).group.front()->gameObject().localScale.x);
    }
    EXPECT_GT(biggest, 1.03f) << "it pulses";
    EXPECT_LT(biggest, 1.1f) << "gently";
  }
}

TEST(IdleHintTable, StopsOnATapAndStaysOffWhenSwitchedOff) {
  {
    BoardWorld w;
    w.Play(TwoGroups());
    w.Advance(IdleHint::kIdleSeconds);
    ASSERT_TRUE(Hint(w).showing());
    Ref<Gem> pulsing = Hint(w).group.front();
    w.TapCell(5, 4);  // a lone gem: no move, but a tap all the same
    w.Advance(0.05);
    EXPECT_FALSE(Hint(w).showing());
    EXPECT_EQ(pulsing->gameObject().localScale.x, 1.f) << "back to its size";
    w.Advance(IdleHint::kIdleSeconds - 0.5);
    EXPECT_FALSE(Hint(w).showing()) << "the idle time starts again at the tap";
    w.Advance(1.0);
    EXPECT_TRUE(Hint(w).showing());
  }
  {
    BoardWorld w;
    w.prefs->SetInt("switch_hints", 0);
    w.Play(TwoGroups());
    w.Advance(3 * IdleHint::kIdleSeconds);
    EXPECT_FALSE(Hint(w).showing());
  }
  {
    // Switched mid-level, from the settings: off stops the pulse at once, on waits the idle time again.
    BoardWorld w;
    w.Play(TwoGroups());
    w.Advance(IdleHint::kIdleSeconds);
    ASSERT_TRUE(Hint(w).showing());
    Ref<Gem> pulsing = Hint(w).group.front();
    w.prefs->SetInt("switch_hints", 0);
    w.Advance(0.05);
    EXPECT_FALSE(Hint(w).showing());
    EXPECT_EQ(pulsing->gameObject().localScale.x, 1.f);
    w.Advance(2 * IdleHint::kIdleSeconds);
    EXPECT_FALSE(Hint(w).showing());
    w.prefs->SetInt("switch_hints", 1);
    w.Advance(IdleHint::kIdleSeconds - 0.5);
    EXPECT_FALSE(Hint(w).showing()) << "the idle time starts again when switched on";
    w.Advance(1.0);
    EXPECT_TRUE(Hint(w).showing());
  }
}

}  // namespace
}  // namespace brisolia::testing
