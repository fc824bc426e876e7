#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Settings.h"
#include "scene/Scenes.h"

namespace brisolia {

class Engine;
class NotificationService;
class PreferenceStore;

struct WindowOptions {
  AppSettings settings;
  SceneSettings sceneSettings;
  std::string assetsDir, dataDir;
  std::shared_ptr<PreferenceStore> preferences;
  std::shared_ptr<NotificationService> notifications;  ///< null: kept in memory
  unsigned seed = 0;
  double quitAfter = -1;
  std::string screenshot;
  double screenshotAfter = 3;
  std::function<void(Engine&)> everySecond;  ///< looks for work handed over from outside
};

/// The game in a window on the real clock. Returns the exit code.
int RunWindow(const WindowOptions& options);

}  // namespace brisolia
