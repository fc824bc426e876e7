#include "Policy.h"

#include <algorithm>

namespace brisolia::bot {

namespace {

// Lookahead: every legal group is tried on the model, each followed by a few sampled refills played
// on by `targets` for a short horizon; the group whose futures collect most target gems wins.
constexpr int kLookaheadSamples = 6;
constexpr int kRolloutDepth = 4;            // `targets` moves played after the candidate in each sample
constexpr double kFollowUpWeight = 0.9;     // a gem later is worth a little less than one now
constexpr double kDeadBoardPenalty = 2.0;   // a dead board costs about two target gems of time
constexpr double kLeftOnBoardWeight = 0.3;  // target gems left in groups on the last board: half in hand

int Below(std::mt19937_64& rng, int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng)); }

std::vector<char> OpenFrom(const std::vector<int>& needs) {
  std::vector<char> open(needs.size(), 0);
  for (size_t v = 0; v < needs.size(); ++v) open[v] = needs[v] > 0;
  return open;
}

int Largest(const std::vector<Group>& groups) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(groups.size()); ++i)
    if (groups[i].cells.size() > groups[best].cells.size()) best = i;
  return best;
}

int MostTargets(const std::vector<Group>& groups) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(groups.size()); ++i) {
    const auto& g = groups[i];
    const auto& b = groups[best];
    if (g.targetGems > b.targetGems || (g.targetGems == b.targetGems && g.cells.size() > b.cells.size())) best = i;
  }
  return best;
}

/// Collects the group's target gems from `needs`; returns how many counted.
int Collect(const Group& g, std::vector<int>& needs) {
  const int need = g.value < static_cast<int>(needs.size()) ? needs[g.value] : 0;
  const int collected = std::min(need, g.targetGems);
  if (need > 0) needs[g.value] -= collected;
  return collected;
}

bool AllCollected(const std::vector<int>& needs) {
  return std::all_of(needs.begin(), needs.end(), [](int n) { return n <= 0; });
}

/// Plays `targets` on the model for a few moves after the candidate and sums the target gems
/// collected (discounted), plus what the last board holds in groups.
double Rollout(BoardView board, RulesHint hint, std::mt19937_64& rng) {
  double total = 0, weight = 1;
  for (int depth = 0; depth < kRolloutDepth; ++depth) {
    if (AllCollected(hint.targetNeeds)) return total + weight * 5;  // a win now beats any gem later
    weight *= kFollowUpWeight;
    const auto groups = FindGroups(board, OpenFrom(hint.targetNeeds));
    if (groups.empty()) return total - weight * kDeadBoardPenalty;
    const Group& g = groups[MostTargets(groups)];
    total += weight * Collect(g, hint.targetNeeds);
    board = AfterBlast(board, g, hint, rng);
  }
  const auto groups = FindGroups(board, OpenFrom(hint.targetNeeds));
  if (groups.empty()) return total - weight * kDeadBoardPenalty;
  int inGroups = 0;
  for (const auto& g : groups) inGroups += g.targetGems;
  return total + weight * kLeftOnBoardWeight * std::min(inGroups, 15);
}

int Lookahead(const BoardView& board, const std::vector<Group>& groups, const RulesHint& hint, std::mt19937_64& rng) {
  if (groups.size() == 1) return 0;
  // Every candidate sees the same refill streams (common random numbers), so they differ by their
  // move more than by their luck.
  std::vector<std::uint64_t> streams(kLookaheadSamples);
  for (auto& stream : streams) stream = rng();
  int best = 0;
  double bestScore = -1e9;
  for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
    const Group& g = groups[i];
    RulesHint after = hint;
    const int collected = Collect(g, after.targetNeeds);
    double follow = 0;
    if (AllCollected(after.targetNeeds)) {
      follow = 1000;  // the winning move
    } else {
      for (const std::uint64_t stream : streams) {
        std::mt19937_64 sample(stream);
        follow += Rollout(AfterBlast(board, g, after, sample), after, sample);
      }
      follow /= kLookaheadSamples;
    }
    const double score = collected + follow;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

}  // namespace

std::optional<PolicyKind> ParsePolicy(const std::string& name) {
  if (name == "random") return PolicyKind::Random;
  if (name == "greedy") return PolicyKind::Greedy;
  if (name == "targets") return PolicyKind::Targets;
  if (name == "lookahead") return PolicyKind::Lookahead;
  return std::nullopt;
}

std::string PolicyName(PolicyKind kind) {
  switch (kind) {
    case PolicyKind::Random: return "random";
    case PolicyKind::Greedy: return "greedy";
    case PolicyKind::Targets: return "targets";
    case PolicyKind::Lookahead: return "lookahead";
  }
  return "?";
}

int ChooseGroup(PolicyKind kind, const BoardView& board, const std::vector<Group>& groups, const RulesHint& hint,
                std::mt19937_64& rng) {
  switch (kind) {
    case PolicyKind::Random: return Below(rng, static_cast<int>(groups.size()));
    case PolicyKind::Greedy: return Largest(groups);
    case PolicyKind::Targets: return MostTargets(groups);
    case PolicyKind::Lookahead: return Lookahead(board, groups, hint, rng);
  }
  return 0;
}

BoardView AfterBlast(const BoardView& board, const Group& group, const RulesHint& hint, std::mt19937_64& rng) {
  BoardView next = board;
  for (int c : group.cells) {
    next.values[c] = BoardView::kFree;
    next.targets[c] = 0;
  }
  const int w = next.width, h = next.height;
  const int kinds = static_cast<int>(hint.refillValues.size());
  for (int x = 0; x < w; ++x) {
    // Gems keep their order and take the lowest existing cells; the rest is refilled.
    int write = 0;
    auto nextCell = [&](int from) {
      while (from < h && next.values[from * w + x] == BoardView::kNoCell) ++from;
      return from;
    };
    write = nextCell(0);
    for (int y = 0; y < h; ++y) {
      const int i = y * w + x;
      if (next.values[i] < 0) continue;
      if (y != write) {
        next.values[write * w + x] = next.values[i];
        next.targets[write * w + x] = next.targets[i];
        next.values[i] = BoardView::kFree;
        next.targets[i] = 0;
      }
      write = nextCell(write + 1);
    }
    for (int y = write; y < h; y = nextCell(y + 1)) {
      const int i = y * w + x;
      if (next.values[i] != BoardView::kFree) continue;
      const int value = kinds ? hint.refillValues[Below(rng, kinds)] : 0;
      next.values[i] = value;
      const bool wanted = value < static_cast<int>(hint.targetNeeds.size()) && hint.targetNeeds[value] > 0;
      next.targets[i] = wanted && Below(rng, 100) < hint.targetChance;
    }
  }
  return next;
}

}  // namespace brisolia::bot
