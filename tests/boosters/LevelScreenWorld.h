#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/BoardFixture.h"
#include "boosters/BoosterButton.h"
#include "levels/State.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/TouchInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "scene/LevelScreen.h"

namespace brisolia::testing {

inline GameObject& MakeTestCanvas(Engine& engine, const std::string& name, int order) {
  auto& o = engine.CreateObject(name);
  o.AddComponent<Canvas>().sortingOrder = order;
  return o;
}

/// Taps the middle of a UI object as the window sees it.
inline void TapUi(Engine& engine, const GameObject& object) {
  RectF r = engine.ui().PixelRect(object);
  engine.input().DeliverTap({r.x + r.w / 2, r.y + r.h / 2});
}

/// Runs frames until the engine has run one more fixed update.
inline void NextFixedUpdate(Engine& engine) {
  const double before = engine.fixedTime();
  while (engine.fixedTime() == before) engine.Step(1.0 / 60);
}

/// The level screen's interface on its two canvases and the level state, without a board.
class ScreenWorld {
 public:
  ScreenWorld() {
    prefs = std::make_shared<MemoryPreferenceStore>();
    EngineConfig config;
    config.assetsDir = BRISOLIA_TEST_ASSETS;
    config.preferences = prefs;
    engine = std::make_unique<Engine>(config);
    engine->SetScreenSize({540, 960});
    engine->CreateObject("State").AddComponent<State>();
    gui = &MakeTestCanvas(*engine, "CanvasGUI", 5);
    overlayCanvas = &MakeTestCanvas(*engine, "CanvasOverlay", 4);
    screen = BuildLevelScreen(*engine, *gui, *overlayCanvas, true);
  }
  ScreenWorld(const ScreenWorld&) = delete;
  ScreenWorld& operator=(const ScreenWorld&) = delete;

  void Advance(double seconds) { engine->Advance(seconds); }
  State& state() { return *State::Singleton; }

  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::unique_ptr<Engine> engine;
  GameObject* gui = nullptr;
  GameObject* overlayCanvas = nullptr;
  LevelScreen screen;
};

/// The real board with the level screen over it.
class BoosterWorld : public BoardWorld {
 public:
  BoosterWorld() {
    gui = &MakeTestCanvas(*engine, "CanvasGUI", 5);
    overlayCanvas = &MakeTestCanvas(*engine, "CanvasOverlay", 4);
    screen = BuildLevelScreen(*engine, *gui, *overlayCanvas, true);
    grid().boosterText = screen.boosterText;  // the scene binds it the same way
  }

  BoosterButton& button(BoosterType type) { return *screen.boosterButtons[static_cast<int>(type)]; }
  void ClickBooster(BoosterType type) { TapUi(*engine, button(type).gameObject()); }

  GameObject* gui = nullptr;
  GameObject* overlayCanvas = nullptr;
  LevelScreen screen;
};

class BoosterFixture : public ::testing::Test, public BoosterWorld {};

}  // namespace brisolia::testing
