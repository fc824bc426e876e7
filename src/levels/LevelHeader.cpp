/*
 * Shows the targets, moves and revenue of the current attempt. Init clears old icons and flights,
 * adds an icon per target and calls Refresh, which copies moves and revenue from State, so State
 * must be reset first. During play CollectTarget sends a gem to the matching icon, and
 * TargetLanded hides the first-level hint.
 */
#include "levels/LevelHeader.h"

#include <cmath>
#include <string>

#include "levels/LevelStore.h"
#include "levels/State.h"
#include "levels/TargetIcon.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/ui/Label.h"

namespace brisolia {

Ref<LevelHeader> LevelHeader::Singleton;

namespace {

// "0.0" whatever the locale: rounded to tenths in integers, always a dot.
std::string OneDecimal(float value) {
  // 12.34 becomes 123 tenths, so "12.3". -0.5 becomes -5 tenths, whose sign is written separately
  // because the whole part is 0 and would lose it.
  const long long tenths = std::llround(static_cast<double>(value) * 10.0);
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
  return text;
}

}  // namespace

void LevelHeader::Awake() { Singleton = this; }

void LevelHeader::Init(const std::vector<TargetRef>& targets) {
  if (auto* container = targetContainer.get()) {
    // Destroy detaches at once, so a copy of the list is walked.
    auto children = container->children();
    for (auto& child : children) engine().Destroy(*child);
  }
  // Gems still in flight were heading for the icons just destroyed, so they go too.
  if (auto* layer = flightLayer.get()) {
    auto flying = layer->children();
    for (auto& child : flying) engine().Destroy(*child);
  }
  for (const auto& target : targets) AddTarget(target);
  Refresh();
  if (auto* label = levelText.get()) label->text = "Level " + std::to_string(LevelStore::Singleton().level() + 1);
  if (auto* hint = firstHint.get()) hint->SetActive(LevelStore::Singleton().level() == 0);
}

void LevelHeader::CollectTarget(int value, Vec3 world) {
  auto* container = targetContainer.get();
  if (!container) return;
  const Vec2 from = engine().camera().WorldToScreen(world);
  for (auto& child : container->children()) {
    if (!child->exists()) continue;
    auto* icon = child->GetComponentInChildren<TargetIcon>();
    // The first icon with this value takes the gem; for a value without an icon nothing happens.
    if (icon && icon->target && icon->target->value == value) {
      icon->Fly(from);
      return;
    }
  }
}

void LevelHeader::TargetLanded() {
  if (auto* hint = firstHint.get()) hint->SetActive(false);
}

void LevelHeader::AddTarget(const TargetRef& target) {
  auto* container = targetContainer.get();
  if (!container || !targetTemplate) return;
  auto& icon = engine().Instantiate(targetTemplate, container);
  if (auto* component = icon.GetComponentInChildren<TargetIcon>()) {
    // The icon holds the same Target that State counts down, not a copy of it.
    component->target = target;
    component->flightLayer = flightLayer;
  }
}

void LevelHeader::Refresh() {
  // The clock sums frame times: 2.0 s may read as 1.9999999; it still is second 2.
  const long long seconds = static_cast<long long>(std::floor(engine().time() + 1e-6));
  Random::InitState(static_cast<int>(seconds / 2));
  // Without a State the strip shows 0 moves and a revenue of +0.0.
  const State* state = State::Singleton.get();
  if (auto* label = movesText.get()) label->text = std::to_string(state ? state->moves() : 0);
  if (auto* label = revenueText.get()) label->text = "+" + OneDecimal(state ? state->goldRevenue() : 0.f);
}

}  // namespace brisolia
