#include "board/Grid.h"

#include <algorithm>
#include <exception>
#include <string>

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
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Label.h"
#include "board/BoardLayout.h"

namespace brisolia {

Ref<Grid> Grid::Singleton;

namespace {

constexpr float kSlideDuration = 0.6f;
constexpr float kParkedX = 15.f;
constexpr float kHiddenLocalX = 16.f;
constexpr float kRevenuePerGem = 0.07f;
constexpr int kAlertCount = 8;

}  // namespace

void Grid::Awake() {
  Singleton = this;
  gems.reserve(80);
}

bool Grid::IsEmptyCell(CellPos cell) const {
  return std::find(emptyCells.begin(), emptyCells.end(), cell) != emptyCells.end();
}

Sequence Grid::Init(std::vector<std::vector<int>> values, bool cells) {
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

  if (auto* alert = Alert::Singleton.get()) alert->ShowLevel();
}

Sequence Grid::ReInit() {
  if (auto* mask = bottomMask.get()) mask->SetEnabled(true);
  co_await Wait(0.3);
  if (!exists()) co_return;
  for (auto& ref : gems)
    if (auto* gem = ref.get()) gem->FallAndDestroy(gem->cell.y - size.y);
  gems.clear();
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
  Tween::LocalMoveX(*c, kHiddenLocalX, kSlideDuration).OnComplete([self] {
    if (auto* grid = self.get()) grid->Clear();
  });
}

void Grid::Clear() {
  if (auto* c = container.get()) {
    auto children = c->children();  // Destroy detaches from the list being walked
    for (auto& child : children) engine().Destroy(*child);
  }
  gems.clear();
}

void Grid::CreateCell(CellPos cell) {
  if (!container || !cellTemplate) return;
  engine().Instantiate(cellTemplate, container.get(), {cellSize * cell.x, cellSize * cell.y, 1});
}

Gem& Grid::CreateGem(CellPos cell, int value) {
  auto& object = engine().Instantiate(gemTemplate, container.get(), {cellSize * cell.x, cellSize * cell.y, 1});
  Gem* gem = object.GetComponent<Gem>();
  gem->value = value;
  gem->cell = cell;
  return *gem;
}

Gem* Grid::GetGem(CellPos cell) const {
  for (auto& ref : gems)
    if (auto* gem = ref.get(); gem && gem->cell == cell) return gem;
  return nullptr;
}

Vec3 Grid::GetWorldCellPosition(CellPos cell) const {
  Vec3 c = container ? container->position() : Vec3{};
  return {c.x + cellSize * cell.x, c.y + cellSize * cell.y, c.z};
}

// ---------------------------------------------------------------- taps and blasts

void Grid::TryDestroyGem(Gem& gem) {
  if (currentBooster) {
    UseBooster(*currentBooster, gem.cell);
    return;
  }
  std::vector<Gem*> exclusion;
  auto group = GetNearGems(gem, exclusion);
  if (group.empty()) {
    gem.PlayInvalidSound();
    return;
  }
  DestroyGems(std::move(group), true);
  // Targets were credited inside the blast, so a winning last move opens no offer here.
  if (auto* state = State::Singleton.get()) state->SubMove();
  if (auto* header = LevelHeader::Singleton.get()) header->Refresh();
}

std::vector<Gem*> Grid::GetAroundGems(const Gem& gem) const {
  std::vector<Gem*> around;
  const CellPos c = gem.cell;
  for (CellPos n : {CellPos{c.x - 1, c.y}, CellPos{c.x + 1, c.y}, CellPos{c.x, c.y + 1}, CellPos{c.x, c.y - 1}})
    if (Gem* other = GetGem(n); other && other->value == gem.value) around.push_back(other);
  return around;
}

std::vector<Ref<Gem>> Grid::GetNearGems(Gem& gem, std::vector<Gem*>& exclusion) {
  std::vector<Ref<Gem>> result;
  for (Gem* near : GetAroundGems(gem)) {
    if (std::find(exclusion.begin(), exclusion.end(), near) != exclusion.end()) continue;
    exclusion.push_back(near);
    result.emplace_back(near);
  }
  std::vector<Ref<Gem>> deeper;
  for (const auto& ref : result) {
    auto sub = GetNearGems(*ref, exclusion);
    deeper.insert(deeper.end(), sub.begin(), sub.end());
  }
  result.insert(result.end(), deeper.begin(), deeper.end());
  return result;
}

Sequence Grid::DestroyGems(std::vector<Ref<Gem>> list, bool canAlert) {
  if (list.empty()) co_return;
  if (auto* first = list[0].get()) first->PlayDestroySound();
  if (auto* state = State::Singleton.get()) state->AddRevenue(kRevenuePerGem * static_cast<float>(list.size()));
  int refillGems = 0;
  for (auto& ref : list) {
    Gem* gem = ref.get();
    if (!gem) continue;
    gem->DestroySelf();
    if (!gem->initial) ++refillGems;
  }
  if (canAlert && refillGems >= kAlertCount)
    if (auto* alert = Alert::Singleton.get()) alert->Show(refillGems);
  if (auto* header = LevelHeader::Singleton.get()) header->Refresh();
  co_await Wait(0.12);
  if (!exists()) co_return;
  CalcFalling();
}

// ---------------------------------------------------------------- falling and refill

void Grid::CalcFalling() {
  for (int x = 0; x < size.x; ++x) CallFallingByX(x);
}

void Grid::CallFallingByX(int x) {
  int holes = 0;
  for (int y = 0; y < size.y; ++y) {
    if (IsEmptyCell({x, y})) continue;
    Gem* gem = GetGem({x, y});
    if (!gem) {
      ++holes;
      continue;
    }
    if (holes == 0) continue;
    // h existing cells further down; empty cells on the way are not counted.
    int destination = y;
    for (int left = holes; left > 0;)
      if (!IsEmptyCell({x, --destination})) --left;
    gem->Fall(destination);
  }
  if (holes > 0) CreateFalledGems(x);
}

void Grid::CreateFalledGems(int x) {
  if (!container) return;
  if (gemValues.empty()) {
    Log::Error("board: no refill values; column ", x, " stays open");
    return;
  }
  int k = 0;
  for (int y = 0; y < size.y; ++y) {
    const CellPos cell{x, y};
    if (IsEmptyCell(cell) || GetGem(cell)) continue;
    const int value = gemValues[Random::Range(0, static_cast<int>(gemValues.size()))];
    CreateGem(cell, value).FallFrom(cellSize * static_cast<float>(size.y + k));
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
