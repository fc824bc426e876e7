#include "scene/LevelScreen.h"

#include <limits>

#include "platform/Engine.h"
#include "scene/Widgets.h"

#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "board/Grid.h"
#include "boosters/Bomb.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoosterFactory.h"
#include "boosters/Dynamite.h"
#include "boosters/Spinner.h"
#include "levels/Alert.h"
#include "levels/LevelHeader.h"
#include "levels/TargetIcon.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Overlay.h"

namespace brisolia {

namespace {

using namespace widgets;
const Color kPraise = Color::Rgb(0xffb02e);
constexpr float kHeaderHeight = 192;  // fits under the hidden y of 200
constexpr float kBarWidth = 480;      // twice the slide's 280 less the margin: out of sight when slid out
constexpr float kBarHeight = 168;
constexpr float kBarBottom = 185;
constexpr float kIconSize = 100;
constexpr float kIconSpacing = 118;
constexpr int kHintCanvasOrder = 6;    // over the dimming (4) and the board lifted above it
constexpr float kButtonSize = 128;     // 64 px at 540 wide, a finger's size
constexpr float kButtonSpacing = 152;  // 12 px between buttons at 540 wide

/// Lays its children out in a centred row; the header only adds them in target order.
class CentredRow : public Component {
 public:
  float spacing = kIconSpacing;

 protected:
  void Update(float) override { Lay(true); }
  double QuietUntil(double now) const override {
    return const_cast<CentredRow*>(this)->Lay(false) ? std::numeric_limits<double>::infinity() : now;
  }

