/*
 * Checks how the interface is placed, drawn and tapped, without a window. The fixture holds an
 * engine, one base canvas, a log of the taps heard and a click counter shared by the buttons it
 * makes. Tests build small object trees, then either send presses and taps through the engine's
 * input and read the log and counter, or ask the UI system directly for hits, pixel rectangles,
 * button lists and draw lists. Canvas units run upwards from the bottom and pixels downwards from
 * the top, at two units to the pixel, so most expected numbers come from that conversion.
 */
#include <gtest/gtest.h>

#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Markup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingLift.h"
#include "platform/ui/UiSystem.h"

using namespace brisolia;

namespace {

struct UiTest : ::testing::Test {
  Engine engine{EngineConfig{}};  // 540 x 960: half the 1080 x 1920 reference
  // Must stay declared after the engine: members are initialised in order of declaration, and this
  // reference is bound to an object the engine creates.
  GameObject& canvas = engine.CreateObject("Canvas");
  std::vector<Tap> taps;
  int clicks = 0;
  void SetUp() override {
    canvas.AddComponent<Canvas>();
    // Subscribed before anything a test adds, so the log also holds taps that no button took.
    engine.input().Subscribe([this](const Tap& t) { taps.push_back(t); });
  }
  // Places the button by its bottom left corner, measured from the parent's bottom left. For {100,
  // 1720} and {200, 100} the top edge is at 1820 of 1920 units, 100 below the top, so the pixels
  // run from y 50 to 100 and from x 50 to 150. The Image is what a tap can land on; the Button
  // alone has no picture.
  GameObject& MakeButton(GameObject& parent, Vec2 at, Vec2 size) {
    auto& b = engine.CreateObject("button", &parent);
    b.AddComponent<RectTransform>().Anchor({0, 0}, at, size, {0, 0});
    b.AddComponent<Image>();
    b.AddComponent<Button>().AddListener([this] { ++clicks; });
    return b;
  }
};

}  // namespace

TEST_F(UiTest, TapOnAButtonClicksItAndIsOverTheInterfaceTapOnTheWorldIsNot) {
  MakeButton(canvas, {100, 1720}, {200, 100});  // canvas units, y up: pixels 50..150 x 50..100
  engine.input().DeliverTap({100, 75});
  engine.input().DeliverTap({300, 500});
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_TRUE(taps[0].overInterface);
  EXPECT_FALSE(taps[1].overInterface);
  EXPECT_EQ(clicks, 1);
}

// A held button answers at once, and a press only clicks the button it began on.
TEST_F(UiTest, APressClicksOnlyTheButtonItBeganOnAndAHeldButtonLooksPressed) {
  auto& a = MakeButton(canvas, {100, 1720}, {200, 100});  // pixels 50..150 x 50..100
  MakeButton(canvas, {600, 1720}, {200, 100});            // pixels 300..400 x 50..100
  auto& button = *a.GetComponent<Button>();
  // Draws afresh on each call, so it shows the button's look at that moment. Item 0 is the first
  // button's picture, because that button was made first and is drawn first.
  auto plate = [&] {
    DrawList list;
    engine.ui().Draw(list);
    return list.items.at(0);
  };
  const DrawItem rest = plate();

  // A press alone changes the look but does not click; the tap delivered below at the same point
  // is its release, and that is what clicks.
  engine.input().Press({100, 75});
  EXPECT_TRUE(button.pressed());
  engine.Step(0.1);
  const DrawItem held = plate();
  EXPECT_NEAR(held.dst.w, rest.dst.w * Button::kPressedScale, 0.5f);
  EXPECT_NEAR(held.dst.x + held.dst.w / 2, rest.dst.x + rest.dst.w / 2, 0.5f);  // shrinks about its centre
  EXPECT_LT(held.color.r, rest.color.r);
  engine.input().DeliverTap({100, 75});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.pressed());
  engine.Step(0.2);
  EXPECT_FLOAT_EQ(plate().dst.w, rest.dst.w);

  struct Case {
    const char* what;
    Vec2 down, up;
  } cases[] = {{"pressed a button, let go on empty space", {100, 75}, {300, 500}},
               {"pressed a button, let go on another one", {100, 75}, {350, 75}},
               {"pressed empty space, let go on a button", {300, 500}, {100, 75}}};
  // The counter is not reset: it stays at the 1 from the click above through all three cases, so a
  // click on either button would show.
  for (const auto& c : cases) {
    engine.input().Press(c.down);
    engine.input().DeliverTap(c.up);
    EXPECT_EQ(clicks, 1) << c.what;
  }
  // After a click, a press outside every button clicks nothing, and a cancelled press neither.
  engine.input().Press({300, 500});
  engine.input().DeliverTap({300, 500});
  engine.input().Press({100, 75});
  // Cancelling has to forget the press altogether. If it were still remembered, the lone tap on
  // the second button below would count as a release elsewhere and not click.
  engine.input().CancelPress();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.pressed());
  // A tap with no press before it (the script interface, the harness) is a press and release in one.
  engine.input().DeliverTap({350, 75});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, InvisibleFadeGroupTakesNoTapsAndDimmingLetsTheWorldThrough) {
  auto& panel = engine.CreateObject("panel", &canvas);
  panel.AddComponent<RectTransform>().Stretch();
  auto& fade = panel.AddComponent<FadeGroup>();
  MakeButton(panel, {100, 1720}, {200, 100});
  // Alpha 0 on the panel takes the whole tree below it out of hit testing, so the tap passes
  // through the button and is reported as a tap on the world.
  fade.alpha = 0;
  engine.input().DeliverTap({100, 75});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(taps.back().overInterface);

  // A dimming layer above swallows taps for the interface below but not for the world.
  fade.alpha = 1;
  auto& dim = engine.CreateObject("dim", &canvas);
  dim.AddComponent<RectTransform>().Stretch();
  // The picture still takes the hit, so the button below gets no click, but the tap is not marked
  // as over the interface.
  dim.AddComponent<Image>().countsAsInterface = false;
  engine.input().DeliverTap({100, 75});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(taps.back().overInterface);
}

