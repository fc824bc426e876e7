/*
 * Builds the two shop windows on the given canvas and adds the gold, health and heart offers to
 * places the menu has already made. BuildShops runs the steps in order and collects Refs in
 * ShopScreens, which later steps read: the gold shop button needs the GoldShop, and the answer to
 * playing without health needs the shop's modal and the heart offer. The menu must exist first,
 * since its places are found by name; a missing one is skipped with a warning. Click listeners
 * hold Refs and check them on every click, so a target that is gone is passed over.
 */
#include "scene/ShopScreens.h"

#include "account/Float72.h"
#include "account/FreeGoldEntry.h"
#include "account/FreeHealth.h"
#include "account/GoldShop.h"
#include "account/GoldWarningIcon.h"
#include "account/ShopItem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/Scenes.h"
#include "scene/Windows.h"
#include "screens/FreeHealthNotification.h"
#include "screens/Menu.h"
#include "screens/Modal.h"

namespace brisolia {

namespace {

using namespace widgets;

// The panel rests at 0.62 of its size, so it is drawn large, like the other windows.
constexpr float kRowHeight = 250;
constexpr float kRowsTop = -300;

/// A closed window with a close button on its panel.
WindowParts MakeShopWindow(Engine& engine, GameObject& canvas, const std::string& name, const std::string& title,
                           float height) {
  WindowParts w = MakeWindow(engine, canvas, name, title, height);
  Ref<Modal> ref(*w.modal);
  RoundButton(engine, *w.panel, "closeButton", "Sprites/UI/close", {1, 1}, {-40, -40}, 170).AddListener([ref] {
    if (auto* m = ref.get()) m->Hide();
  });
  return w;
}

// Ink-coloured text with a nearly opaque white outline; the label is returned so that callers can
// set its alignment or wrapping.
Label& InkText(GameObject& o, float size, const std::string& text) {
  auto& label = AddLabel(o, size, text, kInk);
  label.outline = Color{1, 1, 1, 0.9f};
  return label;
}

// Lays out one item from left to right: icon, name above the owned count, price, buy button. The
// price argument goes to both the label and item.price, so the two start out equal. The ShopItem
// is added last, once the icons and labels it is given exist.
ShopItem& ShopRow(Engine& engine, GameObject& panel, ShopItemType type, const std::string& name,
                  const std::string& title, int price, float y) {
  auto& row = Ui(engine, name, panel);
  Rect(row).Anchor({0.5f, 1}, {0, y}, {1150, kRowHeight - 20});

  // All four icons are there; the entry switches on the one of its type.
  ShopItemIcons icons;
  // Each entry points at a field of icons, so storing through kinds[i].first fills the struct that
  // the item gets below. The same index picks from iconNames, so both arrays must keep one order.
  const std::pair<Ref<GameObject>*, const char*> kinds[] = {{&icons.Health, "Sprites/UI/health"},
                                                            {&icons.Dynamite, "Sprites/Boosters/dynamite"},
                                                            {&icons.Bomb, "Sprites/Boosters/bomb"},
                                                            {&icons.Spinner, "Sprites/Boosters/spinner"}};
  const char* iconNames[] = {"healthIcon", "dynamiteIcon", "bombIcon", "spinnerIcon"};
  for (int i = 0; i < 4; ++i) {
    auto& icon = Ui(engine, iconNames[i], row);
    Rect(icon).Anchor({0, 0.5f}, {110, 0}, {180, 180});
    AddImage(icon, kinds[i].second).preserveAspect = true;
    icon.SetActive(false);
    *kinds[i].first = &icon;
  }

  // What it is, and how many the player has.
  auto& itemName = Ui(engine, "name", row);
  Rect(itemName).Anchor({0, 0.5f}, {230, 42}, {340, 90}, {0, 0.5f});
  InkText(itemName, 58, title).align = TextAlign::Left;
  auto& owned = Ui(engine, "owned", row);
  // Pivot x is 0, so the x positions are left edges: this word covers 230 to 360 and the count
  // starts at 372, a gap of 12.
  Rect(owned).Anchor({0, 0.5f}, {230, -48}, {130, 80}, {0, 0.5f});
  auto& ownedLabel = InkText(owned, 44, "have");
  ownedLabel.align = TextAlign::Left;
  ownedLabel.color = Color::Rgb(0x9a5aa6);
  auto& count = Ui(engine, "countText", row);
  Rect(count).Anchor({0, 0.5f}, {372, -46}, {150, 90}, {0, 0.5f});
  auto& countLabel = InkText(count, 72, "0");
  countLabel.align = TextAlign::Left;

  auto& priceGroup = Ui(engine, "price", row);
  Rect(priceGroup).Anchor({0.5f, 0.5f}, {115, 0}, {300, 120});
  auto& gold = Ui(engine, "gold", priceGroup);
  Rect(gold).Anchor({0, 0.5f}, {50, 0}, {100, 100});
  AddImage(gold, "Sprites/UI/gold").preserveAspect = true;
  auto& priceText = Ui(engine, "priceText", priceGroup);
  Rect(priceText).Anchor({0, 0.5f}, {200, 0}, {180, 120});
  auto& priceLabel = InkText(priceText, 80, std::to_string(price));

  auto& buy = PillButton(engine, row, "buyButton", "green", "Buy", {1, 0.5f}, {-170, 0}, {300, 164});

  auto& item = row.AddComponent<ShopItem>();
  item.type = type;
  item.price = price;
  item.icons = icons;
  item.countText = &countLabel;
  item.priceText = &priceLabel;
  Ref<ShopItem> ref(item);
  buy.AddListener([ref] {
    if (auto* i = ref.get()) i->Buy();
  });
  return item;
}

/// Makes a place of the menu (an image) into a button.
Button& MakeButton(GameObject& place) {
  // The menu adds these images without asking for taps, so that is switched on here. A Button
  // already present is reused rather than doubled.
  if (auto* image = place.GetComponent<Image>()) image->raycastTarget = true;
  if (auto* button = place.GetComponent<Button>()) return *button;
  return place.AddComponent<Button>();
}

// Returns null after the warning, so the caller leaves out that part and the rest of the shops
// still gets built.
GameObject* FindOrWarn(Engine& engine, const std::string& name) {
  auto* o = engine.Find(name);
  if (!o) Log::Warn("shops: the menu has no ", name, "; left out");
  return o;
}

/// Play at 0 health: the button says "no", then points to more health: the heart offer when it
/// is up, else the shop (which sells health).
std::function<void()> NoHealthAnswer(Engine& engine, const ShopScreens& shops) {
  // The Refs are copied when the answer is made, so shops must already hold the offer and the
  // modal; one filled in later would not be seen. With no offer at all, the answer falls through
  // to the shop.
  Ref<GameObject> start(engine.Find("startButton"));
  Ref<Float72> offer = shops.float72;
  Ref<Modal> shop = shops.boosterShopModal;
  return [start, offer, shop] {
    if (auto* s = start.get()) Tween::Shake(*s, 26, 0.45f);
    auto* heart = offer.get();
    if (heart && heart->visible) {
      // A visible offer ends the answer here, even without a label to pulse, so the shop does not
      // open as well.
      if (auto* label = heart->text.get()) Tween::Pulse(label->gameObject(), 1.35f, 0.14f, 0.3f);
      return;
    }
    // After the shake has been seen.
    if (auto* m = shop.get())
      Tween::Float(
          Ref<Object>(m), [] { return 0.f; }, [](float) {}, 1.f, 0.4f)
          .OnComplete([shop] {
            // The tween reads a constant and writes nothing: it serves only as a timer. The modal
            // is looked up again because it may have gone in the meantime.
            if (auto* modal = shop.get()) modal->Show();
          });
  };
}

}  // namespace

void BuildBoosterShop(Engine& engine, GameObject& canvas, ShopScreens& out) {
  WindowParts w = MakeShopWindow(engine, canvas, "BoosterShop", "Shop", 1330);
  struct Entry {
    ShopItemType type;
    const char* name;
    const char* title;
    int price;
  };
  const Entry entries[] = {{ShopItemType::Health, "healthItem", "Heart", prices::kHealth},
                           {ShopItemType::Dynamite, "dynamiteItem", "Dynamite", prices::kDynamite},
                           {ShopItemType::Bomb, "bombItem", "Bomb", prices::kBomb},
                           {ShopItemType::Spinner, "spinnerItem", "Spinner", prices::kSpinner}};
  // Rows are placed by their centres, down from the panel's top: -250, -500, -750, -1000. Each is
  // 230 high in a step of 250, so the first covers -135 to -365 and the next starts at -385.
  float y = kRowsTop + 50;
  for (const auto& e : entries) {
    // Indexed by the type's value, not by the row's place, so reordering the entries moves rows on
    // screen without changing which slot an item lands in.
    out.items[static_cast<int>(e.type)] = &ShopRow(engine, *w.panel, e.type, e.name, e.title, e.price, y);
    y -= kRowHeight;
  }
  out.boosterShopModal = w.modal;
}

// Fills out.goldShop and out.freeGoldEntry. The window is opened through GoldShop::Show, not by
// its modal directly, and the shop's warning icon is linked later by BuildShops.
void BuildGoldShop(Engine& engine, GameObject& canvas, const std::string& rewardedAdUnitId, ShopScreens& out) {
  WindowParts w = MakeShopWindow(engine, canvas, "GoldShop", "Gold", 900);
  auto& text = Ui(engine, "text", *w.panel);
  Rect(text).Anchor({0.5f, 1}, {0, -300}, {1150, 200});
  InkText(text, 68, "Watch a short video\nfor " + std::to_string(FreeGoldEntry::kReward) + " gold").wrap = true;

  // The reward itself, large: a heap of coins and its amount.
  auto& reward = Ui(engine, "reward", *w.panel);
  // Measured from the bottom: the reward covers 290 to 490, above the button's 75 to 265. In a
  // height of 900 the text's lower edge is at 500, so the three do not overlap.
  Rect(reward).Anchor({0.5f, 0}, {0, 390}, {700, 200});
  // Later children draw over earlier ones, so the top coin at y 60 comes last and lies over the
  // other two.
  const Vec2 heap[] = {{-230, -10}, {-150, 20}, {-190, 60}};
  for (auto at : heap) {
    auto& coin = Ui(engine, "coin", reward);
    Rect(coin).Anchor({0.5f, 0.5f}, at, {150, 150});
    AddImage(coin, "Sprites/UI/gold").preserveAspect = true;
  }
  auto& amount = Ui(engine, "amount", reward);
  Rect(amount).Anchor({0.5f, 0.5f}, {110, 10}, {420, 180});
  AddLabel(amount, 140, "+" + std::to_string(FreeGoldEntry::kReward), Color::Rgb(0xffe066));

  auto& button = PillButton(engine, *w.panel, "freeGoldButton", "orange", "Free gold", {0.5f, 0}, {0, 170}, {640, 190});
  auto& entry = button.gameObject().AddComponent<FreeGoldEntry>();
  entry.adUnitId = rewardedAdUnitId;
  entry.button = &button;
  // PillButton makes the caption itself and returns only the button, so the label has to be looked
  // up.
  entry.buttonText = button.gameObject().GetComponentInChildren<Label>();
  Ref<FreeGoldEntry> ref(entry);
  button.AddListener([ref] {
    if (auto* e = ref.get()) e->HandleClick();
  });

  auto& shop = w.root->AddComponent<GoldShop>();
  shop.modal = w.modal;
  shop.freeGoldEntry = &entry;
  out.goldShop = &shop;
  out.freeGoldEntry = &entry;
}

FreeHealth& BuildFreeHealth(Engine& engine, GameObject& parent, const std::string& timeServer, Vec2 position) {
  constexpr float kSize = 116;
  auto& place = Ui(engine, "freeHealth", parent);
  // At the position BuildShops passes, {0, -240}, the square covers y -182 to -298 in the column.
  // The gold shop's caption above it ends at -155, so 27 stay free.
  Rect(place).Anchor({0.5f, 0.5f}, position, {kSize, kSize});

  // The countdown: a clock with the time under it.
  auto& time = Ui(engine, "timeText", place);
  // Nudged right: the column hugs the screen's left edge.
  Rect(time).Anchor({0.5f, 0}, {10, -10}, {140, 56}, {0.5f, 1});
  auto& timeLabel = AddLabel(time, 38, "");
  auto& clock = Ui(engine, "clock", place);
  Rect(clock).Stretch(10, 10, 10, 10);
  AddImage(clock, "Sprites/UI/clock").preserveAspect = true;

  // The claim control is the "+2" itself: hidden, and so untouchable, unless the gift is ready.
  auto& get = Ui(engine, "getText", place);
  Rect(get).Stretch();
  AddImage(get, "Sprites/UI/gift", true).preserveAspect = true;
  auto& getLabel = AddLabel(get, 56, "+2");
  getLabel.valign = TextVAlign::Bottom;
  auto& claim = get.AddComponent<Button>();
  // Both the claim and the countdown start switched off, leaving only the clock in view;
  // FreeHealth holds the labels and the button of the two.
  get.SetActive(false);
  time.SetActive(false);

  auto& health = place.AddComponent<FreeHealth>();
  health.url = timeServer;
  health.timeText = &timeLabel;
  health.getText = &getLabel;
  health.claimButton = &claim;
  Ref<FreeHealth> ref(health);
  claim.AddListener([ref] {
    if (auto* h = ref.get()) h->GetHealth();
  });
  return health;
}

// Puts two hearts in the same rectangle: a tappable one with the caption, which starts inactive,
// and a plain one that starts transparent. Float72 gets the caption's label and the plain heart's
// fade.
Float72& BuildFloat72(Engine& engine, GameObject& rect) {
  auto& text = Ui(engine, "text", rect);
  Rect(text).Stretch();
  AddImage(text, "Sprites/UI/health", true).preserveAspect = true;
  auto& label = AddLabel(text, 56, "+" + std::to_string(Float72::kHealth));
  label.valign = TextVAlign::Bottom;
  auto& button = text.AddComponent<Button>();
  text.SetActive(false);

  auto& heart = Ui(engine, "heart", rect);
  Rect(heart).Stretch();
  AddImage(heart, "Sprites/UI/health").preserveAspect = true;
  auto& fade = heart.AddComponent<FadeGroup>();
  // This heart is drawn over the tappable one and covers all of it, so it must let taps through to
  // the button beneath.
  fade.blocksRaycasts = false;
  fade.alpha = 0;

  auto& offer = rect.AddComponent<Float72>();
  offer.text = &label;
  offer.heart = &fade;
  Ref<Float72> ref(offer);
  button.AddListener([ref] {
    if (auto* f = ref.get()) f->HandleClick();
  });
  return offer;
}

// Call it after the menu is built and before the scene adds button sounds, so that the buttons
// made here click too.
ShopScreens BuildShops(Engine& engine, GameObject& canvas, const SceneSettings& settings) {
  ShopScreens out;
  BuildBoosterShop(engine, canvas, out);
  BuildGoldShop(engine, canvas, settings.adUnitRewarded, out);

  if (auto* place = FindOrWarn(engine, "menuLeftButtons/shopButton")) {
    Ref<Modal> modal = out.boosterShopModal;
    MakeButton(*place).AddListener([modal] {
      if (auto* m = modal.get()) m->Show();
    });
  }
  if (auto* place = FindOrWarn(engine, "menuLeftButtons/goldShopButton")) {
    Ref<GoldShop> shop = out.goldShop;
    MakeButton(*place).AddListener([shop] {
      if (auto* s = shop.get()) s->Show();
    });
    auto& badge = Ui(engine, "badge", *place);
    Rect(badge).Anchor({1, 1}, {-14, -14}, {48, 48});
    AddImage(badge, "Sprites/UI/badge");
    // The component sits on the button rather than on the badge, so switching the badge off does
    // not switch off its own object.
    auto& warning = place->AddComponent<GoldWarningIcon>();
    warning.icon = &badge;
    out.goldWarningIcon = &warning;
    // The gold shop was built before this badge existed, so the link is made only now.
    if (auto* shopComponent = out.goldShop.get()) shopComponent->goldWarningIcon = &warning;
  }
  // Under the two shop buttons, so that it slides away with them.
  if (auto* column = FindOrWarn(engine, "menuLeftButtons"))
    out.freeHealth = &BuildFreeHealth(engine, *column, settings.timeServer, {0, -240});
  if (auto* place = FindOrWarn(engine, "float72")) out.float72 = &BuildFloat72(engine, *place);
  // The menu runs it when it starts, after its own first steps.
  if (auto* menu = FindOrWarn(engine, "Menu")) {
    // DeliverLaunch looks for this component on the object named "Menu", so it has to stay on that
    // object.
    menu->AddComponent<FreeHealthNotification>();
    // This must follow the heart offer and the booster shop, because NoHealthAnswer copies both
    // Refs out of out right away.
    if (auto* m = menu->GetComponent<Menu>()) m->onNoHealth = NoHealthAnswer(engine, out);
  }
  return out;
}

}  // namespace brisolia
