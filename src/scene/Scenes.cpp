#include "scene/Scenes.h"

#include "levels/State.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/BoardTemplates.h"
#include "scene/LevelScreen.h"
#include "scene/LevelStarter.h"
#include "screens/LoadingScene.h"

namespace brisolia {

namespace {

// The camera looks at the middle of the 8 x 9 board, a little above it to leave the header room.
constexpr Vec3 kCameraPosition{4.02f, 3.2f, -10};
constexpr float kCameraSize = 9.6f;

GameObject& MakeCanvas(Engine& engine, const std::string& name, int order) {
  auto& o = engine.CreateObject(name);
  o.AddComponent<Canvas>().sortingOrder = order;
  return o;
}

GameObject& FullScreenImage(Engine& engine, GameObject& parent, const std::string& name, const std::string& sprite) {
  auto& o = engine.CreateObject(name, &parent);
  o.AddComponent<RectTransform>().Stretch();
  auto& image = o.AddComponent<Image>();
  image.sprite = sprite;
  image.raycastTarget = false;
  return o;
}

void BuildLoading(Engine& engine) {
  auto& canvas = MakeCanvas(engine, "Canvas", 5);
  FullScreenImage(engine, canvas, "Background", "Sprites/Backgrounds/menu");
  auto& logo = engine.CreateObject("Logo", &canvas);
  logo.AddComponent<RectTransform>().Anchor({0.5f, 0.62f}, {0, 0}, {860, 322});
  logo.AddComponent<Image>().sprite = "Sprites/Logo/logo";
  auto& title = engine.CreateObject("title", &logo);
  title.AddComponent<RectTransform>().Stretch(40, 40, 40, 40);
  auto& t = title.AddComponent<Label>();
  t.text = "Brisolia";
  t.fontSize = 120;
  t.outline = Color::Rgb(0x5a1a6e);
  auto& tip = engine.CreateObject("subtext", &canvas);
  tip.AddComponent<RectTransform>().Anchor({0.5f, 0.3f}, {0, 0}, {900, 200});
  auto& label = tip.AddComponent<Label>();
  label.fontSize = 56;
  label.wrap = true;
  label.outline = Color::Rgb(0x5a1a6e);
  auto& scene = engine.CreateObject("LoadingScene");
  scene.AddComponent<LoadingScene>().subtext = &label;
}

void BuildMain(Engine& engine, const SceneSettings& /*settings*/) {
  auto& camera = engine.camera();
  camera.position = kCameraPosition;
  camera.orthographicSize = kCameraSize;

  auto& background = engine.CreateObject("Background");
  background.localPosition = {kCameraPosition.x, kCameraPosition.y, 5};
  auto& bg = background.AddComponent<SpriteRenderer>();
  bg.sprite = "Sprites/Backgrounds/level";
  bg.size = {kCameraSize * 2 * 9.f / 16.f * 1.6f, kCameraSize * 2 * 1.6f};  // covers wider windows too
  bg.sortingOrder = -100;

  engine.CreateObject("State").AddComponent<State>();
  BuildClickFx(engine);
  BuildBoard(engine, nullptr);

  auto& gui = MakeCanvas(engine, "CanvasGUI", 5);
  auto& overlayCanvas = MakeCanvas(engine, "CanvasOverlay", 4);
  BuildLevelScreen(engine, gui, overlayCanvas, true);

  engine.CreateObject("LevelStarter").AddComponent<LevelStarter>();
}

}  // namespace

void RegisterScenes(Engine& engine, const SceneSettings& settings) {
  engine.RegisterScene("Loading", BuildLoading);
  engine.RegisterScene("Main", [settings](Engine& e) { BuildMain(e, settings); });
}

}  // namespace brisolia
