/*
 * Keeps the score of one attempt at a level: moves left, gold earned, targets still open and
 * whether play has ended. Init, ReInit and NextLevel each begin a new attempt, reset this data,
 * then set up the header and last the grid. After that SubMove and RemoveTarget decide the end of
 * play: running out of moves brings the offer, clearing the last target the win.
 */
#include "levels/State.h"

#include <algorithm>
#include <memory>

#include "board/Grid.h"
#include "levels/LevelHeader.h"
#include "levels/LevelStore.h"
#include "screens/GameOver.h"
#include "screens/Menu.h"
#include "screens/OutOfMoves.h"

namespace brisolia {

Ref<State> State::Singleton;

namespace {
constexpr int kTargetCount = 15;
}

void State::Awake() { Singleton = this; }

Scope::Token State::Attempt() {
  auto* state = Singleton.get();
  return state ? state->attempt.token() : Scope::Token{};
}

// Levels count from 0: level 0 gives 72, level 1 gives 58, level 9 gives 72 again and level 10
// gives 80.
int State::GetBaseChance(int level) {
  if (level == 1) return 58;  // the second level alone is easier on targets
  if (level < 10) return 72;
  if (level < 50) return 80;
  return 82;
}

void State::ResetData() {
  gameOver_ = false;
  moves_ = initMoves_;
  goldRevenue_ = 0;
  baseChance = GetBaseChance(LevelStore::Singleton().level());
  targets_.clear();
  // These are new Target objects, so the header must be given the list again after each reset.
  for (int value : lastLevelData_.targets) targets_.push_back(std::make_shared<Target>(value, kTargetCount));
}

void State::Init(const LevelData& data) {
  attempt.Begin();
  lastLevelData_ = data;
  ResetData();
  if (auto* header = LevelHeader::Singleton.get()) header->Init(targets_);
  if (auto* grid = Grid::Singleton.get()) grid->Init(data.values, true);
}

void State::ReInit() {
  attempt.Begin();
  ResetData();
  if (auto* header = LevelHeader::Singleton.get()) header->Init(targets_);
  if (auto* grid = Grid::Singleton.get()) grid->ReInit();
}

void State::NextLevel() {
  auto& store = LevelStore::Singleton();
  // HasLevel may load the next pack, so it must run before GetLevel.
  if (!store.HasLevel()) {
    if (auto* menu = Menu::Singleton.get()) menu->OpenMenu();
    return;
  }
  attempt.Begin();
  lastLevelData_ = store.GetLevel();
  ResetData();
  if (auto* header = LevelHeader::Singleton.get()) header->Init(targets_);
  if (auto* grid = Grid::Singleton.get()) grid->NextLevel(lastLevelData_.values);
}

void State::SubMove() {
  moves_ -= 1;
  if (moves_ == 0 && !gameOver_ && !CheckWin()) {
    gameOver_ = true;
    if (auto* offer = OutOfMoves::Singleton.get()) offer->Show();
  }
}

void State::AddMoves(int value) {
  // Lifts the end set by the offer, so play goes on and the offer can come again at 0 moves.
  gameOver_ = false;
  moves_ += value;
}

void State::AddRevenue(float value) { goldRevenue_ += value; }

void State::RemoveTarget(int value) {
  auto it = std::find_if(targets_.begin(), targets_.end(), [value](const TargetRef& t) { return t->value == value; });
  if (it != targets_.end()) (*it)->count = std::max(0, (*it)->count - 1);
  if (!gameOver_ && CheckWin()) {
    // Set before Win is called, so further removals cannot win a second time.
    gameOver_ = true;
    if (auto* end = GameOver::Singleton.get()) end->Win();
  }
}

bool State::CheckWin() const {
  return std::all_of(targets_.begin(), targets_.end(), [](const TargetRef& t) { return t->count == 0; });
}

bool State::CanBeTarget(int value) const {
  return std::any_of(targets_.begin(), targets_.end(),
                     [value](const TargetRef& t) { return t->count > 0 && t->value == value; });
}

}  // namespace brisolia
