/*
 * Builds the game's dialogs on a canvas and wires their buttons. Each builder starts from
 * MakeWindow, fills the panel, adds the window's own component to the root where it has one, and
 * stores references in the shared Windows result. Buttons that only dismiss a window mostly hide
 * its Modal directly, while those with a game effect call the window's component. The listeners
 * hold a Ref and test it on every tap, so a tap after the target is gone does nothing; the quit
 * button, which holds the engine itself, is the exception.
 */
#include "scene/Windows.h"

#include <array>

#include "platform/AppEvents.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameOver.h"
#include "screens/LevelEndShow.h"
#include "screens/Modal.h"
#include "screens/OutOfMoves.h"
#include "screens/Pause.h"
#include "screens/ResetLevels.h"
#include "sound/Settings.h"
#include "sound/Switch.h"

namespace brisolia {

namespace {

using namespace widgets;

// Window buttons, in panel units: 156 at the panel's 0.62 is 48 px in a 540 x 960 window.
constexpr float kButtonHeight = 160;
constexpr float kBottomRowY = 178;  // its lower edge clear of the panel's rim
// Sits 177 above the bottom row; with buttons 160 high that leaves a gap of 17 between Next and
// the row under it.
constexpr float kNextY = 355;

/// Text on the panel's cream inside.
Label& PanelText(Engine& engine, GameObject& panel, const std::string& name, const std::string& text, Vec2 anchor,
                 Vec2 position, Vec2 size, float fontSize) {
  auto& o = Ui(engine, name, panel);
  Rect(o).Anchor(anchor, position, size);
  auto& label = AddLabel(o, fontSize, text, kInk);
  // Replaces the dark outline set by AddLabel: the ink here is dark on a light panel, so a light
  // edge suits it.
  label.outline = Color{1, 1, 1, 0.9f};
  label.wrap = true;
  return label;
}

/// An icon with a number on a dark counter plate, as the menu header shows them.
Label& IconCounter(Engine& engine, GameObject& parent, const std::string& icon, const std::string& text) {
  auto& plate = Ui(engine, "counter", parent);
  // The plate spans -160 to 260 across its parent and the icon -255 to -85, so the icon covers the
  // plate's first 75 units. The number's inset of 90 keeps it clear of the icon.
  Rect(plate).Anchor({0.5f, 0.5f}, {50, 0}, {420, 150});
  AddImage(plate, "Sprites/UI/counter").sliceUnits = 75;
  plate.GetComponent<Image>()->sliceFraction = 0.45f;
  auto& picture = Ui(engine, "icon", parent);
  Rect(picture).Anchor({0.5f, 0.5f}, {-170, 0}, {170, 170});
  AddImage(picture, icon).preserveAspect = true;
  auto& number = Ui(engine, "text", plate);
  Rect(number).Stretch(90, 0, 20, 0);
  return AddLabel(number, 104, text, Color::Rgb(0xffe066));
}

// Builds one window for both ways a level can end. It starts with the win title and win height,
// and GameOver gets the title label and the panel's rectangle so that both can be changed later.
// GameOver and LevelEndShow work on the same star images and gold label, so those must exist
// before LevelEndShow is filled in.
void BuildGameOver(Engine& engine, GameObject& canvas, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "GameOver", "win", GameOver::kWinHeight);
  auto& panel = *w.panel;
  auto& end = w.root->AddComponent<GameOver>();
  end.title = w.title;
  end.modalWindow = &Rect(panel);

  auto& stars = Ui(engine, "starsContainer", panel);
  Rect(stars).Anchor({0.5f, 1}, {0, -315}, {900, 240});
  const std::array<Vec2, 3> places = {Vec2{-270, -10}, Vec2{0, 20}, Vec2{270, -10}};
  std::array<Image*, 3> slots{};
  for (int i = 0; i < 3; ++i) {
    const float size = i == 1 ? 250.f : 210.f;  // the middle one stands out
    // Each place holds two images of the same size: the slot first, then the star over it. The
    // slot starts disabled, so at first only the star's image can be seen.
    auto& slot = Ui(engine, "slot" + std::to_string(i), stars);
    Rect(slot).Anchor({0.5f, 0.5f}, places[i], {size, size});
    slots[i] = &AddImage(slot, end.starEmpty);
    slots[i]->preserveAspect = true;
    slots[i]->SetEnabled(false);
    auto& s = Ui(engine, "star" + std::to_string(i), stars);
    Rect(s).Anchor({0.5f, 0.5f}, places[i], {size, size});
    auto& image = AddImage(s, end.starEmpty);
    image.preserveAspect = true;
    end.stars[i] = &image;
  }
  end.starsContainer = &stars;

