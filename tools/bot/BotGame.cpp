/*
 * Runs the real game without a player: it builds an engine on in-memory preferences, loads the
 * main scene and steps time by fixed frames. StartLevel has to succeed before the board means
 * anything; after that a caller reads View and the target queries, taps cells and calls Advance to
 * let the game react. Board and score are read from the game's singletons at each call, and the
 * queries fall back to empty or zero values when the grid or state is absent.
 */
#include "BotGame.h"

#include <algorithm>
#include <cmath>

#include "backends/fake/FakeAdService.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoosterStore.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Engine.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/TouchInput.h"
#include "scene/Scenes.h"
#include "screens/Menu.h"
#include "screens/OutOfMoves.h"

namespace brisolia::bot {

namespace {
constexpr int kRewardedShowsQueued = 64;
}  // namespace

// Preferences are filled before the engine is built, so the scene loaded below starts from them.
BotGame::BotGame(const Options& options) {
  prefs_ = std::make_shared<MemoryPreferenceStore>();
  prefs_->SetInt("level", options.level);
  prefs_->SetInt("switch_music", 0);
  prefs_->SetInt("switch_sounds", 0);
  prefs_->SetInt("health", 1000);
  EngineConfig config;
  config.assetsDir = options.assetsDir;
  config.preferences = prefs_;
  if (options.extraMovesOffers) {
    ads_ = std::make_shared<FakeAdService>();
    ads_->SetDefaultLoad(FakeAdService::Format::Rewarded, FakeLoad::Loaded);
    for (int i = 0; i < kRewardedShowsQueued; ++i)
      ads_->QueueShow(FakeAdService::Format::Rewarded, FakeShow::RewardAndClose);
    config.ads = ads_;
  }
  engine_ = std::make_unique<Engine>(config);
  RegisterScenes(*engine_, SceneSettings{});
  engine_->LoadScene("Main");
  engine_->Step(kFrame);  // builds the scene
}

BotGame::~BotGame() = default;

// Rounds to whole frames; less than half a frame runs none.
void BotGame::Advance(double seconds) {
  const long frames = std::lround(seconds / kFrame);
  for (long i = 0; i < frames; ++i) engine_->Step(kFrame);
}

double BotGame::time() const { return engine_->time(); }

bool BotGame::StartLevel() {
  Advance(kFrame);  // the menu's own start
  auto* menu = Menu::Singleton.get();
  if (!menu || !LevelStore::Singleton().HasLevel()) return false;
  menu->StartLevel();
  const double started = engine_->time();
  // The board slides in, pauses 1 s and drops the layout; wait until every cell holds a started gem.
  for (int i = 0; i < 40; ++i) {
    // The wait needs 1.25 s of game time within 40 frames, so kFrame must not fall below 1/32 s,
    // or the start would be reported as failed.
    Advance(kFrame);
    auto* grid = Grid::Singleton.get();
    if (grid && !grid->gems.empty() && View().Full() && engine_->time() - started >= 1.25) {
      Advance(kFrame);
      return true;
    }
  }
  return false;
}

BoardView BotGame::View() const {
  BoardView view;
  auto* grid = Grid::Singleton.get();
  if (!grid) return view;
  view.width = grid->size.x;
  view.height = grid->size.y;
  // Cells start as free, then holes and gems overwrite them. A cell still free at the end
  // therefore has no gem, which is what StartLevel waits to see gone.
  view.values.assign(static_cast<size_t>(view.width * view.height), BoardView::kFree);
  view.targets.assign(view.values.size(), 0);
  for (const CellPos& c : grid->emptyCells)
    if (c.x >= 0 && c.x < view.width && c.y >= 0 && c.y < view.height)
      view.values[c.y * view.width + c.x] = BoardView::kNoCell;
  for (const auto& ref : grid->gems) {
    const Gem* gem = ref.get();
    if (!gem) continue;
    const CellPos c = gem->cell;
    if (c.x < 0 || c.x >= view.width || c.y < 0 || c.y >= view.height) continue;
    view.values[c.y * view.width + c.x] = gem->value;
    view.targets[c.y * view.width + c.x] = gem->isTarget ? 1 : 0;
  }
  return view;
}

std::vector<char> BotGame::OpenTargets() const {
  std::vector<char> open;
  if (auto* state = State::Singleton.get())
    for (const auto& t : state->targets()) {
      if (t->value < 0) continue;
      // Grows to the largest value seen: a single target of value 3 with 2 to go gives 0, 0, 0, 1.
      if (static_cast<int>(open.size()) <= t->value) open.resize(t->value + 1, 0);
      if (t->count > 0) open[t->value] = 1;
    }
  return open;
}

std::vector<int> BotGame::TargetNeeds() const {
  std::vector<int> needs;
  std::vector<char> seen;
  if (auto* state = State::Singleton.get())
    for (const auto& t : state->targets()) {
      if (t->value < 0) continue;
      if (static_cast<int>(needs.size()) <= t->value) needs.resize(t->value + 1, 0), seen.resize(t->value + 1, 0);
      // The first target of a value wins: counts 5 and then 3 for value 2 give a need of 5.
      if (!seen[t->value]) needs[t->value] = t->count;
      seen[t->value] = 1;
    }
  return needs;
}

int BotGame::TargetsLeft() const {
  int left = 0;
  if (auto* state = State::Singleton.get())
    for (const auto& t : state->targets()) left += t->count;
  return left;
}

int BotGame::moves() const {
  auto* state = State::Singleton.get();
  return state ? state->moves() : 0;
}

// A finished game alone is not a win; no target may be left either.
bool BotGame::won() const {
  auto* state = State::Singleton.get();
  return state && state->gameOver() && TargetsLeft() == 0;
}

std::vector<int> BotGame::RefillValues() const {
  auto* grid = Grid::Singleton.get();
  return grid ? grid->gemValues : std::vector<int>{};
}

// The fall count lowers the threshold by 4 per step, at most 50. With a base chance of 60 and a
// count of 5 the threshold is 40 and the result 59.
int BotGame::TargetChance() const {
  auto* state = State::Singleton.get();
  const int threshold =
      (state ? state->baseChance : 0) - std::clamp(4 * LevelStore::Singleton().levelFallCount(), 0, 50);
  return std::clamp(99 - threshold, 0, 100);
}

int BotGame::BoosterCount(BoosterType type) const { return BoosterStore::Singleton().GetCount(type); }

void BotGame::TapCell(int x, int y) {
  if (auto p = CellToPixel(*engine_, x, y)) engine_->input().DeliverTap(*p);
}

bool BotGame::ArmBooster(BoosterType type) {
  for (const auto& ref : BoosterButton::all)
    if (auto* button = ref.get(); button && button->type == type) {
      button->Toggle();
      auto* grid = Grid::Singleton.get();
      // Toggling alone proves nothing, so the grid is asked whether this booster is now the
      // current one.
      return grid && grid->currentBooster == type;
    }
  return false;
}

// Needs both the fake ads and an open offer. Success is judged by the moves left afterwards, not
// by the ad.
bool BotGame::TakeExtraMoves() {
  auto* offer = OutOfMoves::Singleton.get();
  if (!ads_ || !offer) return false;
  Advance(1.0);  // the offer opens 0.6 s after the last move
  offer->Submit();
  Advance(0.5);  // the fake ad rewards on the next frame
  return moves() > 0;
}

}  // namespace brisolia::bot
