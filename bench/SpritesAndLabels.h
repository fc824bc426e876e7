/*
 * Fills an engine owned by the caller with a fixed scene: sprites on a grid, each with its own
 * tween, then one canvas that parents the labels. Nothing is random, so callers get the same
 * set-up.
 */
#pragma once
// The scene both frame benchmarks draw: 100 moving sprites and 30 labels.
#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace brisolia::bench {

inline void BuildSpritesAndLabels(Engine& engine) {
  engine.camera().orthographicSize = 9.6f;
  for (int i = 0; i < 100; ++i) {
    auto& o = engine.CreateObject("sprite");
    // Ten columns by ten rows, both from -5 to 4: i = 37 gives x = 2, y = -2.
    o.SetLocalPosition({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 1});
    auto& s = o.AddComponent<SpriteRenderer>();
    s.sprite = "Sprites/Gems/gem" + std::to_string(i % 6);
    s.size = {1.1f, 1.1f};
    s.sortingOrder = i % 3;
    Tween::MoveY(o, 20, 1000);
  }
  auto& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < 30; ++i) {
    auto& o = engine.CreateObject("label", &canvas);
    // The step equals the label height, so offsets run from 0 to 1740.
    o.AddComponent<RectTransform>().Anchor({0.5f, 0}, {0, 60.f * i}, {600, 60});
    o.AddComponent<Label>().text = "<size=40>Level</size> " + std::to_string(i);
  }
}

}  // namespace brisolia::bench
