#include "platform/ui/UiSystem.h"

#include <limits>
#include <optional>

#include <algorithm>
#include <limits>

#include "platform/Backend.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Markup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingLift.h"

namespace brisolia {

namespace {

/// `drawn`: the placement as drawn, with a held button's shrink; hit tests use the resting one,
/// so a release at the button's edge still lands on it.
UiPlacement Child(const GameObject& child, const FadeGroup* fade, const UiPlacement& parent, bool drawn) {
  UiPlacement p = parent;
  Vec2 pivotPos;
  if (auto* r = child.GetComponent<RectTransform>()) {
    const RectF& pr = parent.rect;
    Vec2 aMin{pr.x + pr.w * r->anchorMin.x, pr.y + pr.h * r->anchorMin.y};
    Vec2 aMax{pr.x + pr.w * r->anchorMax.x, pr.y + pr.h * r->anchorMax.y};
    Vec2 size{aMax.x - aMin.x + r->sizeDelta.x, aMax.y - aMin.y + r->sizeDelta.y};
    pivotPos = {aMin.x + (aMax.x - aMin.x) * r->pivot.x + r->anchoredPosition.x,
                aMin.y + (aMax.y - aMin.y) * r->pivot.y + r->anchoredPosition.y};
    p.rect = {pivotPos.x - size.x * r->pivot.x, pivotPos.y - size.y * r->pivot.y, size.x, size.y};
  } else {
    p.rect = parent.rect;
    p.rect.x += child.localPosition().x;
    p.rect.y += child.localPosition().y;
    pivotPos = {p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2};
  }
  const Vec3 s = child.localScale;
  p.ox = parent.ox + parent.sx * (pivotPos.x - s.x * pivotPos.x);
  p.oy = parent.oy + parent.sy * (pivotPos.y - s.y * pivotPos.y);
  p.sx = parent.sx * s.x;
  p.sy = parent.sy * s.y;
  if (drawn)
    if (auto* b = child.GetComponent<Button>(); b && b->pressDepth > 0) {
      // Shrinks about the rectangle's centre, whatever the pivot.
      const float k = 1 - (1 - Button::kPressedScale) * b->pressDepth;
      p.ox += p.sx * (p.rect.x + p.rect.w / 2) * (1 - k);
      p.oy += p.sy * (p.rect.y + p.rect.h / 2) * (1 - k);
      p.sx *= k;
      p.sy *= k;
    }
  if (fade) {
    p.alpha *= std::clamp(fade->alpha, 0.f, 1.f);
    if (fade->alpha <= 0.001f || !fade->blocksRaycasts) p.takesTaps = false;
  }
  return p;
}

UiPlacement Child(const GameObject& child, const UiPlacement& parent, bool drawn = false) {
  return Child(child, child.GetComponent<FadeGroup>(), parent, drawn);
}

/// A button a player could use, on an object whose name ends with `nameEnd`.
Button* UsableButton(const GameObject& o, std::string_view nameEnd) {
  if (!o.name.ends_with(nameEnd)) return nullptr;
  auto* b = o.GetComponent<Button>();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

/// An object on the way down a tap walk, placed only once something under it is picked: most
/// holders hold nothing a walk looks for.
struct Lazy {
  const Lazy* up;            // null: a canvas, placed from the start or by `ui`
  const GameObject* object;  // null: a canvas placed from the start
  const FadeGroup* fade;     // the object's, looked up already
  mutable std::optional<UiPlacement> p;
  const UiSystem* ui = nullptr;
  const UiPlacement& Placement() const {
    if (!p) {
      if (up) {
        p = Child(*object, fade, up->Placement(), false);
      } else {
        UiPlacement canvas;
        ui->Place(*object, canvas);
        p = canvas;
      }
    }
    return *p;
  }
};

/// Visits the active objects under `object` that take taps and that `wanted` picks, depth first
/// in drawing order (nothing under a subtree that does not take taps can take them: a fade group
/// only ever turns taps off for what it holds). An object is placed only when it or something
/// under it is picked. Templates: no call through a std::function for each object a walk meets.
template <class Wanted, class Visit>
void WalkTaps(const GameObject& object, const Lazy& at, const Wanted& wanted, const Visit& visit) {
  for (auto& child : object.children()) {
    if (!child->activeSelf() || !child->exists()) continue;
    auto* const picked = wanted(*child);
    const bool holds = !child->children().empty();
    if (!picked && !holds) continue;
    // What a placement would say of taps: the walk only goes down where the parent takes them.
    auto* const fade = child->GetComponent<FadeGroup>();
    if (fade && (fade->alpha <= 0.001f || !fade->blocksRaycasts)) continue;
    const Lazy here{&at, child.get(), fade, std::nullopt};
    if (picked) visit(*child, *picked, here.Placement());
    if (holds) WalkTaps(*child, here, wanted, visit);
  }
}

/// From a canvas placed as `root`.
template <class Wanted, class Visit>
void WalkTaps(const GameObject& canvas, const UiPlacement& root, const Wanted& wanted, const Visit& visit) {
  const Lazy top{nullptr, nullptr, nullptr, root};
  WalkTaps(canvas, top, wanted, visit);
}

}  // namespace

float UiSystem::ScaleFactor(const Canvas& canvas) const {
  Vec2 screen = engine_.screenSize();
  return std::min(screen.x / canvas.referenceResolution.x, screen.y / canvas.referenceResolution.y);
}

Vec2 UiSystem::CanvasSize(const Canvas& canvas) const {
  Vec2 screen = engine_.screenSize();
  float f = ScaleFactor(canvas);
  return {screen.x / f, screen.y / f};
}

bool UiSystem::Place(const GameObject& object, UiPlacement& out) const {
  // From the canvas down, as the walks place things: the parent's placement first.
  if (auto* canvas = object.GetComponent<Canvas>()) {
    UiPlacement p;
    const Vec2 size = CanvasSize(*canvas);
    p.rect = {0, 0, size.x, size.y};
    p.canvas = const_cast<Canvas*>(canvas);
    if (auto* fade = object.GetComponent<FadeGroup>()) {
      p.alpha = fade->alpha;
      if (fade->alpha <= 0.001f || !fade->blocksRaycasts) p.takesTaps = false;
    }
    out = p;
    return true;
  }
  UiPlacement parent;
  if (!object.parent() || !Place(*object.parent(), parent)) return false;
  out = Child(object, parent);
  return true;
}

RectF UiSystem::ToPixels(const UiPlacement& p) const {
  float f = p.canvas ? ScaleFactor(*p.canvas) : 1;
  float screenH = engine_.screenSize().y;
  float x0 = p.ox + p.sx * p.rect.x, x1 = p.ox + p.sx * (p.rect.x + p.rect.w);
  float y0 = p.oy + p.sy * p.rect.y, y1 = p.oy + p.sy * (p.rect.y + p.rect.h);
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {x0 * f, screenH - y1 * f, (x1 - x0) * f, (y1 - y0) * f};
}

RectF UiSystem::PixelRect(const GameObject& object) const {
  UiPlacement p;
  if (!Place(object, p)) return {};
  return ToPixels(p);
}

Vec2 UiSystem::PixelCentre(const GameObject& object) const {
  const RectF r = PixelRect(object);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void UiSystem::NoteCanvas(Canvas& canvas) { canvases_.emplace_back(&canvas); }

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  const auto byOrder = [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; };
  // Each root's first canvas, if it is awake, enabled and active: only a canvas that woke can be.
  std::vector<Canvas*> canvases = std::move(spareSorted_);
  canvases.clear();
  bool dead = false;
  for (const auto& ref : canvases_) {
    Canvas* c = ref.get();
    if (!c) {
      dead = true;
      continue;
    }
    const GameObject& o = c->gameObject();
    if (!o.parent() && c->isActiveAndEnabled() && o.GetComponent<Canvas>() == c) canvases.push_back(c);
  }
  if (dead) std::erase_if(canvases_, [](const Ref<Canvas>& ref) { return !ref.get(); });
  std::sort(canvases.begin(), canvases.end(), byOrder);
  if (std::adjacent_find(canvases.begin(), canvases.end(),
                         [](Canvas* a, Canvas* b) { return a->sortingOrder == b->sortingOrder; }) == canvases.end())
    return canvases;
  // Canvases of one order keep the roots' order.
  canvases.clear();
  for (auto& root : engine_.roots()) {
    if (!root->activeInHierarchy()) continue;
    if (auto* c = root->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(), byOrder);
  return canvases;
}

/// A sorted canvas list that gives its storage back when done with.
struct UiSystem::Sorted {
  const UiSystem& ui;
  std::vector<Canvas*> list = ui.SortedCanvases();
  ~Sorted() { ui.spareSorted_ = std::move(list); }
};

namespace {

constexpr float kFitShare = 0.94f;  // of the window width a fitted label may take

struct PlacedRun {
  TextRun run;
  float width;
};

void DrawLabel(const Label& label, const UiPlacement& p, RectF px, float f, Engine& engine, DrawList& out) {
  if (label.text.empty()) return;
  float scale = f * std::abs(p.sy);
  auto measure = [&](const std::string& text, float pixels) {
    if (auto* b = engine.backend()) return b->MeasureText(text, pixels, label.bold);
    return EstimateTextWidth(text, pixels);
  };
  auto lines = ParseMarkup(label.text, label.fontSize, label.color);
  if (label.fitWindow && !label.wrap) {
    const float room = engine.screenSize().x * kFitShare;
    float widest = 0;
    for (auto& line : lines) {
      float w = 0;
      for (auto& run : line) w += measure(run.text, run.size * scale);
      widest = std::max(widest, w);
    }
    if (widest > room) scale *= room / widest;
  }
  // Greedy word wrap inside the rectangle.
  std::vector<std::vector<PlacedRun>> placed;
  for (auto& line : lines) {
    std::vector<PlacedRun> current;
    float width = 0;
    for (auto& run : line) {
      float pixels = run.size * scale;
      if (!label.wrap) {
        float w = measure(run.text, pixels);
        current.push_back({run, w});
        width += w;
        continue;
      }
      size_t start = 0;
      while (start < run.text.size()) {
        size_t space = run.text.find(' ', start);
        std::string word = run.text.substr(start, space == std::string::npos ? std::string::npos : space - start + 1);
        start = space == std::string::npos ? run.text.size() : space + 1;
        float w = measure(word, pixels);
        if (width > 0 && width + w > px.w * 1.001f) {
          placed.push_back(std::move(current));
          current.clear();
          width = 0;
        }
        TextRun piece = run;
        piece.text = word;
        current.push_back({piece, w});
        width += w;
      }
    }
    placed.push_back(std::move(current));
  }
  std::vector<float> heights;
  float total = 0;
  for (auto& line : placed) {
    float size = 0;
    for (auto& r : line) size = std::max(size, r.run.size);
    if (size == 0) size = label.fontSize;
    heights.push_back(size * scale * label.lineSpacing);
    total += heights.back();
  }
  float y = px.y;
  if (label.valign == TextVAlign::Middle) y = px.y + (px.h - total) / 2;
  if (label.valign == TextVAlign::Bottom) y = px.y + px.h - total;
  for (size_t i = 0; i < placed.size(); ++i) {
    float width = 0;
    for (auto& r : placed[i]) width += r.width;
    float x = px.x;
    if (label.align == TextAlign::Center) x = px.x + (px.w - width) / 2;
    if (label.align == TextAlign::Right) x = px.x + px.w - width;
    for (auto& r : placed[i]) {
      float pixels = r.run.size * scale;
      DrawItem item;
      item.kind = DrawItem::Kind::Text;
      item.text = r.run.text;
      item.fontPixels = pixels;
      item.bold = label.bold;
      // Runs of one line share a baseline-ish bottom edge.
      item.dst = {x, y + heights[i] - pixels * label.lineSpacing, r.width, pixels * label.lineSpacing};
      item.color = r.run.color;
      item.color.a *= p.alpha;
      item.outline = label.outline;
      item.outline.a *= p.alpha;
      if (item.color.a > 0.001f && !r.run.text.empty()) out.items.push_back(item);
      x += r.width;
    }
    y += heights[i];
  }
}

}  // namespace

void UiSystem::DrawObject(GameObject& o, const UiPlacement& p, float f, DrawList& out) const {
  if (p.alpha <= 0.001f) return;
  RectF px = ToPixels(p);
  if (auto* image = o.GetComponent<Image>(); image && image->enabled()) {
    DrawItem item;
    item.kind = image->sprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
    item.sprite = image->sprite;
    item.dst = px;
    if (image->preserveAspect && image->aspect > 0) {
      // Fit the picture's own shape inside the rectangle, centred.
      float w = px.w, h = px.w / image->aspect;
      if (h > px.h) h = px.h, w = px.h * image->aspect;
      item.dst = {px.x + (px.w - w) / 2, px.y + (px.h - h) / 2, w, h};
    } else if (image->cover && image->aspect > 0) {
      float w = px.w, h = px.w / image->aspect;
      if (h < px.h) h = px.h, w = px.h * image->aspect;
      // Pixels run down, the anchor's y up.
      item.dst = {px.x + (px.w - w) * image->coverAnchor.x, px.y + (px.h - h) * (1 - image->coverAnchor.y), w, h};
    }
    item.rotation = image->rotation;
    item.color = image->color;
    if (auto* b = o.GetComponent<Button>(); b && !b->interactable)
      item.color = {item.color.r * 0.55f, item.color.g * 0.55f, item.color.b * 0.55f, item.color.a};
    else if (b && b->pressDepth > 0) {
      const float k = 1 - (1 - Button::kPressedShade) * b->pressDepth;
      item.color = {item.color.r * k, item.color.g * k, item.color.b * k, item.color.a};
    }
    item.color.a *= p.alpha;
    item.sliceFraction = image->sliceFraction;
    item.slicePixels = image->sliceUnits * f * std::abs(p.sx);
    if (item.color.a > 0.001f) out.items.push_back(item);
  }
  if (auto* label = o.GetComponent<Label>(); label && label->enabled()) DrawLabel(*label, p, px, f, engine_, out);
}

void UiSystem::Draw(DrawList& out) const {
  Draw(out, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void UiSystem::Draw(DrawList& out, int fromOrder, int toOrder) const {
  const auto inRange = [&](int order) { return order >= fromOrder && order <= toOrder; };
  struct Lifted {
    int order;
    GameObject* object;
    UiPlacement placement;
    float f;
  };
  std::vector<Lifted> lifted;
  // A canvas outside the range is still walked for the parts lifted out of it, and drawn not.
  std::function<void(GameObject&, const UiPlacement&, float, bool)> tree =
      [&](GameObject& object, const UiPlacement& parent, float f, bool draw) {
        for (auto& child : object.children()) {
          if (!child->activeSelf() || !child->exists()) continue;
          UiPlacement p = Child(*child, parent, true);
          if (auto* lift = child->GetComponent<SortingLift>(); lift && lift->lifted && lift->enabled()) {
            lifted.push_back({lift->sortingOrder, child.get(), p, f});
            continue;
          }
          if (draw) DrawObject(*child, p, f, out);
          tree(*child, p, f, draw);
        }
      };
  size_t next = 0;  // lifted parts drawn so far, lowest order first
  auto drawLifted = [&](int below) {
    std::stable_sort(lifted.begin() + next, lifted.end(),
                     [](const Lifted& a, const Lifted& b) { return a.order < b.order; });
    while (next < lifted.size() && lifted[next].order < below) {
      Lifted l = lifted[next++];  // a copy: drawing may lift more
      const bool draw = inRange(l.order);
      if (draw) DrawObject(*l.object, l.placement, l.f, out);
      tree(*l.object, l.placement, l.f, draw);
    }
  };
  const Sorted sorted{*this};
  for (Canvas* canvas : sorted.list) {
    drawLifted(canvas->sortingOrder);
    UiPlacement root;
    if (!Place(canvas->gameObject(), root)) continue;
    root.rect = {0, 0, CanvasSize(*canvas).x, CanvasSize(*canvas).y};
    tree(canvas->gameObject(), root, ScaleFactor(*canvas), inRange(canvas->sortingOrder));
  }
  drawLifted(std::numeric_limits<int>::max());
}

UiSystem::Hit UiSystem::HitTest(Vec2 pixel) const {
  const Sorted sorted{*this};
  for (auto it = sorted.list.rbegin(); it != sorted.list.rend(); ++it) {
    // What the canvas's placement would say of taps, before it is placed: most canvases hold
    // nothing that takes a tap, and a canvas is placed only once something on it does.
    const GameObject& root = (*it)->gameObject();
    const auto* fade = root.GetComponent<FadeGroup>();
    if (fade && (fade->alpha <= 0.001f || !fade->blocksRaycasts)) continue;
    const Lazy top{nullptr, &root, fade, std::nullopt, this};
    Hit hit;
    const auto target = [](GameObject& o) -> Image* {
      auto* image = o.GetComponent<Image>();
      return image && image->enabled() && image->raycastTarget ? image : nullptr;
    };
    WalkTaps(root, top, target, [&](GameObject& o, Image& image, const UiPlacement& p) {
      if (!ToPixels(p).Contains(pixel.x, pixel.y)) return;
      hit.object = &o;
      hit.image = &image;
    });
    if (!hit.object) continue;
    hit.overInterface = hit.image->countsAsInterface;
    for (GameObject* o = hit.object; o && !o->GetComponent<Canvas>(); o = o->parent()) {
      if (auto* b = o->GetComponent<Button>()) {
        if (b->isActiveAndEnabled()) hit.button = b;
        break;
      }
    }
    return hit;
  }
  return {};
}

std::vector<UiButtonInfo> UiSystem::Buttons() const { return Buttons({}); }

std::vector<UiButtonInfo> UiSystem::Buttons(std::string_view nameEnd) const {
  std::vector<UiButtonInfo> result;
  const Sorted sorted{*this};
  const auto usable = [nameEnd](const GameObject& o) { return UsableButton(o, nameEnd); };
  for (Canvas* canvas : sorted.list) {
    UiPlacement root;
    if (!Place(canvas->gameObject(), root) || !root.takesTaps) continue;
    WalkTaps(canvas->gameObject(), root, usable, [&](GameObject& o, Button& b, const UiPlacement& p) {
      result.push_back({&b, o.Path(), ToPixels(p)});
    });
  }
  return result;
}

std::vector<UiButtonInfo> UiSystem::Buttons(const GameObject& under, std::string_view nameEnd) const {
  std::vector<UiButtonInfo> result;
  // The way down from the root: the walk over every canvas comes to `under` only through a canvas
  // it walks and active objects whose fade groups take taps, and places it on the way.
  std::vector<const GameObject*> way;
  for (const GameObject* o = &under; o->parent(); o = o->parent()) way.push_back(o);
  const GameObject& root = way.empty() ? under : *way.back()->parent();
  const Sorted sorted{*this};
  const Canvas* canvas = root.GetComponent<Canvas>();
  if (!canvas || std::find(sorted.list.begin(), sorted.list.end(), canvas) == sorted.list.end()) return result;
  UiPlacement p;
  if (!Place(root, p) || !p.takesTaps) return result;
  for (auto it = way.rbegin(); it != way.rend(); ++it) {
    const GameObject& o = **it;
    if (!o.activeSelf() || !o.exists()) return result;
    const auto* fade = o.GetComponent<FadeGroup>();
    if (fade && (fade->alpha <= 0.001f || !fade->blocksRaycasts)) return result;
    p = Child(o, fade, p, false);
  }
  const auto usable = [nameEnd](const GameObject& o) { return UsableButton(o, nameEnd); };
  const auto visit = [&](const GameObject& o, Button& b, const UiPlacement& at) {
    result.push_back({&b, o.Path(), ToPixels(at)});
  };
  if (!way.empty())  // a canvas's own object is not one of its parts
    if (Button* b = usable(under)) visit(under, *b, p);
  WalkTaps(under, p, usable, visit);
  return result;
}

std::optional<Vec2> UiSystem::TapPoint(const UiButtonInfo& info) const {
  const Vec2 screen = engine_.screenSize();
  const float left = std::max(0.f, info.pixels.x), top = std::max(0.f, info.pixels.y);
  const float right = std::min(screen.x, info.pixels.x + info.pixels.w);
  const float bottom = std::min(screen.y, info.pixels.y + info.pixels.h);
  if (!(left < right && top < bottom)) return std::nullopt;  // wholly off screen
  // The centre of the visible part first, then a grid over it: a button half covered still counts.
  constexpr int kGrid = 5;
  std::vector<Vec2> points{{(left + right) / 2, (top + bottom) / 2}};
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i)
      points.push_back({left + (right - left) * (i + 0.5f) / kGrid, top + (bottom - top) * (j + 0.5f) / kGrid});
  for (const Vec2& point : points)
    if (HitTest(point).button == info.button) return point;
  return std::nullopt;
}

void UiSystem::SetParentKeepScreen(GameObject& object, GameObject& newParent) const {
  UiPlacement before;
  auto* r = object.GetComponent<RectTransform>();
  if (!r || !Place(object, before)) {
    object.SetParent(&newParent, true);
    return;
  }
  // The pivot point is fixed under the object's own scale, so it is where the object stands.
  Vec2 pivotLocal{before.rect.x + before.rect.w * r->pivot.x, before.rect.y + before.rect.h * r->pivot.y};
  Vec2 pivotRoot{before.ox + before.sx * pivotLocal.x, before.oy + before.sy * pivotLocal.y};
  object.SetParent(&newParent, false);
  UiPlacement parent;
  if (!Place(newParent, parent)) return;
  Vec2 target{(pivotRoot.x - parent.ox) / parent.sx, (pivotRoot.y - parent.oy) / parent.sy};
  const RectF& pr = parent.rect;
  Vec2 aMin{pr.x + pr.w * r->anchorMin.x, pr.y + pr.h * r->anchorMin.y};
  Vec2 aMax{pr.x + pr.w * r->anchorMax.x, pr.y + pr.h * r->anchorMax.y};
  Vec2 anchorRef{aMin.x + (aMax.x - aMin.x) * r->pivot.x, aMin.y + (aMax.y - aMin.y) * r->pivot.y};
  r->anchoredPosition = {target.x - anchorRef.x, target.y - anchorRef.y};
  float oldParentSx = before.sx / object.localScale.x, oldParentSy = before.sy / object.localScale.y;
  object.localScale.x *= oldParentSx / parent.sx;
  object.localScale.y *= oldParentSy / parent.sy;
}

}  // namespace brisolia
