/*
 * Runs the engine on in-memory, fake or caller-supplied services and drives it with taps and
 * button clicks. The constructor sets the log observer, gathers the services, builds the engine
 * and then loads the scene; the destructor takes down the engine before the observer.
 */
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backends/fake/RecordingAnalytics.h"
#include "platform/AudioSystem.h"
#include "platform/Log.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "scene/StateReport.h"

namespace brisolia::testing {

GameHarness::GameHarness(Options o) : allowErrors_(o.allowErrors) {
  // Set before the engine exists, so errors logged while it starts are counted too.
  Log::SetObserver([this](LogLevel level, std::string_view message) {
    if (level != LogLevel::Error) return;
    ++errors_;
    if (!allowErrors_) ADD_FAILURE() << "logged error: " << message;
  });
  if (!o.store) prefs_ = o.preferences ? o.preferences : std::make_shared<MemoryPreferenceStore>();
  analytics_ = std::make_shared<RecordingAnalytics>();
  notifications_ = std::make_shared<MemoryNotificationService>();
  EngineConfig config;
  config.assetsDir = BRISOLIA_TEST_ASSETS;
  config.preferences = o.store ? o.store : prefs_;
  config.analytics = analytics_;
  config.notifications = notifications_;
  config.ads = o.ads;
  config.randomSeed = o.seed;
  if (o.http) {
    config.http = o.http;
  } else {
    // engine_ is still null here; the lambda reads it when called, so no reply may be posted
    // before the engine is built.
    fakeHttp_ = std::make_shared<FakeHttpClient>([this](std::function<void()> fn) { engine_->Post(std::move(fn)); });
    config.http = fakeHttp_;
  }
  engine_ = std::make_unique<Engine>(config);
  engine_->audio().RecordPlays(true);  // the tests read what was played
  RegisterScenes(*engine_, SceneSettings{});
  engine_->LoadScene(o.scene);
}

GameHarness::~GameHarness() {
  // The observer goes last: it still counts errors logged during shutdown, and it holds this.
  engine_.reset();
  Log::SetObserver(nullptr);
}

void GameHarness::Tap(float x, float y) { engine_->input().DeliverTap({x, y}); }

bool GameHarness::TapCell(int x, int y) {
  auto p = CellToPixel(*engine_, x, y);
  if (!p) return false;
  engine_->input().DeliverTap(*p);
  return true;
}

bool GameHarness::Click(const std::string& name) {
  Button* found = nullptr;
  int matches = 0;
  for (auto& b : engine_->ui().Buttons()) {
    const auto& p = b.path;
    // The character before the suffix must be a slash: "Play" matches "Menu/Play" but not
    // "Menu/AutoPlay".
    if (p == name || (p.size() > name.size() && p.ends_with(name) && p[p.size() - name.size() - 1] == '/')) {
      found = b.button;
      ++matches;
    }
  }
  if (matches != 1) return false;
  found->Invoke();
  return true;
}

nlohmann::json GameHarness::State() { return ReportState(*engine_); }

}  // namespace brisolia::testing
