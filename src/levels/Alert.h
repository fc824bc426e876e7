#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace brisolia {

/// Floating texts over the board: praise with streaks after big blasts, the level number.
class Alert : public Component {
 public:
  static Ref<Alert> Singleton;
  Template defaultTemplate;  ///< a Label with a FadeGroup
  Template levelTemplate;

  void Show(int count);
  void ShowLevel();

 protected:
  void Awake() override;

 private:
  void ShowText(const Template& tmpl, const std::string& text, float hold);
  int counter_ = 0;
  double lastTime_ = 0;  // the engine's double clock: float drifts over a long session
  bool praised_ = false;
};

}  // namespace brisolia