// The tap lands on the last raycast picture under it in drawing order, whatever holds it: objects
// without pictures of their own still place (and may hide) what lies under them.
TEST_F(UiTest, AHitFindsTheLastPictureUnderTheTapWhereverItLiesInTheTree) {
  struct Case {
    const char* name;
    const char* hit;  // "" : none
  };
  // pixels 50..150 x 50..100 is canvas {100, 1720} size {200, 100}, anchored bottom-left.
  auto plate = [&](GameObject& parent, const char* name, Vec2 at, bool raycast = true) -> GameObject& {
    auto& o = engine.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Anchor({0, 0}, at, {200, 100}, {0, 0});
    o.AddComponent<Image>().raycastTarget = raycast;
    return o;
  };
  // A holder has no size and no picture. Its children are anchored to its bottom left corner, so
  // its position is simply added to theirs.
  auto holder = [&](GameObject& parent, const char* name, Vec2 at) -> GameObject& {
    auto& o = engine.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Anchor({0, 0}, at, {0, 0}, {0, 0});
    return o;
  };
  const Case cases[] = {{"a picture under a holder that moves it onto the tap", "moved"},
                        {"a later picture that takes no taps lets the one below through", "below"},
                        {"a picture under a holder hidden by a fade group", "open"},
                        {"a later sibling's child covers an earlier picture", "child"},
                        {"nothing under the tap", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Walks a copy of the list, so destroying a child cannot disturb the loop. The canvas itself
    // is kept for all the cases.
    for (auto& child : std::vector(canvas.children())) engine.Destroy(*child);
    engine.Step(1.0 / 60);
    const std::string name = c.name;
    // The branches are picked by the start of the case's name, and the last one takes whatever is
    // left. A new case without a branch of its own would silently build the "nothing under the
    // tap" tree.
    if (name.starts_with("a picture under a holder that")) {
      plate(canvas, "other", {600, 1720});
      // 600 - 500 = 100 units, which is pixel 50: the picture lies under the tap only if the
      // holder's position is counted.
      plate(holder(canvas, "holder", {-500, 0}), "moved", {600, 1720});  // moved back onto the tap
    } else if (name.starts_with("a later picture")) {
      plate(canvas, "below", {100, 1720});
      plate(canvas, "decoration", {100, 1720}, false);
    } else if (name.starts_with("a picture under a holder hidden")) {
      plate(canvas, "open", {100, 1720});
      auto& shut = holder(canvas, "shut", {0, 0});
      shut.AddComponent<FadeGroup>().alpha = 0;
      plate(shut, "hidden", {100, 1720});
    } else if (name.starts_with("a later sibling")) {
      plate(canvas, "first", {100, 1720});
      // The two holders' offsets of 50 and -50 cancel out, so the child covers "first" exactly. It
      // wins because its branch is drawn later, though it lies two levels deeper.
      plate(holder(holder(canvas, "outer", {50, 0}), "inner", {-50, 0}), "child", {100, 1720});
    } else {
      // Units 600 to 800 are pixels 300 to 400, well to the right of the tap at 100.
      plate(holder(canvas, "far", {0, 0}), "away", {600, 1720});
    }
    const auto hit = engine.ui().HitTest({100, 75});
    EXPECT_EQ(hit.object ? hit.object->name : std::string(), c.hit);
  }
}

// Each scene root's first canvas, if awake, enabled and active, is a canvas of its own; they are
// walked by sorting order, and those of one order in the roots' order (the later root on top).
// A canvas below another object is only part of that object's tree.
TEST_F(UiTest, TheTopCanvasUnderATapIsARootsFirstLiveCanvasByOrderThenByRoot) {
  struct Case {
    const char* name;
    const char* hit;
  };
  // Every picture gets the same rectangle in its canvas, so they all lie under the tap and only
  // the order of the canvases decides which is hit.
  auto plate = [&](GameObject& parent, const char* name) -> GameObject& {
    auto& o = engine.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Anchor({0, 0}, {100, 1720}, {200, 100}, {0, 0});
    o.AddComponent<Image>();
    return o;
  };
  // Given a parent, this makes a canvas inside another object's tree, not a scene root.
  auto root = [&](const char* name, int order, GameObject* parent = nullptr) -> GameObject& {
    auto& o = engine.CreateObject(name, parent);
    o.AddComponent<Canvas>().sortingOrder = order;
    return o;
  };
  const Case cases[] = {{"a later root of the same order", "later"},
                        {"a later root of a lower order", "base"},
                        {"an earlier root of the same order", "base"},
                        {"a canvas under an object of the base canvas", "sibling"},
                        {"a root whose first canvas is switched off", "base"},
                        {"a canvas moved up to the scene's top", "moved"},
                        {"a canvas made while its root is inactive, then shown", "shown"},
                        {"a higher canvas destroyed", "base"},
                        {"a higher canvas faded out", "base"},
                        {"a higher canvas letting taps through", "base"},
                        {"a higher canvas half faded", "half"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's canvas is spared because the fixture holds a reference to it; only its
    // children are cleared.
    for (auto& r : std::vector(engine.roots()))
      if (r.get() != &canvas) engine.Destroy(*r);
    for (auto& child : std::vector(canvas.children())) engine.Destroy(*child);
    engine.Step(1.0 / 60);
    const std::string name = c.name;
    if (name == "an earlier root of the same order") {
      // The base canvas goes after a new one: made again, last among the roots.
      auto& early = root("early", 0);
      plate(early, "early");
      // Going under another object and back to the top puts the canvas at the end of the roots.
      // Both canvases have the same order, so the later place among the roots is what makes "base"
      // win.
      canvas.SetParent(&early, false);
      canvas.SetParent(nullptr, false);
    }
    plate(canvas, "base");
    if (name == "a later root of the same order") {
      plate(root("later", 0), "later");
    } else if (name == "a later root of a lower order") {
      plate(root("lower", -1), "lower");
    } else if (name == "a canvas under an object of the base canvas") {
      auto& holder = engine.CreateObject("holder", &canvas);
      holder.AddComponent<RectTransform>().Stretch();
      // Its order of 5 would put it above everything if it counted as a canvas of its own. Since
      // it is only part of the holder's tree, the sibling drawn after that tree wins.
      plate(root("nested", 5, &holder), "nested");
      plate(canvas, "sibling");  // drawn after the holder's tree, so on top of it
    } else if (name == "a root whose first canvas is switched off") {
      auto& off = root("off", 3);
      off.GetComponent<Canvas>()->SetEnabled(false);
      // A second, enabled canvas on the same root does not stand in for the first: with the first
      // one off, the whole root is left out and "base" is hit.
      off.AddComponent<Canvas>().sortingOrder = 3;
      plate(off, "off");
    } else if (name == "a canvas moved up to the scene's top") {
      auto& holder = engine.CreateObject("holder", &canvas);
      auto& moved = root("moved", 2, &holder);
      plate(moved, "moved");
      // Once its object is a scene root, the same canvas counts by its own order, and 2 beats the
      // base canvas.
      moved.SetParent(nullptr, false);
    } else if (name == "a canvas made while its root is inactive, then shown") {
      auto& shown = engine.CreateObject("shown");
      shown.SetActive(false);
      shown.AddComponent<Canvas>().sortingOrder = 2;
      plate(shown, "shown");
      // While its root is inactive the new canvas must not be found; the same query has to find it
      // right after the root is shown, with no frame stepped between.
      EXPECT_EQ(engine.ui().HitTest({100, 75}).object->name, "base");
      shown.SetActive(true);
    } else if (name == "a higher canvas destroyed") {
      auto& high = root("high", 4);
      plate(high, "high");
      EXPECT_EQ(engine.ui().HitTest({100, 75}).object->name, "high");
      // Only the component goes. The object and its picture stay in the scene, but with no canvas
      // at their root they can no longer be hit.
      engine.Destroy(*high.GetComponent<Canvas>());
    } else if (name.starts_with("a higher canvas")) {
      // This branch must come after the one for "a higher canvas destroyed", whose name also
      // begins this way. Of the three cases it serves, only plain half fading keeps the hit: any
      // alpha above zero will do, as long as the group blocks raycasts.
      auto& high = root("half", 4);
      plate(high, "half");
      auto& fade = high.AddComponent<FadeGroup>();
      fade.alpha = name.ends_with("faded out") ? 0 : 0.5f;
      fade.blocksRaycasts = !name.ends_with("through");
    }
    const auto hit = engine.ui().HitTest({100, 75});
    EXPECT_EQ(hit.object ? hit.object->name : std::string(), c.hit);
  }
}

TEST_F(UiTest, ScaledParentScalesChildRectanglesAroundItsPivot) {
  auto& panel = engine.CreateObject("panel", &canvas);
  panel.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {0, 0}, {1000, 1000});
  panel.localScale = {0.5f, 0.5f, 1};
  // The button fills the panel from corner to corner, so its rectangle is the scaled panel's: 250
  // pixels wide about the window's centre at (270, 480).
  auto& b = MakeButton(panel, {0, 0}, {1000, 1000});
  RectF px = engine.ui().PixelRect(b);
  EXPECT_FLOAT_EQ(px.w, 250);  // 1000 units * 0.5 scale * 0.5 pixels per unit
  EXPECT_FLOAT_EQ(px.x, 270 - 125);
  EXPECT_FLOAT_EQ(px.y, 480 - 125);
}

TEST_F(UiTest, SetParentKeepScreenKeepsThePixelRectangle) {
  auto& a = engine.CreateObject("a", &canvas);
  a.AddComponent<RectTransform>().Anchor({1, 0}, {-300, 200}, {400, 400});
  a.localScale = {0.8f, 0.8f, 1};
  auto& b = engine.CreateObject("b", &canvas);
  b.AddComponent<RectTransform>().Stretch(50, 60, 70, 80);
  auto& item = MakeButton(a, {10, 20}, {120, 90});
  RectF before = engine.ui().PixelRect(item);
  // The item leaves a parent scaled by 0.8 for an unscaled one, so keeping its place is not
  // enough. Its width is 120 * 0.8 * 0.5 = 48 pixels before, and would become 60 if the lost scale
  // were not made up for.
  engine.ui().SetParentKeepScreen(item, b);
  RectF after = engine.ui().PixelRect(item);
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  EXPECT_NEAR(after.w, before.w, 1e-3);
  EXPECT_EQ(item.parent(), &b);
}

TEST(MarkupTest, SizeAndColourTagsNestAndLinesBreak) {
  // The result is a list of lines, each a list of runs with one size and colour. 60 and white
  // apply outside the tags, which is why "cool" on the second line is back at 60.
  auto lines = ParseMarkup("<size=90><color=red>x2</color></size>\ncool", 60, Color{1, 1, 1, 1});
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 1u);
  EXPECT_EQ(lines[0][0].text, "x2");
  EXPECT_FLOAT_EQ(lines[0][0].size, 90);
  EXPECT_EQ(lines[0][0].color, Color::Rgb(0xf0283c));  // red is the candies' red, not pure red
  EXPECT_EQ(lines[1][0].text, "cool");
  EXPECT_FLOAT_EQ(lines[1][0].size, 60);
  // Known tags are removed, while an unknown one is kept as ordinary text.
  EXPECT_EQ(StripMarkup("<size=90>a</size>b<bogus>"), "ab<bogus>");
}

