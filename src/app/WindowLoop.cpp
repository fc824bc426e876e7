#include "app/WindowLoop.h"

#include <malloc.h>
#include <sys/resource.h>
#include <chrono>
#include <csignal>
#include <iostream>
#include "app/FramePacer.h"
#include "app/FrameStep.h"
#include "app/WindowPlacement.h"
#include "platform/AppEvents.h"
#include "platform/AudioDevice.h"
#include "platform/PreferenceStore.h"

#include "app/Paths.h"
#include "backends/local/BeastHttpClient.h"
#include "backends/local/HouseAdService.h"
#include "backends/local/JsonlAnalytics.h"
#include "backends/sdl/SdlBackend.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/TouchInput.h"

namespace brisolia {

namespace {
volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }
}  // namespace

int RunWindow(const WindowOptions& o) {
  const auto launched = std::chrono::steady_clock::now();
  SdlBackend::Options options;
  options.width = o.settings.windowWidth;
  options.height = o.settings.windowHeight;
  options.renderer = o.settings.renderer;
  options.vsync = o.settings.vsync;
  options.assetsDir = o.assetsDir;
  options.audio = o.settings.audio;
  options.audioBufferFrames = o.settings.audioBuffer;
  options.pictureCacheDir = Paths::PictureCacheDir();
  options.musicCacheDir = Paths::MusicCacheDir();
  if (o.preferences) WindowPlacement::Restore(*o.preferences, o.settings.windowSizeSet, options);
  std::string error;
  std::shared_ptr<SdlBackend> backend = SdlBackend::Create(options, &error);
  if (!backend) {
    std::cerr << "brisolia: " << error << std::endl;
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  EngineConfig config;
  config.backend = backend;
  config.preferences = o.preferences;
  config.notifications = o.notifications;
  config.assetsDir = o.assetsDir;
  config.randomSeed = o.seed;
  config.analytics = std::make_shared<JsonlAnalytics>(o.dataDir + "/analytics.jsonl");
  config.ads = std::make_shared<HouseAdService>(HouseAdOptions{o.settings.adFillRate, o.settings.adLoadLatency,
                                                               o.settings.rewardedSeconds, o.seed, HouseAdArtwork()});
  // The HTTP worker posts from its own thread, also while the engine is being torn down:
  // it holds the queue, which the engine closes first when it goes. A post wakes the loop, so a
  // reply is taken up at once however long the loop meant to sleep (the worker is joined before
  // the backend goes).
  auto queue = std::make_shared<MainThreadQueue>([window = backend.get()] { window->Wake(); });
  config.mainQueue = queue;
  auto http = std::make_shared<BeastHttpClient>([queue](std::function<void()> fn) { queue->Post(std::move(fn)); });
  config.http = http;
  Engine engine(config);
  RegisterScenes(engine, o.sceneSettings);
  engine.LoadScene("Loading");

  using Clock = std::chrono::steady_clock;
  const double frameSeconds = 1.0 / std::max(10, o.settings.frameRate);
  auto last = Clock::now();
  FramePacer pacer(frameSeconds, last);
  pacer.SetLooking(static_cast<bool>(o.everySecond));
  DrawList shown, building;
  Vec2 drawnSize = engine.screenSize();
  bool anyShown = false, screenshotDone = o.screenshot.empty();
  long framesDrawn = 0;
  auto redrawUntil = last;  // after a resize, every frame is drawn for a moment
  std::vector<InputEvent> events;
  auto& app = engine.Context<AppEvents>();
  // Minimised or hidden, the game stands still, as a phone game does when the player leaves it;
  // the sound stops while the window is hidden or another window has the focus.
  bool hidden = false, unfocused = false, redraw = false;
  const auto quiet = [&] {
    if (auto audio = backend->Audio()) audio->SetPaused(hidden || unfocused);
  };
  for (;;) {
    auto now = Clock::now();
    // SDL waits whole milliseconds and may end a wait up to one early: the wait is rounded up, and a
    // frame less than a millisecond ahead is taken now rather than slept or spun to (the pacer wakes
    // a quiet loop that much past what is due).
    const int waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(pacer.wakeBy() - now).count());
    events.clear();
    backend->PollEvents(events, hidden ? 1000 : std::max(0, waitMs));
    bool quit = interrupted != 0;
    bool pointer = false;
    for (auto& e : events) {
      switch (e.kind) {
        case InputEvent::Quit: quit = true; break;
        case InputEvent::Tap:
        case InputEvent::Press:
        case InputEvent::Release: pointer = true; break;  // handed in once the clock has caught up
        case InputEvent::Resize:
          // The renderer may take the new size a little after the event: a picture drawn meanwhile
          // has the old size, and an unchanged scene would never draw it again.
          redrawUntil = Clock::now() + std::chrono::milliseconds(500);
          break;
        case InputEvent::Key: app.Deliver(AppEvent::Back); break;
        case InputEvent::FocusLost:
          app.Deliver(AppEvent::FocusLost);
          unfocused = true;
          quiet();
          break;
        case InputEvent::FocusGained:
          unfocused = false;
          quiet();
          break;
        case InputEvent::Hidden:
          app.Deliver(AppEvent::FocusLost);
          hidden = true;
          quiet();
          break;
        case InputEvent::Shown:
          hidden = false;
          quiet();
          redraw = true;  // what the window showed may be gone
          break;
      }
    }
    if (quit || app.quitRequested()) break;
    const auto deliver = [&] {
      if (!pointer) return;
      pointer = false;
      Log::Debug("loop: pointer input handed in at game time ", engine.time(), ", laid out for ", engine.screenSize().x,
                 "x", engine.screenSize().y);
      for (auto& e : events) {
        if (e.kind == InputEvent::Tap) engine.input().DeliverTap(e.position);
        else if (e.kind == InputEvent::Press) engine.input().Press(e.position);
        else if (e.kind == InputEvent::Release) engine.input().CancelPress();
      }
    };
    if (hidden) {
      deliver();
      last = Clock::now();  // no catching up on the time away
      pacer.Restart(last);
      continue;
    }
    now = Clock::now();
    if (pacer.LookNow(now)) o.everySecond(engine);
    if (now + std::chrono::milliseconds(1) < pacer.nextFrame() && events.empty() && !queue->pending()) continue;
    // The size is read again each frame: a window resized twice in quick succession may report
    // its last size only after the events for it went by, and the game would stay laid out for
    // the size before.
    if (const Vec2 size = backend->WindowSize(); size.x != engine.screenSize().x || size.y != engine.screenSize().y) {
      Log::Debug("loop: laid out again for ", size.x, "x", size.y);
      engine.SetScreenSize(size);
      redrawUntil = now + std::chrono::milliseconds(500);
    }
    const double dt = StepFrame(engine, std::chrono::duration<double>(now - last).count(), frameSeconds, deliver);
    last = now;
    engine.BuildDrawList(building);
    // Draw only frames that change (or were uncovered). While nothing moves and nothing is due,
    // sleep until the next thing is: a label that changes once a second draws one frame a second.
    const bool changed = !anyShown || redraw || now < redrawUntil || !(building == shown);
    redraw = false;
    pacer.AfterFrame(now, dt, changed, !events.empty(), engine.QuietUntil() - engine.time());
    if (changed) {
      backend->Present(building);
      ++framesDrawn;
      // The first picture at a new size (it may come long after the resize: the art is drawn anew
      // for the size); the end-to-end runs wait for it.
      if (const Vec2 size = engine.screenSize(); size.x != drawnSize.x || size.y != drawnSize.y) {
        if (anyShown) Log::Info("drawn for ", size.x, " x ", size.y);
        drawnSize = size;
      }
      std::swap(shown, building);
      if (!anyShown)
        Log::Info("first frame drawn ", std::chrono::duration<double, std::milli>(Clock::now() - launched).count(),
                  " ms after start");
      anyShown = true;
    }
    // A slow frame holds the game's clock back (a frame's step is capped): the log tells a click the
    // game was slow to answer from one it never took.
    if (Log::Enabled(LogLevel::Debug))
      if (const double ms = std::chrono::duration<double, std::milli>(Clock::now() - now).count(); ms > 100)
        Log::Debug("loop: a frame took ", ms, " ms", changed ? " (drawn)" : "");
    if (!screenshotDone && engine.time() >= o.screenshotAfter) {
      screenshotDone = true;
      if (!backend->SaveScreenshot(o.screenshot)) Log::Error("screenshot: cannot write ", o.screenshot);
      else Log::Info("screenshot saved to ", o.screenshot);
    }
    if (o.quitAfter > 0 && engine.time() >= o.quitAfter) break;
  }
  if (o.preferences) WindowPlacement::Remember(*o.preferences, backend->WindowPlacement());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto heap = mallinfo2();
  Log::Info("frames stepped ", engine.frameCount(), ", drawn ", framesDrawn);
  Log::Info("peak resident memory ", usage.ru_maxrss / 1024.0, " MB, heap in use ", heap.uordblks / 1048576.0,
            " MB, cpu ",
            usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6,
            " s");
  return 0;
}

}  // namespace brisolia