  auto& gold = Ui(engine, "goldContainer", panel);
  Rect(gold).Anchor({0.5f, 1}, {0, -490}, {700, 160});
  // Scaling the container shrinks the icon and number with it: 700 by 160 takes up 560 by 128.
  gold.localScale = {0.8f, 0.8f, 1};  // room for Next under it
  end.goldText = &IconCounter(engine, gold, "Sprites/UI/gold", "+0");
  end.goldContainer = &gold;

  // Added after the loop and the gold counter because it copies the references made there; filled
  // in earlier, it would get empty ones.
  auto& show = w.root->AddComponent<LevelEndShow>();
  for (int i = 0; i < 3; ++i) {
    show.stars[i] = end.stars[i];
    show.slots[i] = slots[i];
  }
  show.earnedSprite = end.star;
  show.goldText = end.goldText;
  // The counting number stands where the gold label does.
  auto& counting = Ui(engine, "goldCount", *end.goldText->gameObject().parent());
  Rect(counting).Stretch(90, 0, 20, 0);
  show.goldCount = &AddLabel(counting, 104, "", Color::Rgb(0xffe066));
  show.starSound = engine.audio().Load("Sounds/Star");

  // Shares its space with the star and gold rows, so showing it together with them would make them
  // overlap. It is a container of its own so that it can be switched separately.
  auto& health = Ui(engine, "healthContainer", panel);
  Rect(health).Anchor({0.5f, 1}, {0, -380}, {700, 170});
  end.healthText = &IconCounter(engine, health, "Sprites/UI/health", "0");
  end.healthContainer = &health;

