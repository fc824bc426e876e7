#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;
class Label;

/// Tells the player, once each, that progress cannot be saved this run or that a change could not
/// be saved (and was undone): a short strip that goes by itself.
class SaveNotice : public Component {
 public:
  static constexpr const char* kNotSaved = "Progress will not be saved";
  static constexpr const char* kWriteFailed = "Could not save: change undone";
  static constexpr float kShowSeconds = 5.f;

  Ref<GameObject> strip;  ///< shown while the notice is up
  Ref<Label> text;

  /// Quiet until the strip is due to go, unless there is something new to tell.
  double QuietUntil(double now) const override;

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  void Show(const std::string& message);
  bool toldNotSaved_ = false, toldWriteFailed_ = false;
  int failuresSeen_ = 0;
  double hideAt_ = -1;
};

}  // namespace brisolia
