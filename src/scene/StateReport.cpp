// The game's part of the script interface's `state` answer.
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "account/AccountStore.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "boosters/BoosterStore.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "scene/Scenes.h"
#include "scene/StateReport.h"
#include "screens/Modal.h"

namespace brisolia {

namespace {

// Walks depth first, a parent before its children. An inactive object ends the walk there, so
// nothing below it reaches fn, even a child that is itself active.
void Visit(GameObject& o, const std::function<void(GameObject&)>& fn) {
  if (!o.activeSelf()) return;
  fn(o);
  for (auto& c : o.children()) Visit(*c, fn);
}

}  // namespace

// Gathers stores, level state, board and screen into one object. The parts that hang on a State or
// Grid are left out when there is none, so a reader must treat those keys as optional.
nlohmann::json ReportState(Engine& engine) {
  nlohmann::json s = nlohmann::json::object();
  // The stores are made on first use, as the game makes them; asking early only reads the preferences.
  s["level"] = LevelStore::Singleton().level();
  auto& account = AccountStore::Singleton();
  s["gold"] = account.gold();
  s["health"] = account.health();
  if (auto* state = State::Singleton.get()) {
    s["moves"] = state->moves();
    // Rounds to two decimals in double: a float 0.1 widens to about 0.100000001, becomes 10 after
    // the scaling and is reported as 0.1.
    s["goldRevenue"] = std::round(static_cast<double>(state->goldRevenue()) * 100) / 100;
    nlohmann::json targets = nlohmann::json::array();
    for (auto& t : state->targets()) targets.push_back({{"value", t->value}, {"count", t->count}});
    s["targets"] = targets;
  }
  auto& b = BoosterStore::Singleton();
  s["boosters"] = {{"bomb", b.bombs()}, {"dynamite", b.dynamites()}, {"spinner", b.spinners()}};
  if (auto* grid = Grid::Singleton.get()) {
    nlohmann::json gems = nlohmann::json::array();
    for (auto& g : grid->gems)
      if (auto* gem = g.get())
        gems.push_back({{"x", gem->cell.x}, {"y", gem->cell.y}, {"value", gem->value}, {"isTarget", gem->isTarget}});
    nlohmann::json empty = nlohmann::json::array();
    for (auto& c : grid->emptyCells) empty.push_back({c.x, c.y});
    s["board"] = {{"width", grid->size.x}, {"height", grid->size.y}, {"gems", gems}, {"emptyCells", empty}};
    // The key is absent while no booster is armed, so no number has to stand for "none".
    if (grid->currentBooster) s["armedBooster"] = static_cast<int>(*grid->currentBooster);
  }
  nlohmann::json windows = nlohmann::json::array();
  nlohmann::json labels = nlohmann::json::object();
  for (auto& root : engine.roots()) {
    Visit(*root, [&](GameObject& o) {
      if (auto* m = o.GetComponent<Modal>()) {
        // MakeWindow leaves a closed window's root active and switches off its panel, so finding
        // the Modal is not enough: the panel decides whether the window counts as open.
        auto* panel = m->modal.get();
        if (panel && panel->gameObject().activeInHierarchy()) windows.push_back(o.name);
      }
      // Labels are keyed by path, so of two visible labels with the same path the one visited
      // later replaces the earlier.
      if (auto* l = o.GetComponent<Label>(); l && l->enabled() && o.activeInHierarchy()) labels[o.Path()] = l->text;
    });
  }
  s["windows"] = windows;
  s["labels"] = labels;
  return s;
}

std::optional<Vec2> CellToPixel(Engine& engine, int x, int y) {
  auto* grid = Grid::Singleton.get();
  // Valid cells run from 0 to size - 1: on a board 8 wide, x = 7 passes and x = 8 gives nullopt.
  // No grid gives nullopt too.
  if (!grid || x < 0 || y < 0 || x >= grid->size.x || y >= grid->size.y) return std::nullopt;
  return engine.camera().WorldToScreen(grid->GetWorldCellPosition({x, y}));
}

}  // namespace brisolia
