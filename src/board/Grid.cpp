#include "board/Grid.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "board/BoardFx.h"
#include "board/BoardLayout.h"
#include "board/Gem.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoosterFactory.h"
#include "boosters/BoosterStore.h"
#include "levels/Alert.h"
#include "levels/LevelHeader.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Label.h"

namespace brisolia {

Ref<Grid> Grid::Singleton;

namespace {

constexpr float kSlideDuration = 0.6f;
constexpr float kParkedX = 15.f;
constexpr float kHiddenLocalX = 16.f;
constexpr float kRevenuePerGem = 0.07f;
constexpr int kAlertCount = 8;
// A gem this close to its cell and this slow has stopped moving.
constexpr float kRestDistance = 0.02f;
constexpr float kRestSpeed = 0.05f;

/// Gem values by cell (x + y * width), -1 where no gem stands.
std::vector<int> ValuesByCell(CellPos size, const std::vector<Gem*>& pieces, const std::vector<CellPos>& cells) {
  std::vector<int> values(static_cast<size_t>(size.x * size.y), -1);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const CellPos c = cells[i];
    if (c.x >= 0 && c.y >= 0 && c.x < size.x && c.y < size.y) values[c.x + c.y * size.x] = pieces[i]->value;
  }
  return values;
}

bool AnyEqualNeighbours(CellPos size, const std::vector<int>& values) {
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const int v = values[x + y * size.x];
      if (v < 0) continue;
      if (x + 1 < size.x && values[x + 1 + y * size.x] == v) return true;
      if (y + 1 < size.y && values[x + (y + 1) * size.x] == v) return true;
    }
  return false;
}

/// The live gems and, at the same index, their cells.
void LiveGems(const std::vector<Ref<Gem>>& gems, std::vector<Gem*>& pieces, std::vector<CellPos>& cells) {
  for (const auto& ref : gems)
    if (Gem* gem = ref.get()) {
      pieces.push_back(gem);
      cells.push_back(gem->cell);
    }
}

bool Adjacent(CellPos a, CellPos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

/// Rearranges `cells` so that two gems of one value stand side by side; false when no two gems
/// share a value or no two occupied cells touch.
bool ForceGroup(const std::vector<Gem*>& pieces, std::vector<CellPos>& cells) {
  // Two touching cells, starting from the (random) first one.
  std::optional<std::pair<CellPos, CellPos>> pair;
  for (size_t i = 0; i < cells.size() && !pair; ++i)
    for (size_t j = 0; j < cells.size() && !pair; ++j)
      if (Adjacent(cells[i], cells[j])) pair = std::make_pair(cells[i], cells[j]);
  if (!pair) return false;
  // Two gems of one value, first by their (random) cell order.
  std::optional<std::pair<size_t, size_t>> twins;
  for (size_t i = 0; i < pieces.size() && !twins; ++i)
    for (size_t j = i + 1; j < pieces.size() && !twins; ++j)
      if (pieces[i]->value == pieces[j]->value) twins = std::make_pair(i, j);
  if (!twins) return false;
  auto indexOf = [&cells](CellPos c) {
    return static_cast<size_t>(std::find(cells.begin(), cells.end(), c) - cells.begin());
  };
  std::swap(cells[indexOf(pair->first)], cells[twins->first]);
  std::swap(cells[indexOf(pair->second)], cells[twins->second]);
  return true;
}

}  // namespace

inline Gem* Grid::IndexedGem(CellPos cell) const {
  if (!indexed_) return SearchGem(cell);
  if (!OnBoard(cell)) return nullptr;  // indexed: no gem is off the board
  Gem* gem = cellGems_[CellSlot(cell)];
  // One destroyed while listed is still in memory until the end of the frame (its OnDestroy
  // drops the index): the list answers.
  return !gem || gem->exists() ? gem : SearchGem(cell);
}

// A cell known to be on the board (a fall pass walks its columns).
inline Gem* Grid::BoardGem(CellPos cell) const {
  if (!indexed_) return SearchGem(cell);
  Gem* gem = cellGems_[CellSlot(cell)];
  return !gem || gem->exists() ? gem : SearchGem(cell);
}

inline bool Grid::BoardEmpty(CellPos cell) const {
  return indexed_ ? cellEmpty_[CellSlot(cell)] != 0 : IsEmptyCell(cell);
}

void Grid::Awake() {
  Singleton = this;
  gems.reserve(80);
}