TEST_F(UiTest, ALiftedPartDrawsWithTheCanvasesOfItsOrderAndStaysWhereItIs) {
  auto& header = engine.CreateObject("header", &canvas);
  header.AddComponent<RectTransform>().Anchor({0.5f, 1}, {0, 0}, {1080, 170}, {0.5f, 1});
  header.AddComponent<Image>().color = Color{1, 0, 0, 1};
  auto& windows = engine.CreateObject("Windows");
  windows.AddComponent<Canvas>().sortingOrder = 10;
  auto& dim = engine.CreateObject("dim", &windows);
  dim.AddComponent<RectTransform>().Stretch();
  dim.AddComponent<Image>().color = Color{0, 0, 0, 0.7f};
  // Reads the order of drawing from the red channel alone: 1 is the header and 0 is the dimmer.
  auto order = [&] {
    DrawList list;
    engine.ui().Draw(list);
    std::vector<float> reds;
    for (auto& item : list.items) reds.push_back(item.color.r);
    return reds;
  };
  EXPECT_EQ(order(), (std::vector<float>{1, 0}));
  auto& lift = header.AddComponent<SortingLift>();
  lift.sortingOrder = 11;
  lift.lifted = true;
  // Order 11 is above the windows' 10, so the header is drawn last. Its parent and its place at
  // the top of the screen must not change, because only the drawing order is lifted.
  EXPECT_EQ(order(), (std::vector<float>{0, 1}));
  EXPECT_EQ(header.Path(), "Canvas/header");
  EXPECT_FLOAT_EQ(engine.ui().PixelRect(header).y, 0);
}

