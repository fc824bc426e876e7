/*
 * Waits for a stretch of play without taps, then makes one group of gems swell and shrink until a
 * tap or a pause in play ends it. Update drives this: out of play it keeps moving the idle start
 * forward, in play it compares that start with the clock, picks a group once and then only
 * rescales it. A non-empty group is the sign that a hint is showing, so Stop both restores the
 * gems and returns the component to waiting.
 */
#include "board/IdleHint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "board/Gem.h"
#include "board/Grid.h"
#include "levels/State.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchInput.h"
#include "sound/Switch.h"

namespace brisolia {

namespace {
constexpr float kPulse = 0.07f;  // of the gem's size: gentle
constexpr float kPulseHz = 1.6f;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

void IdleHint::Awake() {
  if (!grid) grid = gameObject().GetComponent<Grid>();
}

void IdleHint::OnEnable() {
  Ref<IdleHint> self = this;
  subscription_ = engine().input().Subscribe([self](const Tap&) {
    if (auto* hint = self.get()) {
      hint->Stop();
      hint->idleSince_ = hint->engine().time();
    }
  });
  idleSince_ = engine().time();
}

void IdleHint::OnDisable() {
  if (subscription_) engine().input().Unsubscribe(subscription_);
  subscription_ = 0;
  Stop();
}

// Flood-fills the board group by group and keeps the best. Target gems count first and size only
// breaks ties, so a pair with two wanted targets beats five gems with one. On a full tie the group
// found first stays, and since the map is ordered by x, then y, the same board gives the same
// hint.
std::vector<Gem*> IdleHint::BestGroup(const Grid& grid, const State* state) {
  std::map<std::pair<int, int>, Gem*> at;
  for (const auto& ref : grid.gems)
    if (Gem* g = ref.get()) at[{g->cell.x, g->cell.y}] = g;
  std::map<Gem*, bool> seen;
  std::vector<Gem*> best;
  // Below zero, so that the first group of two or more is taken even when it holds no targets.
  int bestTargets = -1;
  for (auto& [cell, start] : at) {
    if (seen[start]) continue;
    std::vector<Gem*> members{start};
    seen[start] = true;
    // The list is also the queue of the search: gems added inside the loop are visited later in
    // it. It is walked by index because push_back may move the elements.
    for (size_t i = 0; i < members.size(); ++i) {
      const CellPos c = members[i]->cell;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        auto it = at.find({c.x + dx, c.y + dy});
        if (it == at.end() || seen[it->second] || it->second->value != start->value) continue;
        seen[it->second] = true;
        members.push_back(it->second);
      }
    }
    if (members.size() < 2) continue;
    int targets = 0;
    for (Gem* g : members) targets += g->isTarget && state && state->CanBeTarget(g->value);
    if (targets > bestTargets || (targets == bestTargets && members.size() > best.size())) {
      best = std::move(members);
      bestTargets = targets;
    }
  }
  return best;
}

bool IdleHint::InPlay() const {
  const Grid* g = grid.get();
  const State* state = State::Singleton.get();
  return g && !g->gems.empty() && !g->currentBooster && state && state->moves() > 0 && !state->gameOver();
}

bool IdleHint::HintsOn() const {
  const PreferenceStore& preferences = engine().preferences();
  // The stored switch is read again only when the store's change counter differs from the one
  // noted at the last read.
  if (!hintsRead_ || hintsReadAt_ != preferences.changes()) {
    hintsOn_ = Switch::IsOnStored(preferences, hintsKey_);
    hintsReadAt_ = preferences.changes();
    hintsRead_ = true;
  }
  return hintsOn_;
}

// Scales go back to 1 before the list is dropped, as nothing else here remembers which gems were
// enlarged. Gems destroyed meanwhile are skipped.
void IdleHint::Stop() {
  for (auto& ref : group)
    if (Gem* g = ref.get()) g->gameObject().SetLocalScale(1);
  group.clear();
}

// Out of play the hint only notes the time, and the frame that brings play back is stepped
// (a tap, a sequence, a tween), so that note is the same; in play nothing happens until the
// idle time is up (a little early, so rounding never skips the frame that shows the hint).
double IdleHint::QuietUntil(double now) const {
  if (!group.empty()) return now;
  if (!InPlay() || !HintsOn()) return std::numeric_limits<double>::infinity();
  return std::max(now, idleSince_ + kIdleSeconds - 1e-6);
}

void IdleHint::Update(float) {
  const double now = engine().time();
  if (!InPlay() || !HintsOn()) {
    Stop();
    idleSince_ = now;
    return;
  }
  if (group.empty()) {
    if (now - idleSince_ < kIdleSeconds) return;
    for (Gem* g : BestGroup(*grid, State::Singleton.get())) group.emplace_back(g);
    pulseStart_ = now;
    if (group.empty()) {
      // Without this the whole board would be searched again every frame.
      idleSince_ = now;  // nothing to suggest; look again a while later
      return;
    }
  }
  // The cosine starts at 1, so the pulse begins at scale 1 without a jump, peaks at 1.07 after
  // about 0.31 s and is back after 0.625 s.
  const float s = 1 + kPulse * 0.5f * (1 - std::cos(static_cast<float>(now - pulseStart_) * kPulseHz * kTwoPi));
  for (auto& ref : group)
    if (Gem* g = ref.get()) g->gameObject().SetLocalScale(s);
}

}  // namespace brisolia
