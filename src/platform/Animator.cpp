#include "platform/Animator.h"

#include <limits>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace brisolia {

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
  SetIdle(false);
  if (it->second.apply) it->second.apply(gameObject(), 0);
}

const std::string& Animator::current() const {
  static const std::string none;
  return currentName_ ? *currentName_ : none;
}

double Animator::QuietUntil(double now) const { return !currentClip_ ? std::numeric_limits<double>::infinity() : now; }

void Animator::Update(float dt) {
  if (!currentClip_) return;
  const auto& clip = *currentClip_;
  elapsed_ += dt;
  float t = clip.duration > 0 ? std::min(1.f, elapsed_ / clip.duration) : 1.f;
  if (clip.posesOnly && t < 1.f) {
    unshown_ = t;
    DrawSoon();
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
  SetIdle(true);
  return true;
}

void Animator::BeforeDraw() {
  if (unshown_ < 0 || !currentClip_) return;
  const float t = std::exchange(unshown_, -1.f);
  if (currentClip_->apply) currentClip_->apply(gameObject(), t);
}

}  // namespace brisolia
