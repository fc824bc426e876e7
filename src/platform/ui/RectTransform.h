#pragma once
#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A screen rectangle in canvas units (y up): anchors in the parent's rectangle, a pivot,
/// an anchored position (pivot offset from the anchor point) and a size delta.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  /// Anchors at one point of the parent (fixed size).
  RectTransform& Anchor(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f}) {
    anchorMin = anchorMax = anchor;
    pivot = pivotAt;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
  }
  /// Stretches over the parent with margins (left, bottom, right, top).
  RectTransform& Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    sizeDelta = {-(left + right), -(bottom + top)};
    return *this;
  }

 protected:
  bool ResetForReuse() override {
    anchorMin = anchorMax = pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {100, 100};
    return true;
  }
};

}  // namespace brisolia