TEST_F(UiTest, TapPointOnlyForAButtonAPlayerCouldTap) {
  auto& open = MakeButton(canvas, {100, 1720}, {200, 100});   // pixels 50..150 x 50..100
  auto& gone = MakeButton(canvas, {1200, 1720}, {200, 100});  // right of the window
  auto& under = MakeButton(canvas, {100, 1000}, {200, 100});
  // Spans units 600 to 800. The dimmer ends at 700, so only pixels 350 to 400 across can be
  // tapped, and the button's centre lies just on the dimmer's edge.
  auto& half = MakeButton(canvas, {600, 1000}, {200, 100});
  // A window's dimmer over the lower buttons; the right half of `half` sticks out.
  auto& dim = engine.CreateObject("dim", &canvas);
  dim.AddComponent<RectTransform>().Anchor({0, 0}, {0, 0}, {700, 1500}, {0, 0});
  dim.AddComponent<Image>();
  const auto point = [&](GameObject& b) {
    for (const auto& info : engine.ui().Buttons())
      if (&info.button->gameObject() == &b) return engine.ui().TapPoint(info);
    // Keeps a button missing from the list apart from one that has no tap point: the covered and
    // the off-screen button must still be listed.
    ADD_FAILURE() << "not listed";
    return std::optional<Vec2>();
  };
  EXPECT_TRUE(point(open));
  EXPECT_FALSE(point(gone));
  EXPECT_FALSE(point(under));
  const auto at = point(half);
  ASSERT_TRUE(at);
  // The point's coordinates are not fixed by the test. What counts is that a tap there gets past
  // the dimmer to the button.
  engine.input().DeliverTap(*at);
  EXPECT_EQ(clicks, 1) << "a tap there reaches the button";
}

