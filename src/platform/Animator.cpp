#include "platform/Animator.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace brisolia {

void Animator::Play(const std::string& name) {
  auto it = clips.find(name);
  if (it == clips.end()) {
    Log::Warn("animator: no clip '", name, "' on ", gameObject().Path());
    return;
  }
  current_ = name;
  elapsed_ = 0;
  if (it->second.apply) it->second.apply(gameObject(), 0);
}

void Animator::Update(float dt) {
  if (current_.empty()) return;
  auto& clip = clips[current_];
  elapsed_ += dt;
  float t = clip.duration > 0 ? std::min(1.f, elapsed_ / clip.duration) : 1.f;
  if (clip.apply) clip.apply(gameObject(), t);
  if (t >= 1.f) current_.clear();
}

}  // namespace brisolia
