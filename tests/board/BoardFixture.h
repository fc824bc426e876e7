#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/fake/RecordingAnalytics.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "levels/LevelData.h"
#include "levels/State.h"
#include "platform/Analytics.h"
#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Rigidbody.h"
#include "platform/TouchInput.h"
#include "scene/BoardTemplates.h"
#include "screens/GameOver.h"
#include "screens/Menu.h"
#include "screens/OutOfMoves.h"

namespace brisolia::testing {

/// A headless engine with the real board, level state, blast particles and stand-in screens.
/// Logged errors fail the test unless `allowErrors` is set. One at a time: table tests make one per case.
class BoardWorld {
 public:
  /// Long enough for a layout's 1.0 s pause and the drop into the cells.
  static constexpr double kSettle = 2.0;

  BoardWorld() {
    Log::SetObserver([this](LogLevel level, std::string_view message) {
      if (level != LogLevel::Error) return;
      errors.emplace_back(message);
      if (!allowErrors) ADD_FAILURE() << "logged error: " << message;
    });
    prefs = std::make_shared<MemoryPreferenceStore>();
    analytics = std::make_shared<RecordingAnalytics>();
    EngineConfig config;
    config.assetsDir = BRISOLIA_TEST_ASSETS;
    config.preferences = prefs;
    config.analytics = analytics;
    config.randomSeed = 7;
    engine = std::make_unique<Engine>(config);
    engine->audio().RecordPlays(true);  // the tests read what was played
    auto& camera = engine->camera();
    camera.position = {4.02f, 3.2f, -10};
    camera.orthographicSize = 9.6f;
    engine->SetScreenSize({540, 960});

    engine->CreateObject("State").AddComponent<State>();
    auto& screens = engine->CreateObject("Screens");
    screens.AddComponent<GameOver>();
    screens.AddComponent<OutOfMoves>();
    screens.AddComponent<Menu>();
    BuildClickFx(*engine);
    BuildBoard(*engine, nullptr);
    // Boards without a group are this fixture's plain background; the shuffle tests switch it back on.
    grid().shuffleWhenStuck = false;
  }

  BoardWorld(const BoardWorld&) = delete;
  BoardWorld& operator=(const BoardWorld&) = delete;
  ~BoardWorld() {
    engine.reset();
    Log::SetObserver(nullptr);
  }

  Grid& grid() { return *Grid::Singleton; }
  State& state() { return *State::Singleton; }
  void Advance(double seconds) { engine->Advance(seconds); }

  /// A level from a picture: rows top first, one character per column: a digit is a gem value, '#' no cell.
  static LevelData Level(const std::vector<std::string>& rowsTopFirst, std::vector<int> targets = {}) {
    LevelData data;
    for (auto row = rowsTopFirst.rbegin(); row != rowsTopFirst.rend(); ++row) {
      std::vector<int> values;
      for (char c : *row) values.push_back(c == '#' ? -1 : c - '0');
      data.values.push_back(values);
    }
    data.targets = std::move(targets);
    return data;
  }

  /// Eight columns by nine rows without two equal neighbours.
  static std::vector<std::string> NoPairs() {
    std::vector<std::string> rows;
    for (int y = 8; y >= 0; --y) rows.push_back(y % 2 == 0 ? "01234501" : "34501234");
    return rows;
  }

  /// Starts the level as the menu does and lets the gems settle.
  void Play(const LevelData& data) {
    state().Init(data);
    Advance(kSettle);
  }

  Gem* At(int x, int y) { return grid().GetGem({x, y}); }

  void TapCell(int x, int y) {
    engine->input().DeliverTap(engine->camera().WorldToScreen(grid().GetWorldCellPosition({x, y})));
  }

  int Plays(const std::string& clip) const {
    int n = 0;
    for (auto& p : engine->audio().played()) n += p.path == clip;
    return n;
  }

  GameOver& gameOver() { return *GameOver::Singleton; }
  OutOfMoves& outOfMoves() { return *OutOfMoves::Singleton; }

  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::shared_ptr<RecordingAnalytics> analytics;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> errors;
  bool allowErrors = false;
};

class BoardFixture : public ::testing::Test, public BoardWorld {};

}  // namespace brisolia::testing
