#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;
class Image;
class RectTransform;

/// A shower of paper bits over everything, for a level won. Its own random numbers: what it
/// draws never shifts the game's.
class Confetti : public Component {
 public:
  static Ref<Confetti> Singleton;
  Confetti() { SetIdle(true); }  // nothing to do between showers
  static constexpr int kPieces = 90;
  static constexpr float kLife = 2.6f;  ///< seconds from burst to the last bit gone

  Ref<GameObject> layer;  ///< a full-screen rectangle on a canvas above the windows
  /// One paper bit (a RectTransform and an Image), pooled: making ninety objects for every win,
  /// and freeing them again, cost more than the shower's whole flight.
  static Template BitTemplate();
  Template bits = BitTemplate();

  void Burst();
  int pieces() const { return static_cast<int>(pieces_.size()); }
  /// Quiet once the last bit is gone.
  double QuietUntil(double now) const override;

 protected:
  void Awake() override;
  void Update(float deltaTime) override;
  void BeforeDraw() override;

 private:
  struct Piece {
    Ref<Image> image;
    Ref<RectTransform> rect;
    Vec2 position, velocity;
    float spin, turn, flutter, phase;
    float flownAge = 0;  // the age its flight has been worked out to
  };
  void Clear();
  void PutAway();  // destroys the bits in leaving_, in their order: their pool keeps them
  std::vector<GameObject*> leaving_;
  std::vector<Piece> pieces_;
  // Each piece's age (by its place in pieces_), side by side and a whole number of vector widths
  // long: a frame's aging of every bit is a few vector adds.
  std::array<float, (kPieces + 7) / 8 * 8> ages_{};
  // All bits age alike, so they keep their order of age: the ones still to fire are the youngest,
  // the ones over the oldest. Pieces by age, and how many at each end are still to fire or over.
  std::vector<uint8_t> byAge_;
  size_t unfired_ = 0, over_ = 0;
  std::vector<float> steps_;  // frame times not flown yet
  std::mt19937 random_{11};
};

}  // namespace brisolia
