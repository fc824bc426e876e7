/*
 * Builds the house ads' screens as trees of game objects: a full-screen card with a close button,
 * and a strip along the bottom edge. Node creates a positioned object under its parent, and
 * Picture or Text then gives it something to show. Creation order matters, as later siblings are
 * drawn on top. The builders only lay out and connect the pieces; the ad works with the returned
 * handles afterwards and takes a card away with DropHouseAdCard.
 */
#include "backends/local/HouseAdCard.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace brisolia {

namespace {

const Color kBackdrop = Color::Rgb(0x2a0b3d, 0.92f);
const Color kOutline = Color::Rgb(0x5a1a6e);
const Color kHeadline = Color::Rgb(0xffe066);
constexpr float kPanelSlice = 0.12f;   // 24 of 256
constexpr float kButtonSlice = 0.40f;  // 38 of 96
constexpr float kCardWidth = 880, kCardHeight = 1280;

// Adds the RectTransform right away because the builders use the result of
// GetComponent<RectTransform>() without a null check.
GameObject& Node(Engine& engine, const std::string& name, GameObject& parent, RectTransform** rect = nullptr) {
  auto& o = engine.CreateObject(name, &parent);
  auto& r = o.AddComponent<RectTransform>();
  if (rect) *rect = &r;
  return o;
}

// Images let taps through unless `blocks` is set. Only the backdrop, the card, the close button
// and the banner strip set it; the rest is decoration.
Image& Picture(GameObject& o, const std::string& sprite, bool blocks = false) {
  auto& image = o.AddComponent<Image>();
  image.sprite = sprite;
  image.raycastTarget = blocks;
  return image;
}

// Wrapping is on at first; callers with a single-line text turn it off on the returned label.
Label& Text(GameObject& o, float size, const std::string& text, Color color = {1, 1, 1, 1}) {
  auto& label = o.AddComponent<Label>();
  label.fontSize = size;
  label.text = text;
  label.color = color;
  label.outline = kOutline;
  label.wrap = true;
  return label;
}

}  // namespace

