#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Switch;

/// The settings window: connects the music switch to the music player.
class Settings : public Component {
 public:
  Ref<Switch> music;
  Ref<Switch> sounds;  ///< its preference alone carries the choice

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnMusicToggle(bool value);
  int listener_ = 0;
};

}  // namespace brisolia
