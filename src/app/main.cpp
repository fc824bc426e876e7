// Brisolia: the command line, settings, folders, logging, and the choice of backend.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/DesktopNotifier.h"
#include "app/Paths.h"
#include "app/ScriptRunner.h"
#include "app/Settings.h"
#include "app/SingleInstance.h"
#include "app/WindowLoop.h"
#include "backends/local/BeastHttpClient.h"
#include "backends/local/FileNotificationService.h"
#include "backends/local/HouseAdService.h"
#include "backends/local/JsonlAnalytics.h"
#include "backends/local/SqlitePreferenceStore.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "scene/Scenes.h"
#include "scene/StateReport.h"

using namespace brisolia;

namespace {

/// Longest wait the command line takes: a week of game time.
constexpr double kMaxSeconds = 7 * 86400.0;

int Fail(const std::string& message, int code = 2) {
  std::cerr << "brisolia: " << message << std::endl;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures are megabytes each. In mappings of their own a dropped one goes back to the system at
  // once; glibc would otherwise raise this threshold after the first is freed and keep them in the
  // heap, whose holes stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  CLI::App cli{"Brisolia: a candy blast puzzle game"};
  cli.set_version_flag("--version", std::string("brisolia ") + BRISOLIA_VERSION);
  std::string dataDir, script, timeServer, renderer, screenshot, logLevel;
  std::string assetsDir = Paths::DefaultAssets(BRISOLIA_INSTALLED_ASSETS, BRISOLIA_DEFAULT_ASSETS);
  bool headless = false, deliverNotifications = false;
  int notificationId = -1;
  int width = 0, height = 0, audioBuffer = 0;
  double quitAfter = -1, screenshotAfter = 3;
  unsigned seed = 0;
  auto* dataDirOption =
      cli.add_option("--data-dir", dataDir, "Folder for preferences, logs and analytics (default: XDG folders)");
  cli.add_option("--assets", assetsDir, "Folder of the game's assets")->check(CLI::ExistingDirectory);
  cli.add_flag("--headless", headless, "Run without a window on a virtual clock (tests, bots)");
  cli.add_option("--script", script, "With --headless: read commands from FILE ('-' for standard input)");
  cli.add_option("--width", width, "Window width in pixels")->check(CLI::Range(200, 8192));
  cli.add_option("--height", height, "Window height in pixels")->check(CLI::Range(200, 8192));
  cli.add_option("--time-server", timeServer, "Address of the time server (http://host:port/)");
  cli.add_option("--renderer", renderer, "software, accelerated, opengl or opengles2")
      ->check(CLI::IsMember({"software", "accelerated", "opengl", "opengles2"}));
  cli.add_option("--audio-buffer", audioBuffer, "Sample frames fed to the sound output at a time (a power of two)")
      ->check(CLI::IsMember({256, 512, 1024, 2048, 4096, 8192}));
  cli.add_option("--seed", seed, "Seed of the shared random generator");
  // NaN slips through a range check (every comparison is false): test for being inside instead.
  const auto seconds = CLI::Validator(
      [](std::string& text) {
        double v = 0;
        try {
          v = std::stod(text);
        } catch (const std::exception&) {
          return std::string("must be a number");
        }
        return v >= 0 && v <= kMaxSeconds ? std::string() : "must be from 0 to " + std::to_string(int(kMaxSeconds));
      },
      "SECONDS");
  cli.add_option("--quit-after", quitAfter, "Quit after this many seconds of game time")->check(seconds);
  cli.add_option("--screenshot", screenshot, "Window mode: save a PNG of the window after --screenshot-after seconds");
  cli.add_option("--screenshot-after", screenshotAfter, "Seconds before the screenshot (default 3)")->check(seconds);
  cli.add_flag("--deliver-notifications", deliverNotifications,
               "Show the notifications that are due (through notify-send), mark them delivered and exit");
  cli.add_option("--notification", notificationId, "Start as if opened from the notification with this id")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--log-level", logLevel, "debug, info, warn or error (default: info; warn with --script)")
      ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(std::string(e.what()) + " (see --help)");
  }
  if (!script.empty() && !headless) return Fail("--script needs --headless");
  // An empty folder name would quietly mean the default folder, someone else's data.
  if (dataDirOption->count() > 0 && dataDir.empty()) return Fail("--data-dir needs a folder name");
  if (script != "-" && !script.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(script, ec)) return Fail("--script " + script + " is a folder, not a file", 1);
  }

  Paths paths = Paths::Resolve(dataDir);
  std::string error;
  if (!paths.Create(error)) return Fail(error, 1);
  // One game per data folder, checked before anything there is touched (the log is rewritten at start).
  SingleInstance instance(paths.dataDir);
  if (!deliverNotifications) {
    if (!instance.Acquire()) {
      if (notificationId < 0) return Fail("the game is already running with the data folder " + paths.dataDir, 1);
      if (!instance.HandOver(notificationId))
        return Fail("the game is already running with the data folder " + paths.dataDir + ", and notification " +
                        std::to_string(notificationId) + " could not be handed to it",
                    1);
      std::cout << "brisolia: the game is already running; notification " << notificationId << " was handed to it"
                << std::endl;
      return 0;
    }
    // Handed over while no game was running: the latest one opened this start.
    auto waiting = instance.TakeHandedOver();
    if (notificationId < 0 && !waiting.empty()) notificationId = waiting.back();
  }
  // Script answers own standard output; the log goes to the file (and stderr). The deliverer runs
  // beside a game that may own the file, so its lines go to stderr (the journal) only.
  LogLevel level = script.empty() ? LogLevel::Info : LogLevel::Warn;
  if (logLevel == "debug") level = LogLevel::Debug;
  else if (logLevel == "info") level = LogLevel::Info;
  else if (logLevel == "warn") level = LogLevel::Warn;
  else if (logLevel == "error") level = LogLevel::Error;
  Log::Configure(deliverNotifications ? std::string() : paths.dataDir + "/brisolia.log", true, level);

  const std::string notificationsFile = paths.dataDir + "/notifications.json";
  if (deliverNotifications) {
    FileNotificationService service(notificationsFile);
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const DesktopNotifier desktop(ec ? std::string(argv[0]) : self.string());
    const int due = service.DeliverDue([&desktop](int id, const std::string& title, const std::string& text) {
      return desktop.Show(id, title, text);
    });
    Log::Info("notifications: ", due, " due, shown and marked delivered");
    return 0;
  }
  auto notifications = std::make_shared<FileNotificationService>(
      notificationsFile, notificationId >= 0 ? std::optional<int>(notificationId) : std::nullopt);

  AppSettings settings;
  std::string settingsFile = paths.configDir + "/settings.toml";
  if (!AppSettings::LoadFile(settingsFile, settings, error)) return Fail("settings: " + error);
  if (width) settings.windowWidth = width;
  if (height) settings.windowHeight = height;
  if (width || height) settings.windowSizeSet = true;
  if (!timeServer.empty()) settings.timeServer = timeServer;
  if (!renderer.empty()) settings.renderer = renderer;
  if (audioBuffer) settings.audioBuffer = audioBuffer;

  SceneSettings sceneSettings{settings.timeServer, settings.adUnitRewarded, settings.adUnitInterstitial,
                              settings.adUnitBanner};
  auto preferences = std::make_shared<SqlitePreferenceStore>(paths.dataDir + "/preferences.db");
  Log::Info("brisolia ", BRISOLIA_VERSION, ": data in ", paths.dataDir, ", assets in ", assetsDir);

  if (!headless) {
    WindowOptions options;
    options.settings = settings;
    options.sceneSettings = sceneSettings;
    options.assetsDir = assetsDir;
    options.dataDir = paths.dataDir;
    options.preferences = preferences;
    options.notifications = notifications;
    options.seed = seed;
    options.quitAfter = quitAfter;
    options.screenshot = screenshot;
    options.screenshotAfter = screenshotAfter;
    options.everySecond = [&instance, notifications](Engine& engine) {
      for (int id : instance.TakeHandedOver()) {
        Log::Info("notifications: notification ", id, " handed over by a later start");
        notifications->SetLaunch(id);
        DeliverLaunch(engine);
      }
    };
    return RunWindow(options);
  }

  EngineConfig config;
  config.assetsDir = assetsDir;
  config.preferences = preferences;
  config.notifications = notifications;
  config.randomSeed = seed;
  // Headless lays the screens out for the window size asked for, so a run can plan a window's clicks.
  config.windowSize = {static_cast<float>(settings.windowWidth), static_cast<float>(settings.windowHeight)};
  config.analytics = std::make_shared<JsonlAnalytics>(paths.dataDir + "/analytics.jsonl");
  config.ads = std::make_shared<HouseAdService>(
      HouseAdOptions{settings.adFillRate, settings.adLoadLatency, settings.rewardedSeconds, seed, HouseAdArtwork()});
  // The HTTP worker posts from its own thread, also while the engine is being torn down:
  // it holds the queue, which the engine closes first when it goes.
  auto queue = std::make_shared<MainThreadQueue>();
  config.mainQueue = queue;
  auto http = std::make_shared<BeastHttpClient>([queue](std::function<void()> fn) { queue->Post(std::move(fn)); });
  config.http = http;
  auto enginePtr = std::make_unique<Engine>(config);
  Engine& engine = *enginePtr;
  RegisterScenes(engine, sceneSettings);
  engine.LoadScene("Loading");
  if (script.empty()) {
    engine.Advance(quitAfter > 0 ? quitAfter : 1.0);
    return 0;
  }
  ScriptRunner runner(engine, {[&engine] { return ReportState(engine); },
                               [&engine](int x, int y) { return CellToPixel(engine, x, y); }});
  if (script == "-") {
    runner.Run(std::cin, std::cout);
  } else {
    std::ifstream in(script);
    if (!in) return Fail("cannot read script " + script, 1);
    runner.Run(in, std::cout);
    if (in.bad()) return Fail("reading script " + script + " failed", 1);
  }
  enginePtr.reset();
  return 0;
}