// The settle check acts only on a settled board in play. Neither can come about in a frame in
// which nothing else happens (no body moves, no sequence resumes, nobody taps), so until then
// frames may be skipped: between refills, at no moves left, on a board still short of a gem.
double Grid::QuietUntil(double now) const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  if (!settleCheck_ || !shuffleWhenStuck) return kNever;
  auto* state = State::Singleton.get();
  if (!state || !state->attempt.open() || state->moves() <= 0 || state->gameOver()) return kNever;
  return IsSettled() ? now : kNever;
}

void Grid::FixedUpdate() {
  if (!settleCheck_ || !shuffleWhenStuck) return;
  // Out of moves or decided: the check waits, extra moves may bring the board back into play.
  auto* state = State::Singleton.get();
  if (!state || !state->attempt.open() || state->moves() <= 0 || state->gameOver()) return;
  if (!IsSettled()) return;
  settleCheck_ = false;
  Log::Debug("board: settled");
  // A lone tap spends no move: without a group the player could neither play on nor run out.
  if (!HasGroup()) Shuffle();
}

bool Grid::IsSettled() const {
  const size_t cells = static_cast<size_t>(size.x * size.y) - emptyCells.size();
  // A blasted gem leaves the list at once, so a missing one means a refill is still to come.
  if (gems.empty() || gems.size() != cells) return false;
  for (const auto& ref : gems) {
    const Gem* gem = ref.get();
    if (!gem) return false;
    const Rigidbody* body = gem->body.get();
    if (!body) continue;
    const Vec3 p = gem->gameObject().position();
    const Vec2 target = body->target();
    const Vec2 v = body->velocity();
    if (std::abs(p.x - target.x) > kRestDistance || std::abs(p.y - target.y) > kRestDistance) return false;
    if (std::abs(v.x) + std::abs(v.y) > kRestSpeed) return false;
  }
  return true;
}

bool Grid::HasGroup() const {
  std::vector<Gem*> pieces;
  std::vector<CellPos> cells;
  LiveGems(gems, pieces, cells);
  return AnyEqualNeighbours(size, ValuesByCell(size, pieces, cells));
}

bool Grid::Shuffle() {
  std::vector<Gem*> pieces;
  std::vector<CellPos> cells;
  LiveGems(gems, pieces, cells);
  // The gems stay who they are (value, target flag, look); only their cells are dealt again.
  for (size_t i = cells.size(); i > 1; --i) std::swap(cells[i - 1], cells[Random::Range(0, static_cast<int>(i))]);
  if (!AnyEqualNeighbours(size, ValuesByCell(size, pieces, cells)) && !ForceGroup(pieces, cells)) {
    Log::Warn("board: no group left and none can be made from these ", pieces.size(), " gems");
    return false;
  }
  // The target joints carry every gem to its new cell: a short visible swirl.
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i]->cell.x = cells[i].x;
    pieces[i]->Fall(cells[i].y);
  }
  GemsChanged();
  ++shuffleCount;
  settleCheck_ = true;
  Log::Info("board: no group left; ", pieces.size(), " gems shuffled");
  return true;
}

bool Grid::IsEmptyCell(CellPos cell) const {
  if (indexed_ && OnBoard(cell)) return cellEmpty_[CellSlot(cell)] != 0;
  return std::find(emptyCells.begin(), emptyCells.end(), cell) != emptyCells.end();
}

Sequence Grid::Init(std::vector<std::vector<int>> values, bool cells) {
  restarting_ = false;
  co_await InScope(State::Attempt());
  // A layout smaller than the board is refused whole: a half-built board is worse than none.
  bool covers = static_cast<int>(values.size()) >= size.y;
  for (int y = 0; covers && y < size.y; ++y) covers = static_cast<int>(values[y].size()) >= size.x;
  if (!covers) {
    Log::Error("board: the level layout does not cover the ", size.x, " x ", size.y, " board; nothing laid out");
    co_return;
  }

  gemValues = {};
  lastValues = values;
  if (auto* mask = bottomMask.get()) mask->SetEnabled(false);

  if (cells) {
    emptyCells = {};
    GemsChanged();
    if (frameTemplate && container)
      engine().Instantiate(
          frameTemplate, container.get(),
          {cellSize * static_cast<float>(size.x - 1) / 2, cellSize * static_cast<float>(size.y - 1) / 2, 1});
    for (int x = 0; x < size.x; ++x)
      for (int y = 0; y < size.y; ++y) {
        if (values[y][x] == -1) emptyCells.push_back({x, y});
        else CreateCell({x, y});
      }
    co_await Wait(1.0);
    if (!exists()) co_return;
  }
  if (!container) co_return;

  for (int x = 0; x < size.x; ++x)
    for (int y = 0; y < size.y; ++y) {
      const int value = values[y][x];
      if (value == -1) continue;
      Gem& gem = CreateGem({x, y}, value);
      gem.initial = true;
      gem.FallFrom(cellSize * static_cast<float>(y + size.y));
      if (std::find(gemValues.begin(), gemValues.end(), value) == gemValues.end()) gemValues.push_back(value);
    }

  // Three colours would make refills too easy; bring in the first colour the layout lacks.
  if (gemValues.size() == 3) {
    int missing = 0;
    while (std::find(gemValues.begin(), gemValues.end(), missing) != gemValues.end()) ++missing;
    gemValues.push_back(missing);
  }

  settleCheck_ = true;
  if (auto* alert = Alert::Singleton.get()) alert->ShowLevel();
}

