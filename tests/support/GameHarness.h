#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "backends/fake/FakeHttpClient.h"
#include "backends/fake/RecordingAnalytics.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/MemoryNotificationService.h"
#include "platform/MemoryPreferenceStore.h"
#include "scene/Scenes.h"

namespace brisolia::testing {

/// Boots the real main scene headless: memory preferences, recording analytics, fake
/// notifications and HTTP, a fixed seed, the virtual clock. Logged errors fail the test
/// unless `allowErrors` is set.
class GameHarness {
 public:
  struct Options {
    unsigned seed = 1;
    std::string scene = "Main";
    std::shared_ptr<MemoryPreferenceStore> preferences;  ///< null: a fresh one
    std::shared_ptr<PreferenceStore> store;              ///< set: used instead, and prefs() is not available
    std::shared_ptr<HttpClient> http;                    ///< null: a fake with nothing scripted
    std::shared_ptr<AdService> ads;                      ///< null: the offline service
    bool allowErrors = false;
  };
  GameHarness() : GameHarness(Options{}) {}
  explicit GameHarness(Options options);
  ~GameHarness();

  Engine& engine() { return *engine_; }
  MemoryPreferenceStore& prefs() { return *prefs_; }
  PreferenceStore& store() { return engine_->preferences(); }
  RecordingAnalytics& analytics() { return *analytics_; }
  MemoryNotificationService& notifications() { return *notifications_; }
  FakeHttpClient* fakeHttp() { return fakeHttp_.get(); }

  void Advance(double seconds) { engine_->Advance(seconds); }
  void Tap(float x, float y);
  /// Taps the centre of a board cell; false when there is no such cell.
  bool TapCell(int x, int y);
  /// Clicks the one active, interactable button named `name` (or ending in /name); false if none or several.
  bool Click(const std::string& name);
  /// The scene's state as the script interface reports it.
  nlohmann::json State();
  int errors() const { return errors_; }

 private:
  std::shared_ptr<MemoryPreferenceStore> prefs_;
  std::shared_ptr<RecordingAnalytics> analytics_;
  std::shared_ptr<MemoryNotificationService> notifications_;
  std::shared_ptr<FakeHttpClient> fakeHttp_;
  std::unique_ptr<Engine> engine_;
  int errors_ = 0;
  bool allowErrors_ = false;
};

}  // namespace brisolia::testing
