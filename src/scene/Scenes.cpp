#include "scene/Scenes.h"

#include "board/Grid.h"
#include "board/TopMask.h"

#include "levels/State.h"
#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scene/Backdrop.h"
#include "scene/BoardTemplates.h"
#include "scene/CanvasOrder.h"
#include "scene/LevelScreen.h"
#include "scene/MenuScreen.h"
#include "scene/ShopScreens.h"
#include "scene/Windows.h"
#include "screens/Confetti.h"
#include "screens/FreeHealthNotification.h"
#include "screens/LoadingScene.h"
#include "screens/Modal.h"
#include "screens/Navigation.h"
#include "screens/RewardFlight.h"
#include "screens/SaveNotice.h"
#include "services/Banner.h"
#include "services/LevelAd.h"
#include "sound/BackgroundMusic.h"
#include "sound/ButtonSound.h"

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

/// Wrapped, outlined text ("subtext") on a soft plate that takes no taps.
Label& TextPlate(Engine& engine, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, float fontSize,
                 float margin) {
  auto& plate = engine.CreateObject(name, &parent);
  plate.AddComponent<RectTransform>().Anchor(anchor, {0, 0}, size);
  auto& image = plate.AddComponent<Image>();
  image.sprite = "Sprites/UI/bar";
  image.sliceFraction = 0.3f;
  image.sliceUnits = 60;
  image.raycastTarget = false;
  auto& text = engine.CreateObject("subtext", &plate);
  text.AddComponent<RectTransform>().Stretch(40, margin, 40, margin);
  auto& label = text.AddComponent<Label>();
  label.fontSize = fontSize;
  label.wrap = true;
  label.outline = Color::Rgb(0x5a1a6e);
  return label;
}

void BuildLoading(Engine& engine) {
  auto& canvas = MakeCanvas(engine, "Canvas", 5);
  auto& picture = *FullScreenImage(engine, canvas, "Background", "Sprites/Backgrounds/menu").GetComponent<Image>();
  picture.cover = true;
  picture.aspect = 1080.f / 1920.f;
  auto& logo = engine.CreateObject("Logo", &canvas);
  logo.AddComponent<RectTransform>().Anchor({0.5f, 0.62f}, {0, 0}, {860, 322});
  logo.AddComponent<Image>().sprite = "Sprites/Logo/logo";
  auto& title = engine.CreateObject("title", &logo);
  title.AddComponent<RectTransform>().Stretch(40, 40, 40, 40);
  auto& t = title.AddComponent<Label>();
  t.text = "Brisolia";
  t.fontSize = 120;
  t.outline = Color::Rgb(0x5a1a6e);
  // The tip sits on its own soft plate above the lollipops, where it reads on any part of the picture.
  auto& label = TextPlate(engine, canvas, "tipPlate", {0.5f, 0.47f}, {960, 190}, 56, 20);
  auto& scene = engine.CreateObject("LoadingScene");
  scene.AddComponent<LoadingScene>().subtext = &label;
}

/// The strip that tells the player when progress cannot be saved: over everything, taking no taps.
void BuildSaveNotice(Engine& engine) {
  auto& canvas = MakeCanvas(engine, "CanvasNotice", 20);
  auto& label = TextPlate(engine, canvas, "saveNotice", {0.5f, 0.83f}, {860, 120}, 46, 10);
  auto& strip = *label.gameObject().parent();
  auto& notice = canvas.AddComponent<SaveNotice>();
  notice.strip = &strip;
  notice.text = &label;
}

/// Every button clicks; the first one to start owns the click's sound player.
void AddButtonSounds(GameObject& o) {
  if (o.GetComponent<Button>() && !o.GetComponent<ButtonSound>()) o.AddComponent<ButtonSound>();
  for (auto& child : o.children()) AddButtonSounds(*child);
}

void OpensOnClick(const Ref<Button>& button, const Ref<Modal>& modal) {
  if (auto* b = button.get())
    b->AddListener([modal] {
      if (auto* m = modal.get()) m->Show();
    });
}

/// Over every window: gains flying into the header.
void BuildCelebration(Engine& engine, GameObject& canvas, const MenuScreen& menu) {
  auto& layer = engine.CreateObject("flights", &canvas);
  layer.AddComponent<RectTransform>().Stretch();
  auto& flight = layer.AddComponent<RewardFlight>();
  flight.layer = &layer;
  flight.counterLift = menu.headerLift;
  flight.landSound = engine.audio().Load("Sounds/Coin");
  // A house ad's card (a canvas above this one that takes the taps) hides the screen: the coins
  // fly once it closes. A strip above that takes no taps (the save notice) hides nothing.
  Engine* e = &engine;
  flight.covered = [e] {
    const Vec2 size = e->screenSize();
    const auto hit = e->ui().HitTest({size.x / 2, size.y / 2});
    GameObject* root = hit.object;
    while (root && root->parent()) root = root->parent();
    auto* canvas = root ? root->GetComponent<Canvas>() : nullptr;
    return canvas && canvas->sortingOrder > layout::kCelebrationOrder;
  };
}

