#include <algorithm>
#include <functional>

#include "board/BoardFixture.h"
#include "board/BoardLayout.h"

namespace brisolia::testing {
namespace {

// What a look-up must answer: the first live gem of the list on the cell, and whether the cell is
// one of the layout's holes. The board keeps a map between taps; every answer must match.
void ExpectLookupsAnswerAsTheLists(BoardWorld& w, const char* when) {
  SCOPED_TRACE(when);
  Grid& grid = w.grid();
  for (int y = -1; y <= grid.size.y; ++y)
    for (int x = -1; x <= grid.size.x; ++x) {
      const CellPos cell{x, y};
      Gem* first = nullptr;
      for (auto& ref : grid.gems)
        if (Gem* gem = ref.get(); gem && gem->cell == cell) {
          first = gem;
          break;
        }
      const bool hole = std::find(grid.emptyCells.begin(), grid.emptyCells.end(), cell) != grid.emptyCells.end();
      ASSERT_EQ(grid.GetGem(cell), first) << x << "," << y;
      ASSERT_EQ(grid.IsEmptyCell(cell), hole) << x << "," << y;
    }
}

// Pairs side by side in every row; (7, 8) and (0, 4) have no cell.
LevelData PairsWithHoles() {
  std::vector<std::string> rows;
  for (int y = 8; y >= 0; --y) rows.push_back(y % 2 == 0 ? "00112233" : "44550011");
  rows[0][7] = '#';
  rows[4][0] = '#';
  return BoardWorld::Level(rows);
}

Gem& GemMadeAside(BoardWorld& w, CellPos cell, int value) {
  auto& object = w.engine->Instantiate(MakeGemTemplate(*w.engine), w.grid().container.get(),
                                       {layout::kCellSize * cell.x, layout::kCellSize * cell.y, 1});
  Gem& gem = *object.GetComponent<Gem>();
  gem.value = value;
  gem.cell = cell;
  return gem;
}

TEST(CellLookup, AnswersAsTheListsThroughBlastsFallsRefillsAndWhateverElseMovesAGem) {
  struct Case {
    const char* name;
    std::function<void(BoardWorld&)> disturb;  // right after a tap, before its fall
  };
  const std::vector<Case> cases = {
      {"nothing else", [](BoardWorld&) {}},
      {"a listed gem destroyed outright",
       [](BoardWorld& w) {
         w.engine->Destroy(w.grid().GetGem({5, 5})->gameObject());
       }},
      {"a gem made outside the board, in the blast's gap",
       [](BoardWorld& w) {
         GemMadeAside(w, {0, 0}, 3);
       }},
      {"a gem made outside the board, on a taken cell",
       [](BoardWorld& w) {
         GemMadeAside(w, {4, 6}, 2);
       }},
      {"a listed gem falls out",
       [](BoardWorld& w) {
         w.grid().GetGem({3, 5})->FallAndDestroy(5 - 9);
       }},
      {"a booster's blast",
       [](BoardWorld& w) {
         w.grid().DestroyGems({Ref<Gem>(w.grid().GetGem({6, 2})), Ref<Gem>(w.grid().GetGem({6, 3}))}, false);
       }},
      {"a lone gem's removal",
       [](BoardWorld& w) {
         w.grid().GetGem({2, 7})->DestroySelf();
       }},
      {"a restart", [](BoardWorld& w) { w.state().ReInit(); }},
      {"a next level", [](BoardWorld& w) { w.state().NextLevel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardWorld w;
    w.Play(PairsWithHoles());

    w.TapCell(0, 0);  // a tap makes the map
    ExpectLookupsAnswerAsTheLists(w, "after a tap");
    c.disturb(w);
    ExpectLookupsAnswerAsTheLists(w, "in the same frame");
    w.engine->Step(1.0 / 60);
    ExpectLookupsAnswerAsTheLists(w, "a frame later");
    w.Advance(0.2);  // the fall and the refill
    ExpectLookupsAnswerAsTheLists(w, "after the fall");
    w.Advance(2.0);  // a restart's or next level's layout is down
    for (CellPos tap : {CellPos{2, 0}, CellPos{4, 1}, CellPos{0, 2}}) {
      w.TapCell(tap.x, tap.y);
      ExpectLookupsAnswerAsTheLists(w, "after a later tap");
      w.Advance(0.2);
      ExpectLookupsAnswerAsTheLists(w, "after its fall");
    }
    w.grid().Shuffle();
    ExpectLookupsAnswerAsTheLists(w, "after a shuffle");
    w.TapCell(1, 1);
    w.Advance(0.5);
    ExpectLookupsAnswerAsTheLists(w, "after a tap on the shuffled board");
  }
}

}  // namespace
}  // namespace brisolia::testing
