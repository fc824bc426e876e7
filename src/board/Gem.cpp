#include "board/Gem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/ClickFx.h"
#include "board/Grid.h"
#include "levels/LevelHeader.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "sound/Switch.h"

namespace brisolia {

namespace {
constexpr float kDestroyVolume = 0.32f;
constexpr float kInvalidVolume = 0.18f;
constexpr int kMaxSecondChance = 50;
constexpr float kWobbleDegrees = 14.f;
constexpr float kLeavingScale = 0.55f;
constexpr float kLeavingTime = 0.5f;
constexpr float kWobbleTime = 0.36f;
constexpr float kPi = 3.14159265f;
}  // namespace

void Gem::Awake() {
  if (auto* grid = Grid::Singleton.get()) {
    grid->gems.emplace_back(this);
    grid->GemsChanged();  // with no cell yet; CreateGem gives it one
  }
  if (!body) body = gameObject().GetComponent<Rigidbody>();
  if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<SpriteRenderer>();
  if (!animator) animator = gameObject().GetComponent<Animator>();
}

bool Gem::ResetForReuse() {
  look.reset();
  spriteRenderer = nullptr;
  body = nullptr;
  animator = nullptr;
  audioSource = nullptr;
  cell = {};
  isTarget = false;
  value = 0;
  destroyAfterFall = false;
  initial = false;
  blastSize = 1;
  destroying_ = false;
  SetIdle(true);
  return true;
}

int Gem::GetSecondChance() const {
  return std::clamp(4 * LevelStore::Singleton().levelFallCount(), 0, kMaxSecondChance);
}

void Gem::Start() {
  if (!initial) {
    auto* state = State::Singleton.get();
    // The fall count is read only for a value that can be a target (most cannot).
    if (state && state->CanBeTarget(value)) isTarget = Random::Range(0, 100) > state->baseChance - GetSecondChance();
  }
  const std::vector<std::string>* looks = look ? (isTarget ? &look->targetTypes : &look->types) : nullptr;
  const int known = looks ? static_cast<int>(looks->size()) : 0;
  if (value < 0 || value >= known) {
    Log::Error("gem: value ", value, " has no sprite (", known, " known)");
    return;
  }
  if (auto* sprite = spriteRenderer.get()) sprite->sprite = (*looks)[value];
}

void Gem::FixedUpdate() {
  auto* b = body.get();
  if (!destroyAfterFall || !b) return;
  if (gameObject().position().y <= b->target().y && gameObject().exists()) engine().Destroy(gameObject());
}

void Gem::OnDestroy() {
  // A blasted gem left the board's list when its removal began; any other may still be in it.
  if (!destroying_)
    if (auto* grid = Grid::Singleton.get()) grid->GemsChanged();
}

double Gem::QuietUntil(double now) const { return destroyAfterFall ? now : std::numeric_limits<double>::infinity(); }

void Gem::Fall(int y) {
  const Grid* grid = Grid::Singleton.get();
  Fall(y, grid && grid->container ? grid->container->position() : Vec3{});
}

void Gem::Fall(int y, Vec3 boardAt) {
  const CellPos from = cell;
  cell.y = y;
  auto* grid = Grid::Singleton.get();
  if (!grid) return;
  grid->GemMoved(*this, from);
  if (auto* b = body.get()) {
    const Vec3 p = grid->CellPositionFrom(boardAt, cell);
    b->SetTarget({p.x, p.y});
  }
}

void Gem::FallFrom(float from) {
  GameObject& o = gameObject();
  if (const GameObject* parent = o.parent()) {
    FallFrom(from, parent->position(), parent->lossyScale());
    return;
  }
  const Vec3 p = o.localPosition();
  if (auto* b = body.get()) b->SetTarget({p.x, p.y});
  o.SetLocalPosition({p.x, from, 1});
}

void Gem::FallFrom(float from, Vec3 parentAt, Vec3 parentScale) {
  GameObject& o = gameObject();
  // The same sums as position() and SetPosition() work out.
  const Vec3 p = o.PositionUnder(parentAt, parentScale);
  if (auto* b = body.get()) b->SetTarget({p.x, p.y});
  o.SetPositionUnder({p.x, from, 1}, parentAt, parentScale);
}

void Gem::FallAndDestroy(int y) {
  if (auto* b = body.get()) b->SetColliderEnabled(false);
  destroyAfterFall = true;
  SetIdle(false);
  Fall(y);
  // It shrinks on its way out, so the leaving is seen, not only the gap it leaves.
  Tween::Scale(gameObject(), kLeavingScale, kLeavingTime);
}

Sequence Gem::DestroySelf() {
  if (!BeginDestroy()) co_return;
  co_await Wait(kRemovalTime);
  if (exists()) engine().Destroy(gameObject());
}

bool Gem::BeginDestroy(bool unlist) {
  // A second call while the first runs would burst and credit the gem twice.
  if (!exists() || !gameObject().exists() || destroying_) return false;
  destroying_ = true;
  if (auto* fx = ClickFx::Singleton.get()) fx->Show(gameObject().position(), value, blastSize);
  if (auto* grid = Grid::Singleton.get(); grid && unlist) {
    // It is in the list once (Awake put it there): stop at it.
    auto& gems = grid->gems;
    if (auto it = std::find_if(gems.begin(), gems.end(), [this](const Ref<Gem>& g) { return g.Is(this); });
        it != gems.end()) {
      gems.erase(it);
      grid->GemsChanged();
    }
  }
  if (isTarget)
    if (auto* state = State::Singleton.get()) {
      // Only a gem that still counts flies to the header.
      if (state->CanBeTarget(value))
        if (auto* header = LevelHeader::Singleton.get()) header->CollectTarget(value, gameObject().position());
      state->RemoveTarget(value);
    }
  if (auto* a = animator.get()) a->Play("Destroy");
  if (auto* b = body.get()) b->SetColliderEnabled(false);
  return true;
}

Sequence Gem::DestroyAfter(std::vector<Ref<Gem>> gems, double seconds) {
  if (gems.empty()) co_return;
  co_await Wait(seconds);
  // In the blast's order, as each gem's own wait would have ended.
  std::vector<GameObject*> objects;
  objects.reserve(gems.size());
  for (auto& ref : gems)
    if (Gem* gem = ref.get()) objects.push_back(&gem->gameObject());
  if (!objects.empty()) objects.front()->engine().DestroyAll(objects);
}

void Gem::PlayDestroySound(int groupSize) {
  static const std::shared_ptr<AudioClip> none;
  if (!look) {
    PlaySound(none, kDestroyVolume);
    return;
  }
  const auto& clip = groupSize >= kHugeGroup && look->destroySoundHuge ? look->destroySoundHuge
                     : groupSize >= kBigGroup && look->destroySoundBig ? look->destroySoundBig
                                                                       : look->destroySound;
  PlaySound(clip, kDestroyVolume);
}

void Gem::Wobble() {
  auto* sprite = spriteRenderer.get();
  if (!sprite || destroying_) return;
  Ref<SpriteRenderer> ref(sprite);
  // Three swings, dying away, back to upright.
  Tween::Float(
      Ref<Object>(sprite), [] { return 0.f; },
      [ref](float t) {
        if (auto* s = ref.get()) s->rotation = kWobbleDegrees * std::sin(t * 6 * kPi) * (1 - t);
      },
      1.f, kWobbleTime)
      .OnComplete([ref] {
        if (auto* s = ref.get()) s->rotation = 0;
      });
}

void Gem::PlayInvalidSound() {
  static const std::shared_ptr<AudioClip> none;
  PlaySound(look ? look->invalidSound : none, kInvalidVolume);
}

void Gem::PlaySound(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (!Switch::IsOn(engine().preferences(), "sounds")) return;
  // Made on the first sound: most gems go without ever playing one.
  if (!audioSource && gameObject().exists()) audioSource = &gameObject().AddComponent<AudioSource>();
  auto* source = audioSource.get();
  if (!source) return;
  source->SetEnabled(true);
  source->clip = clip;
  source->volume = volume;
  source->Play();
}

}  // namespace brisolia
