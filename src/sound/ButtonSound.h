#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class AudioSource;

/// Makes its button click. The first one to start owns the one sound player all of them use.
class ButtonSound : public Component {
 public:
  static Ref<ButtonSound> Singleton;
  Ref<AudioSource> source;

  void Play();

 protected:
  void Start() override;
};

}  // namespace brisolia