Sequence Grid::ReInit() {
  restarting_ = true;
  co_await InScope(State::Attempt());
  if (auto* mask = bottomMask.get()) mask->SetEnabled(true);
  co_await Wait(0.3);
  if (!exists()) co_return;
  for (auto& ref : gems)
    if (auto* gem = ref.get()) gem->FallAndDestroy(gem->cell.y - size.y);
  gems.clear();
  GemsChanged();
  if (auto* fx = BoardFx::Singleton.get(); fx && container) fx->Ripple(*container, cellSize);
  co_await Wait(1.4);
  if (!exists()) co_return;
  Init(lastValues, false);
}

void Grid::NextLevel(const std::vector<std::vector<int>>& values) {
  try {
    engine().analytics().SetUserProperty("level", std::to_string(LevelStore::Singleton().level()));
  } catch (const std::exception& e) {
    Log::Warn("board: analytics failed: ", e.what());
  }

  Ref<GameObject> old = container;
  if (auto* o = old.get()) {
    Tween::LocalMoveX(*o, -kHiddenLocalX, kSlideDuration).Delay(0.4f).OnComplete([old] {
      if (auto* gone = old.get()) gone->engine().Destroy(*gone);
    });
  }
  gems.clear();
  GemsChanged();
  container = &engine().CreateObject("Container", &gameObject());
  Init(values, true);
  Show(0.4f);
}

void Grid::Show(float delay) {
  auto* c = container.get();
  if (!c) return;
  c->SetPosition({kParkedX, layout::kBoardRestY, 1});
  Tween::MoveX(*c, layout::kBoardRestX, kSlideDuration).Delay(delay);
}

void Grid::Hide() {
  auto* c = container.get();
  if (!c) return;
  Ref<Grid> self = this;
  clearing_ = true;
  Tween::LocalMoveX(*c, kHiddenLocalX, kSlideDuration).OnComplete([self] {
    if (auto* grid = self.get()) grid->Clear();
  });
}

bool Grid::IsClearing() const { return clearing_ && container; }

void Grid::Clear() {
  clearing_ = false;
  restarting_ = false;
  if (auto* c = container.get()) {
    auto children = c->children();  // Destroy detaches from the list being walked
    for (auto& child : children) engine().Destroy(*child);
  }
  gems.clear();
  GemsChanged();
}

void Grid::CreateCell(CellPos cell) {
  if (!container || !cellTemplate) return;
  const Template& look = cellAltTemplate && (cell.x + cell.y) % 2 ? cellAltTemplate : cellTemplate;
  engine().Instantiate(look, container.get(), {cellSize * cell.x, cellSize * cell.y, 1});
}

Gem& Grid::CreateGem(CellPos cell, int value) {
  const bool indexed = indexed_;
  auto& object = engine().Instantiate(gemTemplate, container.get(), {cellSize * cell.x, cellSize * cell.y, 1});
  Gem* gem = object.GetComponent<Gem>();
  gem->value = value;
  gem->cell = cell;
  // It joined the list in its Awake, before it had its cell, and dropped the index; now it has
  // one. Put back only when nothing else joined meanwhile.
  if (indexed && gems.size() == indexedCount_ + 1 && gems.back().Is(gem)) {
    indexed_ = true;
    indexedCount_ = gems.size();
    Place(*gem);
  }
  return *gem;
}

void Grid::IndexCells() {
  cellGems_.assign(static_cast<size_t>(size.x * size.y), nullptr);
  cellEmpty_.assign(cellGems_.size(), 0);
  for (CellPos c : emptyCells)
    if (OnBoard(c)) cellEmpty_[CellSlot(c)] = 1;
  indexed_ = true;
  indexedCount_ = gems.size();
  for (auto& ref : gems)
    if (Gem* gem = ref.get()) Place(*gem);
}

