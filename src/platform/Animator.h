#pragma once
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/SpriteRenderer.h"

namespace brisolia {

/// Plays named clips on its object, one at a time.
class Animator : public Component {
 public:
  std::map<std::string, AnimationClip> clips;
  /// Plays a clip from its start.
  void Play(const std::string& name);
  bool playing() const { return !current_.empty(); }
  const std::string& current() const { return current_; }

 protected:
  void Update(float dt) override;

 private:
  std::string current_;
  float elapsed_ = 0;
};

}  // namespace brisolia
