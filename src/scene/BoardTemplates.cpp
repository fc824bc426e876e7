#include "scene/BoardTemplates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/ClickFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "board/GridInput.h"
#include "platform/Animator.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "board/BoardLayout.h"

namespace brisolia {

namespace {

constexpr float kCellGap = 0.06f;
constexpr float kGemSize = 1.1f;
constexpr int kCellOrder = 0;
constexpr int kGemOrder = 5;

std::vector<std::string> Numbered(const std::string& prefix, const std::string& suffix = "") {
  std::vector<std::string> out;
  for (int i = 0; i < layout::kGemKinds; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

/// Squash and pop: a quick swell, then shrinking to nothing while fading, well inside the 0.28 s removal.
AnimationClip DestroyClip() {
  AnimationClip clip;
  clip.duration = 0.25f;
  clip.apply = [](GameObject& o, float t) {
    constexpr float swellEnd = 0.3f, swell = 1.2f;
    const float scale = t < swellEnd ? 1 + (swell - 1) * (t / swellEnd) : swell * (1 - (t - swellEnd) / (1 - swellEnd));
    o.SetLocalScale(std::max(0.f, scale));
    if (auto* sprite = o.GetComponent<SpriteRenderer>()) sprite->color.a = std::clamp(1 - t * t, 0.f, 1.f);
  };
  return clip;
}

}  // namespace

Template MakeCellTemplate() {
  return [](GameObject* parent) -> GameObject& {
    auto& cell = Engine::Current().CreateObject("Cell", parent);
    auto& sprite = cell.AddComponent<SpriteRenderer>();
    sprite.sprite = "Sprites/Board/cell";
    sprite.size = {layout::kCellSize - kCellGap, layout::kCellSize - kCellGap};
    sprite.sortingOrder = kCellOrder;
    return cell;
  };
}

Template MakeGemTemplate(Engine& engine) {
  auto destroySound = engine.audio().Load("Sounds/GemDestroy");
  auto invalidSound = engine.audio().Load("Sounds/GemInvalid");
  // Built once: refills make many gems in one step.
  auto types = std::make_shared<const std::vector<std::string>>(Numbered("Sprites/Gems/gem"));
  auto targetTypes = std::make_shared<const std::vector<std::string>>(Numbered("Sprites/Gems/gem", "_target"));
  auto destroyClip = std::make_shared<const Animator::ClipSet>(Animator::ClipSet{{"Destroy", DestroyClip()}});
  return [destroySound, invalidSound, types, targetTypes, destroyClip](GameObject* parent) -> GameObject& {
    auto& object = Engine::Current().CreateObject("Gem", parent);
    auto& sprite = object.AddComponent<SpriteRenderer>();
    sprite.size = {kGemSize, kGemSize};
    sprite.sortingOrder = kGemOrder;
    sprite.maskable = true;
    auto& body = object.AddComponent<Rigidbody>();
    body.boxSize = {kGemSize, kGemSize};
    // Gems only follow their joints: contacts would let falling columns shove each other around.
    body.SetColliderEnabled(false);
    auto& animator = object.AddComponent<Animator>();
    animator.clips = destroyClip;
    auto& gem = object.AddComponent<Gem>();
    gem.types = types;
    gem.targetTypes = targetTypes;
    gem.spriteRenderer = &sprite;
    gem.body = &body;
    gem.animator = &animator;
    gem.destroySound = destroySound;
    gem.invalidSound = invalidSound;
    return object;
  };
}

Template MakeBurstTemplate() {
  return [](GameObject* parent) -> GameObject& {
    auto& object = Engine::Current().CreateObject("Burst", parent);
    object.AddComponent<ParticleSystem>();
    return object;
  };
}

GameObject& BuildBoard(Engine& engine, GameObject* parent) {
  auto& board = engine.CreateObject("Board", parent);

  // Visible area for maskable sprites: everything above the board's bottom edge.
  auto& maskObject = engine.CreateObject("BottomMask", &board);
  auto& mask = maskObject.AddComponent<SpriteMask>();
  constexpr float kWide = 60.f;
  mask.offset = {-kWide / 2, layout::kBoardRestY - layout::kCellSize / 2};
  mask.size = {kWide, kWide};
  mask.SetEnabled(false);

  auto& container = engine.CreateObject("Container", &board);
  container.localPosition = {layout::kBoardRestX, layout::kBoardRestY, 1};

  auto& grid = board.AddComponent<Grid>();
  grid.size = {layout::kBoardWidth, layout::kBoardHeight};
  grid.cellTemplate = MakeCellTemplate();
  grid.gemTemplate = MakeGemTemplate(engine);
  grid.container = &container;
  grid.bottomMask = &mask;
  board.AddComponent<GridInput>();
  return board;
}

GameObject& BuildClickFx(Engine& engine) {
  auto& object = engine.CreateObject("ClickFx");
  auto& fx = object.AddComponent<ClickFx>();
  fx.burstTemplate = MakeBurstTemplate();
  fx.sprites = Numbered("Sprites/Particles/particle");
  return object;
}

}  // namespace brisolia