HouseAdCard BuildHouseAdCard(Engine& engine, const AdArt& art, bool rewarded, std::function<void()> onClose) {
  auto& root = engine.CreateObject("HouseAd");
  // Higher than the banner canvas, which uses 8, so a card also covers the strip.
  root.AddComponent<Canvas>().sortingOrder = 100;

  // The backdrop takes every tap that misses the card, so nothing below reacts while it shows.
  auto& backdrop = Node(engine, "backdrop", root);
  backdrop.GetComponent<RectTransform>()->Stretch();
  Picture(backdrop, "", true).color = kBackdrop;

  auto& card = Node(engine, "card", root);
  card.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {0, 0}, {kCardWidth, kCardHeight});
  Picture(card, art.panelSprite, true).sliceFraction = kPanelSlice;

  // The upper pieces hang from the card's top edge with negative offsets, and the lower ones stand
  // on its bottom edge with positive offsets. A change of kCardHeight therefore alters the gap
  // between the two groups and not their distance from the edges.
  auto& logo = Node(engine, "logo", card);
  // 640 x 240 is 0.8 of the art in both directions, so the logo keeps its shape without
  // preserveAspect.
  logo.GetComponent<RectTransform>()->Anchor({0.5f, 1}, {0, -220}, {640, 240});  // the art is 800 x 300
  Picture(logo, art.logoSprite);
  auto& name = Node(engine, "name", logo);
  name.GetComponent<RectTransform>()->Stretch(60, 40, 60, 40);
  Text(name, 96, art.name).wrap = false;

  auto& headline = Node(engine, "headline", card);
  headline.GetComponent<RectTransform>()->Anchor({0.5f, 1}, {0, -470}, {780, 180});
  Text(headline, 76, art.headline, kHeadline);

  auto& stars = Node(engine, "stars", card);
  stars.GetComponent<RectTransform>()->Anchor({0.5f, 1}, {0, -640}, {480, 130});
  for (int i = 0; i < 3; ++i) {
    auto& star = Node(engine, "star", stars);
    // For i = 0, 1, 2 the x offsets are -160, 0 and 160, and the middle star sits 20 units higher
    // than its neighbours.
    star.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {(i - 1) * 160.f, i == 1 ? 20.f : 0.f}, {130, 130});
    Picture(star, art.starSprite).preserveAspect = true;
  }

  auto& gift = Node(engine, "gift", card);
  gift.GetComponent<RectTransform>()->Anchor({0.5f, 0}, {0, 470}, {200, 200});
  Picture(gift, art.giftSprite).preserveAspect = true;

  auto& tagline = Node(engine, "tagline", card);
  tagline.GetComponent<RectTransform>()->Anchor({0.5f, 0}, {0, 320}, {760, 120});
  Text(tagline, 44, art.tagline);

  auto& plate = Node(engine, "plate", card);
  plate.GetComponent<RectTransform>()->Anchor({0.5f, 0}, {0, 150}, {600, 150});
  // The rewarded card's countdown is a notice, not a control: a clock and a line of text on the
  // card itself, with nothing around them that could pass for a button.
  if (rewarded) {
    auto& clock = Node(engine, "clock", plate);
    clock.GetComponent<RectTransform>()->Anchor({0, 0.5f}, {110, 0}, {80, 80});
    Picture(clock, art.countdownSprite).preserveAspect = true;
  } else {
    Picture(plate, art.interstitialButtonSprite).sliceFraction = kButtonSlice;
  }
  auto& plateText = Node(engine, "text", plate);
  // The rewarded text gets a wider first margin, which leaves room for the clock at the plate's
  // left edge.
  plateText.GetComponent<RectTransform>()->Stretch(rewarded ? 160 : 20, 10, rewarded ? 60 : 20, 10);
  // The countdown label starts empty, and the ad fills it through the handle in the result.
  Label& plateLabel = Text(plateText, rewarded ? 50 : 58, rewarded ? "" : art.playText);

  // A direct child of the root so that it is found as "HouseAd/closeButton"; drawn last, on top.
  auto& close = Node(engine, "closeButton", root);
  // Half the card's size less 20 gives an offset of 420 and 620 from the centre, near the card's
  // corner. The button is not a child of the card, so it stays in place only while both share the
  // same centre anchor.
  close.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {kCardWidth / 2 - 20, kCardHeight / 2 - 20}, {130, 130});
  Picture(close, art.closeSprite, true).preserveAspect = true;
  close.AddComponent<Button>().AddListener(std::move(onClose));

  HouseAdCard result;
  result.root = Ref<GameObject>(root);
  // Stays empty on an interstitial card, so code that handles both kinds must check it before use.
  if (rewarded) result.countdown = Ref<Label>(plateLabel);
  return result;
}

void DropHouseAdCard(HouseAdCard& card) {
  if (auto* root = card.root.get()) root->engine().Destroy(*root);
  // Clears both handles, so a second call finds no root and does not destroy it again.
  card = {};
}

GameObject& BuildHouseBannerStrip(Engine& engine, const AdArt& art) {
  auto& root = engine.CreateObject("HouseBanner");
  // Over the game screens but under the windows, whose dark layer then dims it too.
  root.AddComponent<Canvas>().sortingOrder = 8;

  RectTransform* rect = nullptr;
  auto& strip = Node(engine, "strip", root, &rect);
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 0};
  rect->pivot = {0.5f, 0};
  rect->anchoredPosition = {0, 0};
  // The anchors already span the full width, so 0 adds nothing to it. Vertically they coincide,
  // which makes the second number the strip's actual height.
  rect->sizeDelta = {0, kHouseBannerHeight};
  // Taps on the strip stop there, as on a real banner view.
  Picture(strip, art.bannerSprite, true).sliceUnits = 48;

  auto& gift = Node(engine, "gift", strip);
  gift.GetComponent<RectTransform>()->Anchor({0, 0.5f}, {90, 0}, {110, 110});
  Picture(gift, art.giftSprite).preserveAspect = true;

  auto& text = Node(engine, "text", strip);
  text.GetComponent<RectTransform>()->Stretch(170, 10, 30, 10);
  Label& label = Text(text, 50, art.bannerText);
  label.wrap = false;
  // This is the child, not the canvas object above it: destroying only the strip would leave
  // "HouseBanner" behind.
  return strip;
}

}  // namespace brisolia
