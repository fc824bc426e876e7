/*
 * Forwards the music switch's toggles to BackgroundMusic for as long as this component lives.
 */
#include "sound/Settings.h"

#include "sound/BackgroundMusic.h"
#include "sound/Switch.h"

namespace brisolia {

void Settings::Start() {
  if (auto* s = music.get()) {
    Ref<Settings> self(this);
    listener_ = s->onToggle.Add([self](bool value) {
      if (auto* settings = self.get()) settings->OnMusicToggle(value);
    });
  }
}

void Settings::OnDestroy() {
  // Id 0 stands for no listener; clearing it below keeps a second call from removing twice.
  if (auto* s = music.get(); s && listener_) s->onToggle.Remove(listener_);
  listener_ = 0;
}

void Settings::OnMusicToggle(bool value) {
  auto* player = BackgroundMusic::Singleton.get();
  if (!player) return;
  if (value) player->Play();
  else player->Stop();
}

}  // namespace brisolia
