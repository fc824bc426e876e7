/*
 * Tracks the loading of one house ad and reports each result after a delay. Start moves the status
 * to Loading, and the delayed callback turns it into Loaded or Failed before telling the ad.
 * ReadyToShow only checks the status; moving on to Showing, Used or Destroyed is left to the code
 * that owns this object.
 */
#include "backends/local/HouseAdLoad.h"

#include <algorithm>

#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace brisolia {

bool HouseAdLoad::Start(const std::string& what, std::weak_ptr<void> alive, std::function<void(bool)> finish) {
  if (status == Status::Loading || status == Status::Loaded || status == Status::Showing ||
      status == Status::Destroyed) {
    Log::Info("house ads: ", what, " load ignored (already loading, loaded, shown or destroyed)");
    return false;
  }
  if (!Engine::HasCurrent()) {
    Log::Warn("house ads: ", what, " load without a running engine");
    return false;
  }
  status = Status::Loading;
  // Drawn now and not at completion, so outcomes follow the order of the Start calls.
  const bool filled = config_->DrawFill();
  const unsigned generation = ++generation_;
  // The latency runs on the game clock so that tests drive it with Advance.
  Invoke(std::max(0.0, config_->options().loadLatency), [this, alive, generation, filled, finish = std::move(finish)] {
    auto keep = alive.lock();  // the ad may drop its last owner inside `finish`
    // `keep` is tested first because `this` may have gone with the ad. Cancel raises generation_,
    // so a completion carrying the older number ends here without touching the status.
    if (!keep || generation != generation_) return;
    status = filled ? Status::Loaded : Status::Failed;
    finish(filled);
  });
  return true;
}

bool HouseAdLoad::ReadyToShow(const std::string& what, std::weak_ptr<void> alive, std::function<void()> failed) {
  if (status == Status::Loaded && Engine::HasCurrent()) {
    Log::Debug("house ads: ", what, " shows");
    return true;
  }
  Log::Info("house ads: ", what, " shown while not loaded");
  if (!Engine::HasCurrent()) return false;
  Engine::Current().Post([alive, failed = std::move(failed)] {
    if (auto keep = alive.lock()) failed();
  });
  return false;
}

}  // namespace brisolia
