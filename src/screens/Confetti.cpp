#include "screens/Confetti.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ObjectPool.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

Ref<Confetti> Confetti::Singleton;

namespace {
constexpr float kGravity = -1400;  // canvas units per second squared
constexpr float kDrag = 1.6f;      // paper slows fast
constexpr float kFadeTime = 0.5f;
// The candy palette.
const Color kColours[] = {Color::Rgb(0xff5fa2), Color::Rgb(0xffd23f), Color::Rgb(0x4fc3f7),
                          Color::Rgb(0x7ed957), Color::Rgb(0xb07cff), Color::Rgb(0xff9f43)};
}  // namespace

void Confetti::Awake() { Singleton = this; }

Template Confetti::BitTemplate() {
  auto build = [](GameObject* parent) -> GameObject& {
    auto& o = Engine::Current().CreateObject("confetti", parent);
    o.AddComponent<RectTransform>();
    o.AddComponent<Image>().raycastTarget = false;
    return o;
  };
  // Its components are the two above, in that order (the pool keeps only such).
  return ObjectPool::Pooled(build,
                            [](GameObject& o) { static_cast<Image&>(*o.components()[1]).raycastTarget = false; });
}

void Confetti::PutAway() {
  if (leaving_.empty()) return;
  engine().DestroyAll(leaving_);
  leaving_.clear();
}

void Confetti::Clear() {
  for (auto& p : pieces_)
    if (auto* image = p.image.get()) leaving_.push_back(&image->gameObject());
  PutAway();
  pieces_.clear();
  steps_.clear();
  byAge_.clear();
  unfired_ = over_ = 0;
  SetIdle(true);
}

void Confetti::Burst() {
  auto* area = layer.get();
  if (!area) return;
  Clear();
  UiPlacement placed;
  if (!engine().ui().Place(*area, placed)) return;
  const Vec2 size{placed.rect.w, placed.rect.h};
  std::uniform_real_distribution<float> u(0, 1);
  pieces_.reserve(kPieces);
  for (int i = 0; i < kPieces; ++i) {
    // Two cannons at the lower corners, aimed up and inwards.
    const bool left = i % 2 == 0;
    const float angle = (left ? 66.f : 114.f) + (u(random_) - 0.5f) * 30.f;
    const float speed = 2600 + u(random_) * 1500;
    const float rad = angle * 3.14159265f / 180;
    auto& o = engine().Instantiate(bits, area);
    auto& rect = *o.GetComponent<RectTransform>();
    const Vec2 start{left ? -20.f : size.x + 20, size.y * 0.18f};
    rect.Anchor({0, 0}, start, {22 + u(random_) * 14, 34 + u(random_) * 18});
    auto& image = *o.GetComponent<Image>();
    image.color = kColours[i % 6];
    pieces_.push_back({&image,
                       &rect,
                       start,
                       {std::cos(rad) * speed, std::sin(rad) * speed},
                       u(random_) * 360,
                       (u(random_) - 0.5f) * 900,
                       5 + u(random_) * 7,
                       u(random_) * 6.28f});
    ages_[pieces_.size() - 1] = pieces_.back().flownAge = -u(random_) * 0.25f;
  }
  static_assert(kPieces <= 256);
  for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) byAge_.push_back(static_cast<uint8_t>(i));
  std::stable_sort(byAge_.begin(), byAge_.end(), [&](uint8_t a, uint8_t b) { return ages_[a] < ages_[b]; });
  while (unfired_ < byAge_.size() && ages_[byAge_[unfired_]] < 0) ++unfired_;
  SetIdle(false);
}

double Confetti::QuietUntil(double now) const {
  return pieces_.empty() ? std::numeric_limits<double>::infinity() : now;
}

void Confetti::Update(float dt) {
  if (pieces_.empty()) return;
  // Ages and ends here, every frame; the flight itself waits for a picture (BeforeDraw). A bit
  // whose picture is gone is never looked at again, so every bit ages and their order holds
  // (adding the same step never swaps two floats): only the ends of it are looked at.
  for (float& age : ages_) age += dt;  // the slots past the pieces too: it is one loop of vector steps
  while (unfired_ > 0 && !(ages_[byAge_[unfired_ - 1]] < 0)) --unfired_;
  for (size_t i = 0; i < unfired_; ++i)
    if (auto* image = pieces_[byAge_[i]].image.get()) image->color.a = 0;
  const size_t firstOver = byAge_.size() - over_;
  while (over_ < byAge_.size() - unfired_ && ages_[byAge_[byAge_.size() - over_ - 1]] > kLife) ++over_;
  if (byAge_.size() - over_ < firstOver) {
    // Put away in the order of the bits, as a pass over them would.
    std::sort(byAge_.begin() + static_cast<std::ptrdiff_t>(byAge_.size() - over_),
              byAge_.begin() + static_cast<std::ptrdiff_t>(firstOver));
    for (size_t i = byAge_.size() - over_; i < firstOver; ++i) {
      Piece& p = pieces_[byAge_[i]];
      if (auto* image = p.image.get()) leaving_.push_back(&image->gameObject());
      p.image = nullptr;
    }
    PutAway();
  }
  bool any = false;
  for (size_t i = 0; i < byAge_.size() - over_ && !any; ++i) any = pieces_[byAge_[i]].image.get() != nullptr;
  if (!any) {
    pieces_.clear();
    steps_.clear();
    byAge_.clear();
    unfired_ = over_ = 0;
    SetIdle(true);  // until the next shower
    return;
  }
  steps_.push_back(dt);
  DrawSoon();
}

void Confetti::BeforeDraw() {
  // The frames since the last picture, one by one, as they came: the same flight as moving
  // every frame.
  for (float dt : steps_)
    for (auto& p : pieces_) {
      auto* image = p.image.get();
      p.flownAge += dt;
      if (!image || p.flownAge < 0 || p.flownAge > kLife) continue;
      const float age = p.flownAge;
      const float drag = std::exp(-kDrag * dt);
      p.velocity = {p.velocity.x * drag, p.velocity.y * drag + kGravity * dt};
      // Falling paper does not fall fast.
      if (p.velocity.y < -380) p.velocity.y = -380;
      p.position = {p.position.x + p.velocity.x * dt + std::sin(p.phase + age * 4) * 60 * dt,
                    p.position.y + p.velocity.y * dt};
      p.spin += p.turn * dt;
      if (auto* rect = p.rect.get()) rect->anchoredPosition = p.position;
      image->rotation = p.spin;
      // Turning over: the bit narrows and widens.
      image->gameObject().localScale.x = 0.25f + 0.75f * std::abs(std::cos(p.phase + age * p.flutter));
      image->color.a = std::min(1.f, (kLife - age) / kFadeTime);
    }
  steps_.clear();
}

}  // namespace brisolia