TEST_F(UiTest, WorldPicturesGoBySortingOrderThenAsMetAndTheLiftedOnesBetweenTheCanvases) {
  const auto sprite = [&](const char* name, int order, GameObject* parent = nullptr) {
    auto& s = engine.CreateObject(name, parent).AddComponent<SpriteRenderer>();
    s.sprite = name;
    s.sortingOrder = order;
    return &s.gameObject();
  };
  GameObject* first = sprite("3a", 3);
  sprite("1a", 1);
  sprite("3b", 3, first);  // a child comes after its parent
  sprite("0", 0);
  sprite("3c", 3);
  sprite("1b", 1);
  // Enough of one order that a sort which does not keep the order met would show it.
  std::vector<std::string> twos;
  for (int i = 0; i < 40; ++i) twos.push_back("2-" + std::to_string(i));
  for (int i = 0; i < 40; i += 2) sprite(twos[static_cast<size_t>(i)].c_str(), 2);
  sprite("1c", 1, first);  // met with its parent, before 1a
  for (int i = 1; i < 40; i += 2) sprite(twos[static_cast<size_t>(i)].c_str(), 2);
  const auto image = [&](GameObject& parent, const char* name) {
    auto& o = engine.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Stretch();
    o.AddComponent<Image>().sprite = name;
  };
  image(canvas, "ui0");
  auto& windows = engine.CreateObject("Windows");
  windows.AddComponent<Canvas>().sortingOrder = 10;
  image(windows, "ui10");
  const auto order = [&] {
    DrawList list;
    engine.BuildDrawList(list);
    std::vector<std::string> names;
    for (auto& item : list.items) names.push_back(item.sprite);
    return names;
  };
  using Names = std::vector<std::string>;
  const auto names = [&](std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  Names evens, odds;
  for (size_t i = 0; i < twos.size(); ++i) (i % 2 ? odds : evens).push_back(twos[i]);
  // Objects are met root by root, each with its children before the next root. So "1c", a child of
  // "3a", comes before "1a" though it was made much later, and "3b" comes before "3c". With no
  // lift set, the world lies below every canvas.
  EXPECT_EQ(order(), names({{"0", "1c", "1a", "1b"}, evens, odds, {"3a", "3b", "3c", "ui0", "ui10"}}));
  // The first number is the lowest sprite order to lift, the second the canvas order to draw those
  // sprites after. Here the sprites of order 3 move between the canvases of order 0 and 10; the
  // next call lifts all sprites above both.
  engine.SetWorldLift(Engine::WorldLift{3, 0});
  EXPECT_EQ(order(), names({{"0", "1c", "1a", "1b"}, evens, odds, {"ui0", "3a", "3b", "3c", "ui10"}}));
  engine.SetWorldLift(Engine::WorldLift{0, 10});
  EXPECT_EQ(order(), names({{"ui0", "ui10", "0", "1c", "1a", "1b"}, evens, odds, {"3a", "3b", "3c"}}));
}

TEST_F(UiTest, ATapReachesThoseSubscribedBeforeItUnlessUnsubscribedOnTheWay) {
  std::vector<std::string> heard;
  auto& input = engine.input();
  // Declared ahead of the handlers that capture them by reference. The second handler needs c
  // before it has been assigned, and a d of 0 means that the late subscription has not been made
  // yet.
  int c = 0, d = 0;
  // The name lives in the handler: one that unsubscribes itself must still run to its end.
  int a = input.Subscribe([&, name = std::string(40, 'a')](const Tap&) {
    input.Unsubscribe(a);
    heard.push_back(name.substr(0, 1));
  });
  input.Subscribe([&](const Tap&) {
    heard.push_back("b");
    input.Unsubscribe(c);
    if (!d) d = input.Subscribe([&](const Tap&) { heard.push_back("d"); });
  });
  c = input.Subscribe([&](const Tap&) { heard.push_back("c"); });
  input.DeliverTap({10, 10});
  // On the first tap c is removed before its turn and d is added during delivery, so neither hears
  // it. On the second tap a is gone, d is heard, and removing c again does nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
  heard.clear();
  input.DeliverTap({10, 10});
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(taps.size(), 2u);
}

// A window's buttons listed from its own tree are those the list over every canvas has in that
// tree, in its order and placed to the same pixel: whatever on the way down hides the tree (a
// fade group, an inactive or destroyed holder, a canvas switched off) hides it here too, and a
// canvas part-way down is placed as a part, not as a canvas.
TEST_F(UiTest, AWindowsButtonsFromItsOwnTreeAreThoseTheWholeListHasThere) {
  auto button = [&](GameObject& parent, const char* name, Vec2 at) -> GameObject& {
    auto& o = engine.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Anchor({0, 0}, at, {200, 100}, {0, 0});
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    return o;
  };
  const char* const cases[] = {"as built",
                               "the window faded out",
                               "the window letting taps through",
                               "the panel switched off",
                               "the panel destroyed",
                               "the canvas switched off",
                               "the canvas faded out",
                               "a button not interactable",
                               "the top canvas below the base"};
  for (const std::string c : cases) {
    SCOPED_TRACE(c);
    for (auto& r : std::vector(engine.roots()))
      if (r.get() != &canvas) engine.Destroy(*r);
    for (auto& child : std::vector(canvas.children())) engine.Destroy(*child);
    // The canvas outlives each case, so what the earlier ones did to it is undone here: a fade
    // group added to it is removed and the canvas is switched on again.
    for (auto& component : std::vector(canvas.components()))
      if (ComponentType::As<FadeGroup>(component.get())) engine.Destroy(*component);
    canvas.GetComponent<Canvas>()->SetEnabled(true);
    engine.Step(1.0 / 60);

    auto& window = engine.CreateObject("window", &canvas);
    window.AddComponent<RectTransform>().Stretch(20, 30, 40, 50);
    // Uneven scales and margins make rounding visible, so the two lists agree to the last bit only
    // if they place the buttons by the same arithmetic.
    window.localScale = {0.62f, 0.7f, 1};
    auto& windowFade = window.AddComponent<FadeGroup>();
    windowFade.alpha = 0.4f;
    auto& panel = engine.CreateObject("panel", &window);
    panel.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {30, 40}, {900, 1200});
    auto& ok = button(panel, "okButton", {100, 100});
    auto& holder = engine.CreateObject("holder", &panel);  // no rectangle: moved by its local position
    holder.SetLocalPosition({70, -20, 0});
    button(holder, "okButton", {300, 100});
    auto& inner = engine.CreateObject("inner", &panel);
    inner.AddComponent<RectTransform>().Anchor({0, 0}, {50, 600}, {500, 400}, {0, 0});
    inner.AddComponent<Canvas>();
    inner.localScale = {0.5f, 0.5f, 1};
    button(inner, "okButton", {10, 10});
    button(window, "closeButton", {600, 1500});
    // Shares its name with buttons inside the window, so a list that went by name and ignored the
    // tree would be too long.
    button(canvas, "okButton", {100, 1720});  // outside the window
    auto& top = engine.CreateObject("top");
    top.AddComponent<Canvas>().sortingOrder = 1;
    button(top, "okButton", {500, 500});
    engine.Step(1.0 / 60);

    // No frame is stepped after the change, so both lists have to take it into account at once.
    if (c == "the window faded out") windowFade.alpha = 0;
    if (c == "the window letting taps through") windowFade.blocksRaycasts = false;
    if (c == "the panel switched off") panel.SetActive(false);
    if (c == "the panel destroyed") engine.Destroy(panel);
    if (c == "the canvas switched off") canvas.GetComponent<Canvas>()->SetEnabled(false);
    if (c == "the canvas faded out") canvas.AddComponent<FadeGroup>().alpha = 0;
    if (c == "a button not interactable") ok.GetComponent<Button>()->interactable = false;
    if (c == "the top canvas below the base") top.GetComponent<Canvas>()->sortingOrder = -1;
    if (c == "as built") {
      // Three buttons called "okButton" and one "closeButton": the name given to Buttons matches
      // part of an object's name.
      EXPECT_EQ(engine.ui().Buttons(window, "Button").size(), 4u);
    }

    // The starting points include a single button, a canvas nested part-way down and whole scene
    // roots. The object itself counts as inside its own tree, so a button listed from itself is
    // expected to be found.
    for (const GameObject* under : {&window, &panel, &inner, &ok, &top, &canvas}) {
      SCOPED_TRACE("under " + under->Path());
      const auto inside = [&](const GameObject& o) {
        for (const GameObject* p = &o; p; p = p->parent())
          if (p == under) return true;
        return false;
      };
      for (const char* name : {"Button", "okButton"}) {
        std::vector<UiButtonInfo> expected;
        for (const auto& info : engine.ui().Buttons(name))
          if (inside(info.button->gameObject())) expected.push_back(info);
        const auto got = engine.ui().Buttons(*under, name);
        // Stops here on a difference in length, since the loop below indexes both lists together.
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].button, expected[i].button) << name << " " << i;
          EXPECT_EQ(got[i].path, expected[i].path);
          const RectF a = got[i].pixels, b = expected[i].pixels;
          // Compared exactly and not within a tolerance: both ways of listing must give the same
          // pixels to the last bit.
          EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h)
              << got[i].path << ": " << a.x << ", " << a.y << " " << a.w << " x " << a.h << " against " << b.x << ", "
              << b.y << " " << b.w << " x " << b.h;
        }
      }
    }
  }
}
