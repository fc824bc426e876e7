#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"

namespace brisolia {

class AudioSource;
class GameObject;
class Image;
class Label;
class Modal;
class RectTransform;

/// The level end window: pays a win with gold and stars, shows health after a loss,
/// and leads on to the next level, the same level again or the menu.
class GameOver : public Component {
 public:
  static Ref<GameOver> Singleton;
  static constexpr float kWinHeight = 1000;
  static constexpr float kFailHeight = 784;

  Ref<Modal> modal;
  Ref<Label> title;
  Ref<GameObject> starsContainer;
  Ref<GameObject> continueButton;
  Ref<GameObject> goldContainer;
  Ref<GameObject> healthContainer;
  Ref<RectTransform> modalWindow;
  std::array<Ref<Image>, 3> stars;
  std::string star = "Sprites/UI/star";
  std::string starEmpty = "Sprites/UI/star_empty";
  Ref<Label> goldText;
  Ref<Label> healthText;
  std::shared_ptr<AudioClip> failSound;
  std::shared_ptr<AudioClip> winSound;
  Ref<AudioSource> audioSource;
  bool closing = false;
  bool isWin = false;
  int gold = 0;

  Sequence Win();
  Sequence Fail();
  Sequence Restart();
  void Continue();
  void OpenMenu();
  void SetHeight(float height);
  void ShowModal(const std::shared_ptr<AudioClip>& clip);
  void SetStar(int index, bool earned);
  void ApplyGold();
  /// Advances the level and pays the win's gold, once per win.
  void PayOut();

  int winCalls = 0;   ///< how often a win was reported
  int failCalls = 0;  ///< how often a loss was reported

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool payoutDue_ = false;
  float wonRevenue_ = 0;
};

}  // namespace brisolia
