#include <algorithm>
#include <map>

#include "board/BoardFixture.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"

namespace brisolia::testing {
namespace {

// Column 0 as the case describes it, bottom to top: G a gem, . a gem that is blasted, E no cell;
// the rows above the case have no cell, so the column is exactly the case.
struct FallCase {
  std::string column;
  std::map<int, int> moves;  // row from -> row to
  std::vector<int> newRows;  // rows the new gems fill, lowest first
};

TEST(Falling, ColumnsCloseTheirGapsAndRefillFromAbove) {
  const std::vector<FallCase> cases = {
      {"G.GG", {{2, 1}, {3, 2}}, {3}}, {"GE.G", {{3, 2}}, {3}}, {".EGG", {{2, 0}, {3, 2}}, {3}}, {"GGG", {}, {}},
      {"...", {}, {0, 1, 2}},          {"EE.", {}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    BoardWorld w;
    auto rows = BoardWorld::NoPairs();
    for (int y = 0; y < 9; ++y) {
      char ch = y < static_cast<int>(c.column.size()) ? c.column[y] : 'E';
      if (ch == 'E') rows[8 - y][0] = '#';
    }
    w.Play(BoardWorld::Level(rows));
    std::map<int, Ref<Gem>> before;
    std::vector<Ref<Gem>> blasted;
    for (int y = 0; y < static_cast<int>(c.column.size()); ++y) {
      if (c.column[y] == 'G') before[y] = w.At(0, y);
      if (c.column[y] == '.') blasted.emplace_back(w.At(0, y));
    }
    const auto drawsBefore = w.engine->random().draws();
    const auto gemsBefore = w.grid().gems;

    w.grid().DestroyGems(blasted, false);
    w.grid().CalcFalling();

    for (auto& [row, gem] : before) {
      const int to = c.moves.count(row) ? c.moves.at(row) : row;
      EXPECT_EQ(gem->cell, (CellPos{0, to})) << "gem from row " << row;
      EXPECT_FLOAT_EQ(gem->body->target().y, w.grid().GetWorldCellPosition({0, to}).y);
    }
    std::vector<Gem*> fresh;
    for (auto& ref : w.grid().gems)
      if (std::find(gemsBefore.begin(), gemsBefore.end(), ref) == gemsBefore.end()) fresh.push_back(ref.get());
    ASSERT_EQ(fresh.size(), c.newRows.size());
    EXPECT_EQ(w.engine->random().draws() - drawsBefore, c.newRows.size());
    for (size_t k = 0; k < fresh.size(); ++k) {
      EXPECT_EQ(fresh[k]->cell, (CellPos{0, c.newRows[k]}));
      EXPECT_FLOAT_EQ(fresh[k]->gameObject().position().y, 1.2f * (9 + k)) << "start of new gem " << k;
      EXPECT_FALSE(fresh[k]->initial);
    }

    w.Advance(1.5);  // the joints bring every gem into its cell
    for (auto& ref : w.grid().gems) {
      const Vec3 want = w.grid().GetWorldCellPosition(ref->cell);
      EXPECT_NEAR(ref->gameObject().position().y, want.y, 0.01f);
    }
    EXPECT_EQ(w.grid().gems.size(), before.size() + c.newRows.size() + 7 * 9);
  }
}

// Layouts whose columns take the listed values in turn.
LevelData Columns(const std::vector<int>& values) {
  LevelData data;
  for (int y = 0; y < 9; ++y) {
    std::vector<int> row;
    for (int x = 0; x < 8; ++x) row.push_back(values[x % values.size()]);
    data.values.push_back(row);
  }
  return data;
}

TEST(Refill, DrawsNewValuesUniformlyFromTheLayoutValuesWithTheFourthValueRule) {
  struct Case {
    std::vector<int> columns;
    std::vector<int> gemValues;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, {0, 1, 2, 3}},
      {{2, 4, 1}, {2, 4, 1, 0}},
      {{0, 2, 5}, {0, 2, 5, 1}},
      {{5, 0, 3, 1}, {5, 0, 3, 1}},
      {{4}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.columns));
    BoardWorld w;
    w.Play(Columns(c.columns));
    ASSERT_EQ(w.grid().gemValues, c.gemValues);
    const int blasted = c.columns.size() == 1 ? 72 : 9;  // one colour: the whole board is one group

    w.TapCell(0, 0);
    Random::InitState(1234);
    w.Advance(0.15);

    RandomSource expected;
    expected.InitState(1234);
    int checked = 0;
    for (int x = 0; x < 8 && checked < blasted; ++x)
      for (int y = 0; y < 9; ++y, ++checked) {
        const int want = c.gemValues[expected.Range(0, static_cast<int>(c.gemValues.size()))];
        ASSERT_NE(w.At(x, y), nullptr);
        EXPECT_EQ(w.At(x, y)->value, want) << x << "," << y;
      }
    EXPECT_EQ(checked, blasted);
  }
}

}  // namespace
}  // namespace brisolia::testing
