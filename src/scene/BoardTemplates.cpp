#include "scene/BoardTemplates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFx.h"
#include "board/BoardLayout.h"
#include "board/ClickFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "board/GridInput.h"
#include "board/IdleHint.h"
#include "platform/Animator.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/ObjectPool.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "sound/SoundEffects.h"

namespace brisolia {

namespace {

constexpr float kCellOverlap = 0.01f;
constexpr float kGemSize = 1.1f;
constexpr int kFrameOrder = -1;
constexpr int kCellOrder = 0;
constexpr int kGemOrder = 5;

std::vector<std::string> Numbered(const std::string& prefix, const std::string& suffix = "") {
  std::vector<std::string> out;
  for (int i = 0; i < layout::kGemKinds; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

/// Squash and pop: a quick swell, then shrinking to nothing while fading, well inside the 0.28 s removal.
/// A bigger blast swells each gem more (1.2 for a pair, up to 1.5 for 20 gems or more).
AnimationClip DestroyClip() {
  AnimationClip clip;
  clip.duration = 0.25f;
  clip.posesOnly = true;  // scale and alpha from t alone: only a picture needs the frames between
  clip.apply = [](GameObject& o, float t) {
    constexpr float swellEnd = 0.3f;
    const Gem* gem = o.GetComponent<Gem>();
    const float size = gem ? static_cast<float>(std::clamp(gem->blastSize - 2, 0, 18)) / 18.f : 0.f;
    const float swell = 1.2f + 0.3f * size;
    const float scale = t < swellEnd ? 1 + (swell - 1) * (t / swellEnd) : swell * (1 - (t - swellEnd) / (1 - swellEnd));
    o.SetLocalScale(std::max(0.f, scale));
    // The gem knows its renderer: no second search through the object's components every frame.
    SpriteRenderer* sprite = gem && gem->spriteRenderer ? gem->spriteRenderer.get() : o.GetComponent<SpriteRenderer>();
    if (sprite) sprite->color.a = std::clamp(1 - t * t, 0.f, 1.f);
  };
  return clip;
}

}  // namespace

Template MakeCellTemplate(const std::string& sprite) {
  auto dress = [sprite](SpriteRenderer& renderer) {
    renderer.sprite = sprite;
    // Tiles meet edge to edge (a hair over, so no seam shows at any scale).
    renderer.size = {layout::kCellSize + kCellOverlap, layout::kCellSize + kCellOverlap};
    renderer.sortingOrder = kCellOrder;
  };
  auto build = [dress](GameObject* parent) -> GameObject& {
    auto& cell = Engine::Current().CreateObject("Cell", parent);
    dress(cell.AddComponent<SpriteRenderer>());
    return cell;
  };
  // Every level lays out its board anew; the last one's cells go with their container.
  return ObjectPool::Pooled(build,
                            [dress](GameObject& cell) { dress(static_cast<SpriteRenderer&>(*cell.components()[0])); });
}

Template MakeFrameTemplate() {
  return [](GameObject* parent) -> GameObject& {
    auto& engine = Engine::Current();
    auto& frame = engine.CreateObject("Frame", parent);
    auto& picture = engine.CreateObject("picture", &frame);
    auto& renderer = picture.AddComponent<SpriteRenderer>();
    renderer.sprite = "Sprites/Board/frame";
    // The picture's inner well (808 x 900 of its 880 x 980) holds the 8 x 9 cells; its centre sits
    // 4 of its pixels above the picture's.
    const float sx = layout::kCellSize * layout::kBoardWidth / 808.f;
    const float sy = layout::kCellSize * layout::kBoardHeight / 900.f;
    renderer.size = {880 * sx, 980 * sy};
    picture.SetLocalPosition({0, -4 * sy, 0});
    renderer.sortingOrder = kFrameOrder;
    return frame;
  };
}

Template MakeGemTemplate(Engine& engine) {
  auto destroySound = engine.audio().Load("Sounds/GemDestroy");
  auto invalidSound = engine.audio().Load("Sounds/GemInvalid");
  auto bigSound = engine.audio().Load("Sounds/GemDestroyBig");
  auto hugeSound = engine.audio().Load("Sounds/GemDestroyHuge");
  // Built once: refills make many gems in one step.
  auto look = std::make_shared<const GemLook>(GemLook{.types = Numbered("Sprites/Gems/gem"),
                                                      .targetTypes = Numbered("Sprites/Gems/gem", "_target"),
                                                      .destroySound = destroySound,
                                                      .destroySoundBig = bigSound,
                                                      .destroySoundHuge = hugeSound,
                                                      .invalidSound = invalidSound});
  auto destroyClip = std::make_shared<const Animator::ClipSet>(Animator::ClipSet{{"Destroy", DestroyClip()}});
  // What a new gem's components are given, and a kept one's again.
  auto dress = [=](SpriteRenderer& sprite, Rigidbody& body, Animator& animator, Gem& gem) {
    sprite.size = {kGemSize, kGemSize};
    sprite.sortingOrder = kGemOrder;
    sprite.maskable = true;
    body.boxSize = {kGemSize, kGemSize};
    // Gems only follow their joints: contacts would let falling columns shove each other around.
    body.SetColliderEnabled(false);
    animator.clips = destroyClip;
    gem.look = look;
    gem.spriteRenderer = &sprite;
    gem.body = &body;
    gem.animator = &animator;
  };
  auto build = [dress](GameObject* parent) -> GameObject& {
    auto& object = Engine::Current().CreateObject("Gem", parent);
    auto& sprite = object.AddComponent<SpriteRenderer>();
    auto& body = object.AddComponent<Rigidbody>();
    auto& animator = object.AddComponent<Animator>();
    auto& gem = object.AddComponent<Gem>();
    dress(sprite, body, animator, gem);
    return object;
  };
  // Its components are the four above, in that order (the pool keeps only such).
  auto renew = [dress](GameObject& object) {
    const auto& c = object.components();
    dress(static_cast<SpriteRenderer&>(*c[0]), static_cast<Rigidbody&>(*c[1]), static_cast<Animator&>(*c[2]),
          static_cast<Gem&>(*c[3]));
  };
  // A board's gems come and go by the hundred: the blasted ones are made again.
  return ObjectPool::Pooled(build, renew);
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
  container.SetLocalPosition({layout::kBoardRestX, layout::kBoardRestY, 1});

  auto& grid = board.AddComponent<Grid>();
  grid.size = {layout::kBoardWidth, layout::kBoardHeight};
  grid.cellTemplate = MakeCellTemplate("Sprites/Board/cell");
  grid.cellAltTemplate = MakeCellTemplate("Sprites/Board/cell_alt");
  grid.frameTemplate = MakeFrameTemplate();
  grid.gemTemplate = MakeGemTemplate(engine);
  grid.container = &container;
  grid.bottomMask = &mask;
  board.AddComponent<GridInput>();
  board.AddComponent<IdleHint>();
  return board;
}

GameObject& BuildClickFx(Engine& engine) {
  engine.CreateObject("BoardFx").AddComponent<BoardFx>();
  engine.CreateObject("SoundEffects").AddComponent<SoundEffects>();
  auto& object = engine.CreateObject("ClickFx");
  auto& fx = object.AddComponent<ClickFx>();
  fx.burstTemplate = MakeBurstTemplate();
  fx.sprites = Numbered("Sprites/Particles/particle");
  return object;
}

}  // namespace brisolia
