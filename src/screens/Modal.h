#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class FadeGroup;
class GameObject;

/// Opens and closes one window: background and panel fade while the panel scales.
class Modal : public Component {
 public:
  Ref<FadeGroup> bg;
  Ref<FadeGroup> modal;
  Vec3 fromScale{0.9f, 0.9f, 1.0f};
  Vec3 toScale{0.62f, 0.62f, 1.0f};
  float time = 0.28f;

  void Show();
  void Hide();
  /// The panel is on screen (opening, open or closing).
  bool IsOpen() const;

 private:
  void FadeTo(FadeGroup& group, float to, std::function<void()> done = {});
  void ScaleTo(GameObject& panel, Vec3 to);
  void StopTweens();
};

}  // namespace brisolia