/// Confetti at a level's end: bright in the moment after the last target, then under the level end
/// window's dimming as the window comes up.
void BuildConfetti(Engine& engine, GameObject& canvas) {
  auto& shower = engine.CreateObject("confetti", &canvas);
  shower.AddComponent<RectTransform>().Stretch();
  shower.AddComponent<Confetti>().layer = &shower;
}

void BuildMain(Engine& engine, const SceneSettings& settings) {
  auto& camera = engine.camera();
  camera.position = kCameraPosition;
  camera.orthographicSize = kCameraSize;

  auto& background = engine.CreateObject("Background");
  background.SetLocalPosition({kCameraPosition.x, kCameraPosition.y, 5});
  auto& bg = background.AddComponent<SpriteRenderer>();
  bg.sprite = "Sprites/Backgrounds/level";
  bg.sortingOrder = -100;
  background.AddComponent<Backdrop>();

  engine.CreateObject("State").AddComponent<State>();
  BuildClickFx(engine);
  auto& board = BuildBoard(engine, nullptr);

  auto& gui = MakeCanvas(engine, "CanvasGUI", 5);
  auto& overlayCanvas = MakeCanvas(engine, "CanvasOverlay", 4);
  // Above the dimming, so a window opened while a booster is armed still takes its taps.
  auto& windowsCanvas = MakeCanvas(engine, "CanvasWindows", layout::kWindowsOrder);

  auto backdrop = BuildMenuBackdrop(engine, gui);
  LevelScreen level = BuildLevelScreen(engine, gui, overlayCanvas, false);
  // Bound here: nothing has woken yet while a scene is built, so no Singleton is set.
  if (auto* grid = board.GetComponent<Grid>()) grid->boosterText = level.boosterText;
  auto& topMask = engine.CreateObject("TopMask", &board);
  auto& mask = topMask.AddComponent<SpriteMask>();
  mask.offset = {-30, -30};  // everything, until the first frame places it under the header
  mask.size = {60, 60};
  auto& follow = topMask.AddComponent<TopMask>();
  follow.header = &level.levelHeader->gameObject();
  follow.mask = &mask;
  MenuScreen menu = BuildMenuScreen(engine, gui, level, backdrop);
  Windows windows = BuildWindows(engine, windowsCanvas, settings.adUnitRewarded);
  OpensOnClick(menu.settingsButton, windows.settingsModal);
  OpensOnClick(menu.backButton, windows.pauseModal);
  OpensOnClick(menu.resetButton, windows.resetModal);
  BuildShops(engine, windowsCanvas, settings);
  BuildCelebration(engine, MakeCanvas(engine, "CanvasCelebration", layout::kCelebrationOrder), menu);
  BuildConfetti(engine, MakeCanvas(engine, "CanvasConfetti", layout::kConfettiOrder));
  auto& navigation = engine.CreateObject("Navigation").AddComponent<Navigation>();
  navigation.windows = &windowsCanvas;
  navigation.pauseModal = windows.pauseModal;
  navigation.quitModal = windows.quitModal;

  auto& music = engine.CreateObject("BackgroundMusic");
  music.AddComponent<AudioSource>().volume = 0.6f;
  music.AddComponent<BackgroundMusic>();

  auto& ads = engine.CreateObject("Ads");
  ads.AddComponent<LevelAd>().adUnitId = settings.adUnitInterstitial;
  ads.AddComponent<Banner>().adUnitId = settings.adUnitBanner;

  BuildSaveNotice(engine);
  for (auto& root : engine.roots()) AddButtonSounds(*root);
}

}  // namespace

void DeliverLaunch(Engine& engine) {
  if (engine.sceneName() != "Main") return;
  auto* menu = engine.Find("Menu");
  auto* notification = menu ? menu->GetComponent<FreeHealthNotification>() : nullptr;
  if (notification) notification->HandleLaunch();
}

void RegisterScenes(Engine& engine, const SceneSettings& settings) {
  engine.RegisterScene("Loading", BuildLoading);
  engine.RegisterScene("Main", [settings](Engine& e) { BuildMain(e, settings); });
}

}  // namespace brisolia
