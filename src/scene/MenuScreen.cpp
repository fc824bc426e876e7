#include "scene/MenuScreen.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingLift.h"
#include "scene/CanvasOrder.h"
#include "scene/LevelScreen.h"
#include "scene/Windows.h"
#include "screens/Menu.h"
#include "screens/MenuHeader.h"

namespace brisolia {

namespace {

using namespace widgets;

// Starting (menu) arrangement of the sliding parts; the level's are the Menu's slide targets.
constexpr float kMenuHeaderY = 18;
constexpr float kMenuHeaderHeight = 170;  // out of sight at the level's y of 180
constexpr float kEdgeButtonX = 65;
constexpr float kEdgeButton = 116;

void BuildHeader(Engine& engine, GameObject& gui, MenuScreen& out, Ref<RectTransform>& rect) {
  auto& strip = Ui(engine, "menuHeader", gui);
  Rect(strip).Anchor({0.5f, 1}, {0, kMenuHeaderY}, {1080, kMenuHeaderHeight}, {0.5f, 1});
  // The bar spans the window at any width; the counters stay in the middle.
  Rect(strip).anchorMin.x = 0;
  Rect(strip).anchorMax.x = 1;
  Rect(strip).sizeDelta.x = 0;
  auto& bar = Ui(engine, "bar", strip);
  Rect(bar).Stretch(-20, 0, -20, -40);
  AddImage(bar, "Sprites/UI/bar").sliceUnits = 40;
  bar.GetComponent<Image>()->sliceFraction = 0.3f;

  struct Counter {
    GameObject* icon;
    GameObject* plate;
    Label* label;
  };
  auto counter = [&](const std::string& name, const std::string& icon, float x) -> Counter {
    auto& group = Ui(engine, name, strip);
    Rect(group).Anchor({0.5f, 0.5f}, {x, -10}, {380, 120});
    auto& plate = Ui(engine, "counter", group);
    Rect(plate).Anchor({0.5f, 0.5f}, {30, 0}, {300, 96});
    auto& image = AddImage(plate, "Sprites/UI/counter");
    image.sliceFraction = 0.45f;
    image.sliceUnits = 46;
    auto& text = Ui(engine, "text", plate);
    Rect(text).Stretch(70, 0, 16, 0);
    auto& label = AddLabel(text, 64, "0", Color::Rgb(0xffe066));
    auto& iconObject = Ui(engine, name == "gold" ? "goldIcon" : "healthIcon", group);
    Rect(iconObject).Anchor({0.5f, 0.5f}, {-130, 0}, {118, 118});
    AddImage(iconObject, icon).preserveAspect = true;
    return {&iconObject, &plate, &label};
  };
  Counter gold = counter("gold", "Sprites/UI/gold", -290);
  Counter health = counter("health", "Sprites/UI/health", 290);

  auto& header = strip.AddComponent<MenuHeader>();
  header.goldIcon = gold.icon;
  header.goldText = gold.label;
  header.goldCounter = gold.plate;
  header.healthIcon = health.icon;
  header.healthText = health.label;
  header.healthCounter = health.plate;
  // Over the windows' dimming while gains fly into it; under the house ads.
  auto& lift = strip.AddComponent<SortingLift>();
  lift.sortingOrder = layout::kLiftedHeaderOrder;
  out.headerLift = &lift;
  out.header = &header;
  rect = &Rect(strip);
}

}  // namespace

Ref<FadeGroup> BuildMenuBackdrop(Engine& engine, GameObject& gui) {
  auto& backdrop = Ui(engine, "menuBackdrop", gui);
  Rect(backdrop).Stretch();
  // It takes the taps of the menu's empty space, so none reaches the world while the menu shows.
  auto& picture = AddImage(backdrop, "Sprites/Backgrounds/menu", true);
  // Any window shape: the picture keeps its proportions, its ground on the screen's bottom edge.
  picture.cover = true;
  picture.aspect = 1080.f / 1920.f;
  auto& fade = backdrop.AddComponent<FadeGroup>();

  auto& logo = Ui(engine, "Logo", backdrop);
  Rect(logo).Anchor({0.5f, 0.68f}, {0, 0}, {880, 330});
  auto& logoImage = AddImage(logo, "Sprites/Logo/logo");
  logoImage.preserveAspect = true;
  logoImage.aspect = 800.f / 300.f;
  auto& title = Ui(engine, "title", logo);
  Rect(title).Stretch(40, 50, 40, 40);
  AddLabel(title, 150, "Brisolia");
  return &fade;
}

MenuScreen BuildMenuScreen(Engine& engine, GameObject& gui, const LevelScreen& level, Ref<FadeGroup> backdrop) {
  MenuScreen out;
  Ref<RectTransform> headerRect;
  BuildHeader(engine, gui, out, headerRect);

  // Centre column, 560 wide: the slide of 800 takes all of it out of sight.
  auto& buttons = Ui(engine, "menuButtons", gui);
  Rect(buttons).Stretch();
  auto& progress = Ui(engine, "comingSoon", buttons);
  Rect(progress).Anchor({0.5f, 0.45f}, {0, 0}, {560, 170});
  auto& progressLabel = AddLabel(progress, 68, "level  1/720");
  progressLabel.wrap = true;
  auto& start = PillButton(engine, buttons, "startButton", "green", "Play", {0.5f, 0.34f}, {0, 0}, {520, 190});
  auto& play = Ui(engine, "play", start.gameObject());
  Rect(play).Anchor({0, 0.5f}, {80, 6}, {100, 100});
  AddImage(play, "Sprites/UI/play").preserveAspect = true;
  auto& reset = PillButton(engine, buttons, "resetButton", "pink", "Reset", {0.5f, 0.34f}, {0, 0}, {520, 190});
  reset.gameObject().SetActive(false);

  // Left edge: places for the shop and the gold shop, which come with the account screens.
  auto& left = Ui(engine, "menuLeftButtons", gui);
  Rect(left).Anchor({0, 0.5f}, {kEdgeButtonX, 120}, {130, 300});
  for (auto [name, icon, caption, y] : {std::tuple{"shopButton", "Sprites/UI/shop", "Shop", 105.f},
                                        std::tuple{"goldShopButton", "Sprites/UI/gold", "Gold", -55.f}}) {
    auto& place = Ui(engine, name, left);
    Rect(place).Anchor({0.5f, 0.5f}, {0, y}, {kEdgeButton, kEdgeButton});
    AddImage(place, "Sprites/UI/button_round");
    auto& glyph = Ui(engine, "icon", place);
    Rect(glyph).Stretch(24, 24, 24, 24);
    AddImage(glyph, icon).preserveAspect = true;
    // What the icon opens, under it.
    auto& label = Ui(engine, "label", place);
    Rect(label).Anchor({0.5f, 0}, {0, 2}, {170, 44}, {0.5f, 1});
    AddLabel(label, 38, caption);
  }

  auto& settings =
      RoundButton(engine, gui, "settingsButton", "Sprites/UI/settings", {1, 1}, {-kEdgeButtonX, -250}, kEdgeButton);
  // At the far left of the level header, level with it.
  auto& back = RoundButton(engine, gui, "backButton", "Sprites/UI/pause", {0, 1}, {-kEdgeButtonX, -104}, kEdgeButton);

  // The heart offer's place; the offer itself comes with the account screens.
  auto& float72 = Ui(engine, "float72", gui);
  // Above the shop buttons at the left edge, under the header: it must never cover them.
  Rect(float72).Anchor({0, 0.8f}, {72, 0}, {144, 144});

  auto& menuObject = engine.CreateObject("Menu");
  auto& menu = menuObject.AddComponent<Menu>();
  menu.comingSoon = &progressLabel;
  menu.startButton = &start.gameObject();
  menu.resetButton = &reset.gameObject();
  menu.menuHeader = headerRect;
  menu.levelHeader = level.levelHeader;
  menu.menuButtons = &Rect(buttons);
  menu.menuLeftButtons = &Rect(left);
  menu.backButton = &Rect(back.gameObject());
  menu.settingsButton = &Rect(settings.gameObject());
  menu.boosters = level.boosters;
  menu.boostersShownX = LevelScreen::kBoostersShownX;
  menu.boostersHiddenX = LevelScreen::kBoostersHiddenX;
  menu.float72 = &Rect(float72);
  menu.backdrop = backdrop;

  Ref<Menu> ref(menu);
  start.AddListener([ref] {
    if (auto* m = ref.get()) m->StartLevel();
  });
  out.menu = &menu;
  out.startButton = &start;
  out.resetButton = &reset;
  out.settingsButton = &settings;
  out.backButton = &back;
  return out;
}

}  // namespace brisolia