 private:
  /// Places the children (or, with `apply` false, only looks); true when they already stood there.
  bool Lay(bool apply) {
    int count = 0;
    for (auto& child : gameObject().children())
      if (child->exists() && child->activeSelf()) ++count;
    float x = -spacing * static_cast<float>(count - 1) / 2;
    bool placed = true;
    for (auto& child : gameObject().children()) {
      if (!child->exists() || !child->activeSelf()) continue;
      if (auto* rect = child->GetComponent<RectTransform>()) {
        placed = placed && rect->anchoredPosition.x == x;
        if (apply) rect->anchoredPosition = {x, rect->anchoredPosition.y};
      }
      x += spacing;
    }
    return placed;
  }
};

Template MakeTargetTemplate() {
  return [](GameObject* parent) -> GameObject& {
    auto& engine = Engine::Current();
    auto& icon = engine.CreateObject("TargetIcon", parent);
    icon.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {0, 18}, {kIconSize, kIconSize});
    auto& image = AddImage(icon, "Sprites/Gems/gem0_target");
    image.preserveAspect = true;
    auto& tick = engine.CreateObject("tick", &icon);
    tick.AddComponent<RectTransform>().Anchor({1, 0}, {-4, 18}, {52, 52});
    AddImage(tick, "Sprites/UI/tick");
    tick.SetActive(false);
    auto& count = engine.CreateObject("count", &icon);
    count.AddComponent<RectTransform>().Anchor({0.5f, 0}, {0, -6}, {120, 50}, {0.5f, 1});
    auto& label = AddLabel(count, 40, "15");
    auto& target = icon.AddComponent<TargetIcon>();
    target.image = &image;
    target.countText = &label;
    target.tick = &tick;
    for (int v = 0; v < layout::kGemKinds; ++v)
      target.images.push_back("Sprites/Gems/gem" + std::to_string(v) + "_target");
    return icon;
  };
}

Template MakeAlertTemplate(float fontSize, Color color, const std::string& name) {
  return [fontSize, color, name](GameObject* parent) -> GameObject& {
    auto& engine = Engine::Current();
    auto& o = engine.CreateObject(name, parent);
    o.AddComponent<RectTransform>().Stretch();
    auto& label = AddLabel(o, fontSize);
    label.color = color;
    label.fitWindow = true;  // it pops in at 2.8 times its size: never past the window's sides
    o.AddComponent<FadeGroup>().blocksRaycasts = false;
    return o;
  };
}

template <class Piece>
Template MakePieceTemplate(const std::string& name, const std::string& sprite) {
  return [name, sprite](GameObject* parent) -> GameObject& {
    auto& o = Engine::Current().CreateObject(name, parent);
    o.AddComponent<Piece>();
    auto& renderer = o.AddComponent<SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.size = {layout::kCellSize, layout::kCellSize};
    renderer.sortingOrder = 20;
    return o;
  };
}

void BuildHeader(Engine& engine, GameObject& gui, bool visible, LevelScreen& out) {
  auto& strip = Ui(engine, "levelHeader", gui);
  Rect(strip).Anchor({0.5f, 1}, {0, visible ? LevelScreen::kHeaderShownY : LevelScreen::kHeaderHiddenY},
                     {1080, kHeaderHeight}, {0.5f, 1});
  auto& bar = Ui(engine, "bar", strip);
  Rect(bar).Stretch(0, 0, 0, 0);
  AddImage(bar, "Sprites/UI/header").sliceUnits = 40;

  // Left of the strip: level number over the gold earned. The menu's back button sits at the far left.
  auto& level = Ui(engine, "levelText", strip);
  Rect(level).Anchor({0, 1}, {150, -22}, {300, 64}, {0, 1});
  auto& levelLabel = AddLabel(level, 48, "Level 1");
  levelLabel.align = TextAlign::Left;

  auto& revenue = Ui(engine, "revenue", strip);
  Rect(revenue).Anchor({0, 0}, {150, 26}, {300, 72}, {0, 0});
  auto& gold = Ui(engine, "goldIcon", revenue);
  Rect(gold).Anchor({0, 0.5f}, {0, 0}, {64, 64}, {0, 0.5f});
  AddImage(gold, "Sprites/UI/gold").preserveAspect = true;
  auto& revenueText = Ui(engine, "revenueText", revenue);
  Rect(revenueText).Anchor({0, 0.5f}, {78, 0}, {220, 64}, {0, 0.5f});
  auto& revenueLabel = AddLabel(revenueText, 46, "+0.0");
  revenueLabel.align = TextAlign::Left;
  revenueLabel.color = Color::Rgb(0xffe066);

  // Middle: the moves, big, on a counter plate.
  auto& moves = Ui(engine, "moves", strip);
  Rect(moves).Anchor({0.5f, 0.5f}, {-20, 0}, {220, 140});
  AddImage(moves, "Sprites/UI/counter").sliceUnits = 30;
  auto& movesText = Ui(engine, "movesText", moves);
  Rect(movesText).Stretch();
  auto& movesLabel = AddLabel(movesText, 84, "0");

  // Right: the targets.
  auto& targets = Ui(engine, "targetContainer", strip);
  Rect(targets).Anchor({1, 0.5f}, {-200, 0}, {380, kHeaderHeight});
  targets.AddComponent<CentredRow>();

  // Collected target gems fly over everything in this layer, the size of the whole canvas.
  auto& flights = Ui(engine, "targetFlights", gui);
  Rect(flights).Stretch();

  // The first level says what the ringed gems are for, just under the header.
  auto& hint = Ui(engine, "firstHint", strip);
  Rect(hint).Anchor({0.5f, 0}, {0, -18}, {760, 66}, {0.5f, 1});
  auto& hintPill = AddImage(hint, "Sprites/UI/pill");
  hintPill.sliceUnits = 33;
  hintPill.sliceFraction = 0.48f;
  AddLabel(hint, 38, "Blast the ringed candies!", Color::Rgb(0xffe066));
  hint.SetActive(false);

  auto& header = strip.AddComponent<LevelHeader>();
  header.flightLayer = &flights;
  header.firstHint = &hint;
  header.targetContainer = &targets;
  header.targetTemplate = MakeTargetTemplate();
  header.revenueText = &revenueLabel;
  header.levelText = &levelLabel;
  header.movesText = &movesLabel;
  out.levelHeader = &Rect(strip);
  out.header = &header;
}

void BuildBoosterBar(Engine& engine, GameObject& gui, bool visible, LevelScreen& out) {
  auto& bar = Ui(engine, "boosters", gui);
  // Clear of the banner strip at the bottom (150 units), so its taps reach the buttons.
  Rect(bar).Anchor({1, 0}, {visible ? LevelScreen::kBoostersShownX : LevelScreen::kBoostersHiddenX, kBarBottom},
                   {kBarWidth, kBarHeight}, {0.5f, 0});
  auto& plate = Ui(engine, "bar", bar);
  Rect(plate).Stretch();
  AddImage(plate, "Sprites/UI/bar").sliceUnits = 40;

  struct Kind {
    BoosterType type;
    const char* name;
    const char* sprite;
  };
  // Left to right as the bar reads; the array of the result is by type.
  const Kind kinds[] = {{BoosterType::Bomb, "bombButton", "Sprites/Boosters/bomb"},
                        {BoosterType::Dynamite, "dynamiteButton", "Sprites/Boosters/dynamite"},
                        {BoosterType::Spinner, "spinnerButton", "Sprites/Boosters/spinner"}};
  // Badges included, the buttons stay inside the bar and so on screen.
  float x = -kButtonSpacing;
  for (const auto& kind : kinds) {
    auto& button = Ui(engine, kind.name, bar);
    Rect(button).Anchor({0.5f, 0.5f}, {x, 6}, {kButtonSize, kButtonSize});
    x += kButtonSpacing;
    AddImage(button, "", true).color = Color{1, 1, 1, 0};  // the tap area of the whole button

    auto& border = Ui(engine, "border", button);
    Rect(border).Stretch(-24, -24, -24, -24);
    AddImage(border, "Sprites/UI/highlight");
    border.SetActive(false);

    auto& icon = Ui(engine, "icon", button);
    Rect(icon).Stretch(4, 4, 4, 4);
    AddImage(icon, kind.sprite).preserveAspect = true;

    auto& badge = Ui(engine, "badge", button);
    Rect(badge).Anchor({1, 0}, {8, 4}, {64, 48}, {1, 0.5f});
    AddImage(badge, "Sprites/UI/badge");
    auto& count = Ui(engine, "count", badge);
    Rect(count).Stretch();
    auto& countLabel = AddLabel(count, 34);

    auto& component = button.AddComponent<BoosterButton>();
    component.type = kind.type;
    component.border = &border;
    component.countText = &countLabel;
    Ref<BoosterButton> ref(component);
    button.AddComponent<Button>().AddListener([ref] {
      if (auto* b = ref.get()) b->Toggle();
    });
    out.boosterButtons[static_cast<int>(kind.type)] = ref;
  }

  out.boosters = &Rect(bar);
}

void BuildAlert(Engine& engine, GameObject& gui, LevelScreen& out) {
  // Over the middle of the board, which sits a little above the middle of the screen.
  auto& o = Ui(engine, "Alert", gui);
  Rect(o).Anchor({0.5f, 0.5f}, {0, 32}, {1000, 360});
  auto& alert = o.AddComponent<Alert>();
  alert.defaultTemplate = MakeAlertTemplate(120, kPraise, "praise");
  alert.levelTemplate = MakeAlertTemplate(150, Color{1, 1, 1, 1}, "levelAlert");
  out.alert = &alert;
}

void BuildOverlay(Engine& engine, GameObject& gui, GameObject& overlayCanvas, LevelScreen& out) {
  auto& o = Ui(engine, "Overlay", overlayCanvas);
  Rect(o).Stretch();
  auto& dim = Ui(engine, "dim", o);
  Rect(dim).Stretch();
  // The dimming takes no taps: the board hears them, and the real buttons below
  // (another booster to switch to, the back button) still answer.
  auto& image = AddImage(dim, "", false);
  image.color = Color{0, 0, 0, 0.6f};
  image.countsAsInterface = false;
  auto& group = dim.AddComponent<FadeGroup>();
  group.alpha = 0;

  // The booster hint: white on a dark pill, centred over the tray, above the dimming and the lifted board.
  auto& hintCanvas = engine.CreateObject("CanvasHint");
  hintCanvas.AddComponent<Canvas>().sortingOrder = kHintCanvasOrder;
  auto& hint = Ui(engine, "boosterText", hintCanvas);
  Rect(hint).Anchor({0.5f, 0}, {0, kBarBottom + kBarHeight + 8}, {820, 74}, {0.5f, 0});
  auto& pill = AddImage(hint, "Sprites/UI/pill");
  pill.sliceUnits = 40;
  pill.sliceFraction = 0.48f;
  auto& hintLabel = AddLabel(hint, 38, "Tap a candy to use the booster");
  hintLabel.color = Color{1, 1, 1, 1};
  hint.SetActive(false);
  out.boosterText = &hintLabel;
  auto& overlay = o.AddComponent<Overlay>();
  overlay.canvasGUI = gui.GetComponent<Canvas>();
  overlay.canvasGroup = &group;
  out.overlay = &overlay;
}

}  // namespace

Template MakeBombTemplate() { return MakePieceTemplate<Bomb>("Bomb", "Sprites/Boosters/bomb"); }
Template MakeDynamiteTemplate() { return MakePieceTemplate<Dynamite>("Dynamite", "Sprites/Boosters/dynamite"); }
Template MakeSpinnerTemplate() { return MakePieceTemplate<Spinner>("Spinner", "Sprites/Boosters/spinner"); }

LevelScreen BuildLevelScreen(Engine& engine, GameObject& guiCanvas, GameObject& overlayCanvas, bool visible) {
  LevelScreen out;
  BuildHeader(engine, guiCanvas, visible, out);
  BuildAlert(engine, guiCanvas, out);
  BuildBoosterBar(engine, guiCanvas, visible, out);
  BuildOverlay(engine, guiCanvas, overlayCanvas, out);

  auto& factoryObject = engine.CreateObject("BoosterFactory");
  auto& factory = factoryObject.AddComponent<BoosterFactory>();
  factory.bombTemplate = MakeBombTemplate();
  factory.dynamiteTemplate = MakeDynamiteTemplate();
  factory.spinnerTemplate = MakeSpinnerTemplate();
  out.boosterFactory = &factory;
  return out;
}

}  // namespace brisolia