void Grid::Place(Gem& gem) {
  // Two gems on one cell, or one off the board, never happen in play; then the lists answer.
  if (!OnBoard(gem.cell) || cellGems_[CellSlot(gem.cell)]) indexed_ = false;
  else cellGems_[CellSlot(gem.cell)] = &gem;
}

void Grid::GemMoved(Gem& gem, CellPos from) {
  if (!indexed_) return;
  // Only a gem the index holds at `from` can be followed.
  if (!OnBoard(from) || cellGems_[CellSlot(from)] != &gem) {
    indexed_ = false;
    return;
  }
  cellGems_[CellSlot(from)] = nullptr;
  Place(gem);
}

Gem* Grid::GetGem(CellPos cell) const { return IndexedGem(cell); }

Gem* Grid::SearchGem(CellPos cell) const {
  for (auto& ref : gems)
    if (auto* gem = ref.get(); gem && gem->cell == cell) return gem;
  return nullptr;
}

Vec3 Grid::GetWorldCellPosition(CellPos cell) const {
  return CellPositionFrom(container ? container->position() : Vec3{}, cell);
}

// ---------------------------------------------------------------- taps and blasts

void Grid::TryDestroyGem(Gem& gem) {
  // The new try has begun but these gems are on their way out: a blast of them would spend its
  // move, and its refill would fill the emptied board under the layout that drops in.
  if (restarting_) {
    Log::Debug("board: tap on ", gem.cell.x, ",", gem.cell.y, " while the board restarts: nothing");
    return;
  }
  if (currentBooster) {
    Log::Debug("board: tap on ", gem.cell.x, ",", gem.cell.y, ": a booster");
    UseBooster(*currentBooster, gem.cell);
    return;
  }
  if (!indexed_) IndexCells();
  std::vector<char> excluded(cellGems_.size(), 0);
  std::vector<Gem*> strays;
  auto group = GetNearGems(gem, excluded, strays);
  if (group.empty()) {
    Log::Debug("board: tap on ", gem.cell.x, ",", gem.cell.y, ": a lone gem");
    gem.PlayInvalidSound();
    gem.Wobble();
    return;
  }
  const size_t blasted = group.size();
  const CellPos cell = gem.cell;
  DestroyGems(std::vector<Ref<Gem>>(group.begin(), group.end()), true);
  // Targets were credited inside the blast, so a winning last move opens no offer here.
  auto* state = State::Singleton.get();
  if (state) state->SubMove();
  if (auto* header = LevelHeader::Singleton.get()) header->Refresh();
  Log::Debug("board: tap on ", cell.x, ",", cell.y, " blasts ", blasted, " gems, ", state ? state->moves() : 0,
             " moves left");
}

std::vector<Gem*> Grid::GetNearGems(Gem& gem, std::vector<char>& excluded, std::vector<Gem*>& strays) {
  std::vector<Gem*> group;
  group.reserve(gems.size());  // at most the whole board: one allocation, not one per doubling
  CollectNearGems(gem, excluded, strays, group);
  return group;
}

// A gem's new neighbours of its value first, then each one's own group in turn, all into one list.
void Grid::CollectNearGems(const Gem& gem, std::vector<char>& excluded, std::vector<Gem*>& strays,
                           std::vector<Gem*>& group) {
  const size_t first = group.size();
  const CellPos c = gem.cell;
  for (CellPos n : {CellPos{c.x - 1, c.y}, CellPos{c.x + 1, c.y}, CellPos{c.x, c.y + 1}, CellPos{c.x, c.y - 1}}) {
    Gem* near = IndexedGem(n);
    if (!near || near->value != gem.value) continue;
    if (indexed_) {
      // Indexed, each cell holds one gem: the cell stands for the gem.
      char& seen = excluded[CellSlot(near->cell)];
      if (seen) continue;
      seen = 1;
    } else {
      if (std::find(strays.begin(), strays.end(), near) != strays.end()) continue;
      strays.push_back(near);
    }
    group.push_back(near);
  }
  const size_t last = group.size();
  for (size_t i = first; i < last; ++i) CollectNearGems(*group[i], excluded, strays, group);
}

