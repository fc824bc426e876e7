/*
 * Builds interface objects in code, from a bare rectangle up to a whole closed window. Ui makes an
 * object with a RectTransform, Rect places it, and AddImage and AddLabel give it a look; the
 * buttons and MakeWindow are put together from these four. The builders return references or
 * pointers to what they added, and the caller attaches listeners or further components to them.
 * Sizes inside a button follow from its own size, so a new size needs no other change.
 */
#include "scene/Widgets.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Modal.h"

namespace brisolia::widgets {

namespace {
constexpr float kButtonSlice = 0.4f;  // the pill's round ends
// The panel rests at 0.62 of its size, so it is drawn large.
constexpr float kPanelWidth = 1300;
constexpr float kPanelSlice = 0.14f;
constexpr float kPanelSliceUnits = 90;
}  // namespace

GameObject& Ui(Engine& engine, const std::string& name, GameObject& parent) {
  auto& o = engine.CreateObject(name, &parent);
  o.AddComponent<RectTransform>();
  return o;
}

// Dereferences without a check, so the object must already have a RectTransform, as the ones made
// by Ui do.
RectTransform& Rect(GameObject& o) { return *o.GetComponent<RectTransform>(); }

Image& AddImage(GameObject& o, const std::string& sprite, bool takesTaps) {
  auto& image = o.AddComponent<Image>();
  image.sprite = sprite;
  image.raycastTarget = takesTaps;
  return image;
}

Label& AddLabel(GameObject& o, float size, const std::string& text, Color color) {
  auto& label = o.AddComponent<Label>();
  label.fontSize = size;
  label.text = text;
  label.color = color;
  label.outline = kOutline;
  return label;
}

Button& PillButton(Engine& engine, GameObject& parent, const std::string& name, const std::string& colour,
                   const std::string& caption, Vec2 anchor, Vec2 position, Vec2 size) {
  auto& o = Ui(engine, name, parent);
  Rect(o).Anchor(anchor, position, size);
  // The colour is pasted into the sprite path, so it has to match the end of a button sprite's
  // name. The plate takes the taps for the Button added to the same object below.
  auto& plate = AddImage(o, "Sprites/UI/button_" + colour, true);
  plate.sliceFraction = kButtonSlice;
  // The end caps grow with the height: a button 160 high gets 64 units, and its caption below a
  // font size of 73.6.
  plate.sliceUnits = size.y * 0.4f;
  auto& text = Ui(engine, "caption", o);
  Rect(text).Stretch(24, 18, 24, 10);  // the plate's lip sits at the bottom
  AddLabel(text, size.y * 0.46f, caption);
  return o.AddComponent<Button>();
}

Button& RoundButton(Engine& engine, GameObject& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                    Vec2 position, float size) {
  auto& o = Ui(engine, name, parent);
  Rect(o).Anchor(anchor, position, {size, size});
  AddImage(o, "Sprites/UI/button_round", true);
  auto& glyph = Ui(engine, "icon", o);
  // A fifth is left free on each side, so a 170 button has margins of 34 and an icon area of 102.
  Rect(glyph).Stretch(size * 0.2f, size * 0.2f, size * 0.2f, size * 0.2f);
  AddImage(glyph, icon).preserveAspect = true;
  return o.AddComponent<Button>();
}

WindowParts MakeWindow(Engine& engine, GameObject& canvas, const std::string& name, const std::string& title,
                       float height) {
  WindowParts w;
  w.root = &Ui(engine, name, canvas);
  Rect(*w.root).Stretch();

  auto& bg = Ui(engine, "bg", *w.root);
  Rect(bg).Stretch(-200, -200, -200, -200);  // past the edges of any window shape
  AddImage(bg, "", true).color = Color::Rgb(0x12021e, 0.72f);
  auto& bgFade = bg.AddComponent<FadeGroup>();

  w.panel = &Ui(engine, "modalWindow", *w.root);
  Rect(*w.panel).Anchor({0.5f, 0.5f}, {0, 40}, {kPanelWidth, height});
  auto& plate = AddImage(*w.panel, "Sprites/UI/panel", true);
  plate.sliceFraction = kPanelSlice;
  plate.sliceUnits = kPanelSliceUnits;
  auto& panelFade = w.panel->AddComponent<FadeGroup>();

  auto& header = Ui(engine, "header", *w.panel);
  Rect(header).Anchor({0.5f, 1}, {0, 20}, {820, 205});
  AddImage(header, "Sprites/UI/panel_header");
  auto& titleText = Ui(engine, "title", header);
  Rect(titleText).Stretch(40, 40, 40, 30);
  w.title = &AddLabel(titleText, 118, title);

  // The Modal sits on the root, beside whatever component the caller adds there, and drives the
  // two fade groups it is given here.
  auto& modal = w.root->AddComponent<Modal>();
  modal.bg = &bgFade;
  modal.modal = &panelFade;
  // Sets the closed state by hand: both layers transparent, the panel at the Modal's starting
  // scale, both inactive. The root itself stays active, so components on it are not switched off
  // along with the window.
  bgFade.alpha = 0;
  panelFade.alpha = 0;
  w.panel->localScale = modal.fromScale;
  bg.SetActive(false);
  w.panel->SetActive(false);
  w.modal = &modal;
  return w;
}

}  // namespace brisolia::widgets
