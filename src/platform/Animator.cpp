#include "platform/Animator.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace brisolia {

namespace {
// A clip's time after `elapsed` seconds of it, as every step works it out.
float TimeOf(const AnimationClip& clip, float elapsed) {
  return clip.duration > 0 ? std::min(1.f, elapsed / clip.duration) : 1.f;
}
// Longer clips are stepped every frame (the sum of many steps drifts from their product).
constexpr double kMaxSleep = 1000;
}  // namespace

void Animator::Play(std::string_view name) {
  auto it = clips ? clips->find(name) : ClipSet::const_iterator{};
  if (!clips || it == clips->end()) {
    Log::Warn("animator: no clip '", name, "' on ", gameObject().Path());
    return;
  }
  if (playingSet_ != clips) playingSet_ = clips;
  currentName_ = &it->first;
  currentClip_ = &it->second;
  elapsed_ = 0;
  unshown_ = -1;
  sleeping_ = false;
  if (!it->second.posesOnly || !Sleep()) SetIdle(false);
  if (it->second.apply) it->second.apply(gameObject(), 0);
}

bool Animator::Sleep() {
  // Between its start and its end a poses-only clip only counts the frames' time: with frames as
  // long as this one the engine leaves it out of the frame loops until a frame ahead of the
  // earliest its end can come (or the first frame of another length). Woken, it adds up the steps
  // it slept through and goes on as ever, so its end comes where it always did.
  Engine& e = engine();
  const float dt = e.deltaTime();
  if (!(dt > 0) || !(currentClip_->duration > 0) || !isActiveAndEnabled()) return false;
  // The steps' sum after n frames is n * dt to well within a frame for a clip this short.
  const double steps = std::floor(static_cast<double>(currentClip_->duration) / dt) - 1;
  if (!(steps >= 2 && steps <= kMaxSleep)) return false;
  const auto from = e.SleepFor(*this, static_cast<unsigned long long>(steps));
  if (!from) return false;
  sleeping_ = true;
  sleptFrom_ = shownAt_ = *from;
  sleepStep_ = dt;
  return true;
}

void Animator::CatchUp(unsigned long long upTo) {
  for (; sleptFrom_ < upTo; ++sleptFrom_) elapsed_ += sleepStep_;
}

void Animator::OnDisable() {
  // It would stop being stepped here: the frames so far are counted, and the list steps it again
  // once it runs.
  if (!sleeping_) return;
  CatchUp(engine().UpdatedThrough(*this));
  sleeping_ = false;
  // A step since the last picture leaves its pose to the next one, as it would have.
  if (sleptFrom_ != shownAt_) {
    unshown_ = TimeOf(*currentClip_, elapsed_);
    DrawSoon();
  }
  SetIdle(false);
}

const std::string& Animator::current() const {
  static const std::string none;
  return currentName_ ? *currentName_ : none;
}

double Animator::QuietUntil(double now) const { return !currentClip_ ? std::numeric_limits<double>::infinity() : now; }

void Animator::Update(float dt) {
  if (!currentClip_) {
    SetIdle(true);  // woken with nothing to play
    return;
  }
  if (sleeping_) {
    // Back from the engine: the frames it slept through first, as they would have been stepped.
    CatchUp(engine().frameCount() - 1);
    sleeping_ = false;
  }
  const auto& clip = *currentClip_;
  elapsed_ += dt;
  float t = TimeOf(clip, elapsed_);
  if (clip.posesOnly && t < 1.f) {
    // A time not applied yet means a picture is asked for already (BeforeDraw takes it).
    if (unshown_ < 0) DrawSoon();
    unshown_ = t;
    return;
  }
  unshown_ = -1;
  if (clip.apply) clip.apply(gameObject(), t);
  if (t >= 1.f) {
    currentName_ = nullptr;
    currentClip_ = nullptr;
    SetIdle(true);
  }
}

bool Animator::ResetForReuse() {
  clips.reset();
  playingSet_.reset();
  currentClip_ = nullptr;
  currentName_ = nullptr;
  elapsed_ = 0;
  unshown_ = -1;
  sleeping_ = false;
  SetIdle(true);
  return true;
}

void Animator::BeforeDraw() {
  if (sleeping_ && currentClip_) {
    // Asked by the engine while it sleeps. Posed when a frame's step went by since the last pose,
    // as a stepped one would be.
    CatchUp(engine().UpdatedThrough(*this));
    if (sleptFrom_ == shownAt_) return;
    shownAt_ = sleptFrom_;
    if (currentClip_->apply) currentClip_->apply(gameObject(), TimeOf(*currentClip_, elapsed_));
    return;
  }
  if (unshown_ < 0 || !currentClip_) return;
  const float t = std::exchange(unshown_, -1.f);
  if (currentClip_->apply) currentClip_->apply(gameObject(), t);
}

}  // namespace brisolia