  // One Ref is copied into the three listeners below, so none of them holds a bare pointer to the
  // component.
  Ref<GameOver> ref(end);
  // From the bottom: Retry and Menu clear of the panel's rim, then Next clear of them; every button
  // at least 48 px high in a 540 x 960 window (the panel stands at 0.62).
  auto& next =
      PillButton(engine, panel, "continueButton", "green", "Next", {0.5f, 0}, {0, kNextY}, {760, kButtonHeight});
  next.AddListener([ref] {
    if (auto* e = ref.get()) e->Continue();
  });
  // Next is the only button handed to GameOver; Retry and Menu work through their listeners alone.
  end.continueButton = &next.gameObject();
  PillButton(engine, panel, "restartButton", "orange", "Retry", {0.5f, 0}, {-250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([ref] {
        if (auto* e = ref.get()) e->Restart();
      });
  PillButton(engine, panel, "menuButton", "blue", "Menu", {0.5f, 0}, {250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([ref] {
        if (auto* e = ref.get()) e->OpenMenu();
      });

  end.winSound = engine.audio().Load("Sounds/Win");
  end.failSound = engine.audio().Load("Sounds/Fail");
  out.gameOver = &end;
}

// Builds the offer of more moves for watching a video. The component gets the ad unit, its Modal
// and the submit button, and both controls report to it, so it decides when the window goes away.
void BuildOutOfMoves(Engine& engine, GameObject& canvas, const std::string& adUnitId, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "OutOfMoves", "Out of moves!", 820);
  auto& panel = *w.panel;
  // The longest title: smaller, with room to the ribbon's ends.
  w.title->fontSize = 80;
  Rect(w.title->gameObject()).Stretch(110, 44, 110, 30);
  auto& offer = w.root->AddComponent<OutOfMoves>();
  offer.adUnitId = adUnitId;
  offer.modal = w.modal;

  PanelText(engine, panel, "text", "Watch a short video\nto keep playing", {0.5f, 1}, {0, -300}, {1100, 230}, 84);

  Ref<OutOfMoves> ref(offer);
  auto& submit = PillButton(engine, panel, "submitButton", "green", "+20 moves", {0.5f, 0}, {0, 170}, {860, 190});
  submit.AddListener([ref] {
    if (auto* o = ref.get()) o->Submit();
  });
  // A child of the button, placed from its left edge. AddImage leaves taps off by default, so a
  // tap on the icon still lands on the button's plate.
  auto& play = Ui(engine, "play", submit.gameObject());
  Rect(play).Anchor({0, 0.5f}, {95, 6}, {110, 110});
  AddImage(play, "Sprites/UI/play").preserveAspect = true;
  offer.button = &submit;

  // Goes through OutOfMoves instead of hiding the Modal, unlike the close buttons of the other
  // windows: turning down the offer is an answer the component has to hear about.
  RoundButton(engine, panel, "closeButton", "Sprites/UI/close", {1, 1}, {-40, -40}, 170).AddListener([ref] {
    if (auto* o = ref.get()) o->Close();
  });
  out.outOfMoves = &offer;
}

// Resume needs only the Modal, while Menu needs the Pause component, so each listener captures
// just the one it uses. The two buttons are 460 wide with centres 500 apart, which leaves 40
// between them.
void BuildPause(Engine& engine, GameObject& canvas, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "Pause", "Paused", 720);
  auto& panel = *w.panel;
  auto& pause = w.root->AddComponent<Pause>();
  PanelText(engine, panel, "text", "Leave the level?\nThis try will be lost.", {0.5f, 1}, {0, -280}, {1150, 200}, 68);
  Ref<Pause> ref(pause);
  Ref<Modal> modal(w.modal);
  PillButton(engine, panel, "closeButton", "green", "Resume", {0.5f, 0}, {-250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([modal] {
        if (auto* m = modal.get()) m->Hide();
      });
  PillButton(engine, panel, "menuButton", "blue", "Menu", {0.5f, 0}, {250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([ref] {
        if (auto* p = ref.get()) p->OpenMenu();
      });
  out.pause = &pause;
  out.pauseModal = w.modal;
}

// This window has no component of its own: one button hides the Modal and the other asks the
// application to quit.
void BuildQuit(Engine& engine, GameObject& canvas, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "QuitGame", "Quit?", 720);
  auto& panel = *w.panel;
  PanelText(engine, panel, "text", "Close Brisolia?\nYour progress is saved.", {0.5f, 1}, {0, -280}, {1150, 200}, 72);
  Ref<Modal> modal(w.modal);
  PillButton(engine, panel, "closeButton", "green", "Stay", {0.5f, 0}, {-250, 130}, {460, 170}).AddListener([modal] {
    if (auto* m = modal.get()) m->Hide();
  });
  // A plain pointer, so the engine must outlive this button. AppEvents is looked up at the tap,
  // not while the window is being built.
  Engine* e = &engine;
  PillButton(engine, panel, "quitButton", "pink", "Quit", {0.5f, 0}, {250, 130}, {460, 170}).AddListener([e] {
    e->Context<AppEvents>().RequestQuit();
  });
  out.quitModal = w.modal;
}

// Opening this window changes nothing by itself: only the confirm button calls Reset, and Cancel
// just hides the Modal.
void BuildResetLevels(Engine& engine, GameObject& canvas, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "ResetLevels", "Start over?", 720);
  auto& panel = *w.panel;
  w.title->fontSize = 100;
  auto& reset = w.root->AddComponent<ResetLevels>();
  PanelText(engine, panel, "text", "Play every level again\nfrom level 1", {0.5f, 1}, {0, -280}, {1150, 200}, 72);
  Ref<ResetLevels> ref(reset);
  Ref<Modal> modal(w.modal);
  PillButton(engine, panel, "closeButton", "grey", "Cancel", {0.5f, 0}, {-250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([modal] {
        if (auto* m = modal.get()) m->Hide();
      });
  PillButton(engine, panel, "confirmButton", "pink", "Reset", {0.5f, 0}, {250, kBottomRowY}, {460, kButtonHeight})
      .AddListener([ref] {
        if (auto* r = ref.get()) r->Reset();
      });
  out.resetLevels = &reset;
  out.resetModal = w.modal;
}

/// A switch row: a caption on the left, the track with its sliding knob on the right.
Switch& SwitchRow(Engine& engine, GameObject& panel, const std::string& key, const std::string& caption, float y) {
  PanelText(engine, panel, key + "Label", caption, {0.5f, 1}, {-230, y}, {560, 150}, 92).align = TextAlign::Left;

  // The control is finger-sized (its unseen plate takes the taps); the track drawn inside it is smaller.
  auto& track = Ui(engine, "switch_" + key, panel);
  // The touch area is 336 by 176 around a drawn track of 256 by 128, which adds 40 at each side
  // and 24 above and below.
  Rect(track).Anchor({0.5f, 1}, {330, y}, {336, 176});
  AddImage(track, "", true).color = Color{1, 1, 1, 0};
  auto& trackImage = Ui(engine, "track", track);
  Rect(trackImage).Anchor({0.5f, 0.5f}, {0, 0}, {256, 128});
  AddImage(trackImage, "Sprites/UI/switch_track");
  auto& onObject = Ui(engine, "on", trackImage);
  Rect(onObject).Stretch();
  auto& onPlate = AddImage(onObject, "Sprites/UI/button_green");
  onPlate.sliceFraction = 0.4f;
  onPlate.sliceUnits = 52;
  auto& onLook = onObject.AddComponent<FadeGroup>();
  // The green "on" look covers the whole track, so its group must let taps through to the control
  // beneath it.
  onLook.blocksRaycasts = false;
  // No screen rectangle: the knob slides by its local x over the track.
  auto& knob = engine.CreateObject("knob", &track);
  // The knob has no RectTransform, so the visible face is a child that has one and moves along
  // with it. At 118 in a track 128 high it keeps a margin of 5.
  auto& face = Ui(engine, "face", knob);
  Rect(face).Anchor({0.5f, 0.5f}, {0, 0}, {118, 118});
  AddImage(face, "Sprites/UI/switch_knob");

  auto& control = track.AddComponent<Switch>();
  // The same key names the row's objects and identifies the Switch, so each row needs a key of its
  // own.
  control.key = key;
  control.defaultValue = true;
  control.on = &onLook;
  control.button = &knob;
  Ref<Switch> ref(control);
  track.AddComponent<Button>().AddListener([ref] {
    if (auto* s = ref.get()) s->Toggle();
  });
  return control;
}

void BuildSettings(Engine& engine, GameObject& canvas, Windows& out) {
  WindowParts w = MakeWindow(engine, canvas, "Settings", "Settings", 880);
  auto& panel = *w.panel;
  auto& settings = w.root->AddComponent<Settings>();
  // Rows stand 200 apart and the touch areas are 176 high, so 24 units stay free between
  // neighbours. A further row would go at -850 and need a panel taller than 880.
  settings.music = &SwitchRow(engine, panel, "music", "Music", -250);
  settings.sounds = &SwitchRow(engine, panel, "sounds", "Sounds", -450);
  SwitchRow(engine, panel, "hints", "Hints", -650);  // read where it matters, by its preference
  Ref<Modal> modal(w.modal);
  RoundButton(engine, panel, "closeButton", "Sprites/UI/close", {1, 1}, {-40, -40}, 170).AddListener([modal] {
    if (auto* m = modal.get()) m->Hide();
  });
  out.settings = &settings;
  out.settingsModal = w.modal;
}

}  // namespace

// Each builder writes only its own fields of the result and reads none of the others', so they do
// not depend on one another. The ad unit is used by the out-of-moves window alone.
Windows BuildWindows(Engine& engine, GameObject& canvas, const std::string& rewardedAdUnitId) {
  Windows out;
  BuildGameOver(engine, canvas, out);
  BuildOutOfMoves(engine, canvas, rewardedAdUnitId, out);
  BuildPause(engine, canvas, out);
  BuildResetLevels(engine, canvas, out);
  BuildSettings(engine, canvas, out);
  BuildQuit(engine, canvas, out);
  return out;
}

}  // namespace brisolia