Sequence Grid::DestroyGems(std::vector<Ref<Gem>> list, bool canAlert) {
  co_await InScope(State::Attempt());
  if (list.empty()) co_return;
  if (auto* first = list[0].get()) first->PlayDestroySound(static_cast<int>(list.size()));
  if (auto* state = State::Singleton.get()) state->AddRevenue(kRevenuePerGem * static_cast<float>(list.size()));
  int refillGems = 0;
  const int blastSize = static_cast<int>(list.size());
  size_t going = 0;  // those that begin their removal here move up, in their order
  for (auto& ref : list) {
    Gem* gem = ref.get();
    if (!gem) continue;
    gem->blastSize = blastSize;
    const bool begun = gem->BeginDestroy(false);
    if (!gem->initial) ++refillGems;
    if (!begun) continue;
    if (&list[going] != &ref) list[going] = std::move(ref);
    ++going;
  }
  list.resize(going);
  // Nothing a removal sets off reads the board's list, so its gems leave it together, in one pass.
  if (going > 0) UnlistDestroying();
  Gem::DestroyAfter(std::move(list), Gem::kRemovalTime);
  if (canAlert && refillGems >= kAlertCount)
    if (auto* alert = Alert::Singleton.get()) alert->Show(refillGems);
  if (auto* header = LevelHeader::Singleton.get()) header->Refresh();
  co_await Wait(0.12);
  if (!exists()) co_return;
  CalcFalling();
}

// ---------------------------------------------------------------- falling and refill

void Grid::UnlistDestroying() {
  bool follow = indexed_;
  std::erase_if(gems, [this, &follow](const Ref<Gem>& ref) {
    const Gem* gem = ref.get();
    if (!gem || !gem->destroying()) return false;
    if (follow && OnBoard(gem->cell) && cellGems_[CellSlot(gem->cell)] == gem) cellGems_[CellSlot(gem->cell)] = nullptr;
    else follow = false;  // not where the index has it: a cell changed behind the board's back
    return true;
  });
  if (follow) indexedCount_ = gems.size();
  else GemsChanged();
}

void Grid::CalcFalling() {
  if (!indexed_) IndexCells();
  for (int x = 0; x < size.x; ++x)
    if (!ColumnFull(x)) CallFallingByX(x);
  settleCheck_ = true;
}

// A gem in each of a column's cells: nothing in it falls or is made (most columns after a blast).
bool Grid::ColumnFull(int x) const {
  if (!indexed_ || x < 0 || x >= size.x) return false;
  for (int y = 0; y < size.y; ++y) {
    const int slot = CellSlot({x, y});
    if (cellEmpty_[slot]) continue;
    const Gem* gem = cellGems_[slot];
    if (!gem || !gem->exists()) return false;
  }
  return true;
}

void Grid::CallFallingByX(int x) {
  const Vec3 boardAt = container ? container->position() : Vec3{};
  int holes = 0;
  for (int y = 0; y < size.y; ++y) {
    if (BoardEmpty({x, y})) continue;
    Gem* gem = BoardGem({x, y});
    if (!gem) {
      ++holes;
      continue;
    }
    if (holes == 0) continue;
    // h existing cells further down; empty cells on the way are not counted.
    int destination = y;
    for (int left = holes; left > 0;)
      if (!BoardEmpty({x, --destination})) --left;
    gem->Fall(destination, boardAt);
  }
  if (holes > 0) CreateFalledGems(x);
}

void Grid::CreateFalledGems(int x) {
  if (!container) return;
  if (gemValues.empty()) {
    Log::Error("board: no refill values; column ", x, " stays open");
    return;
  }
  // Every gem made here is under the container: its frame once for all of them.
  const Vec3 at = container->position();
  const Vec3 scale = container->lossyScale();
  int k = 0;
  for (int y = 0; y < size.y; ++y) {
    const CellPos cell{x, y};
    if (BoardEmpty(cell) || BoardGem(cell)) continue;
    const int value = gemValues[Random::Range(0, static_cast<int>(gemValues.size()))];
    Gem& gem = CreateGem(cell, value);
    gem.FallFrom(cellSize * static_cast<float>(size.y + k), at, scale);
    ++k;
  }
}

// ---------------------------------------------------------------- boosters

void Grid::SetBooster(std::optional<BoosterType> type) {
  currentBooster = type;
  if (auto* text = boosterText.get()) text->gameObject().SetActive(type.has_value());
}

void Grid::UseBooster(BoosterType type, CellPos cell) {
  BoosterStore::Singleton().SubCount(type);
  if (auto* factory = BoosterFactory::Singleton.get()) factory->Create(type, cell);
  SetBooster(std::nullopt);
  BoosterButton::DeactivateAll();
}

}  // namespace brisolia
