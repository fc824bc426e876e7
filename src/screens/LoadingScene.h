#pragma once
#include <array>
#include <string_view>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Label;

/// The first scene: a random tip, then the main scene half a second later.
class LoadingScene : public Component {
 public:
  static constexpr std::array<std::string_view, 8> tips = {
      "Welcome to the brisolia!",
      "What is the tastiest candy?",
      "Don't forget to come every hour",
      "Did you fail to complete the level? Try again",
      "Choose your candy wisely",
      "Think several moves ahead",
      "Play and enjoy!",
      "The brisolia waiting for you",
  };
  Ref<Label> subtext;

 protected:
  void Start() override;
};

}  // namespace brisolia
