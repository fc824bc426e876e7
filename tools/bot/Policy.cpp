#include "Policy.h"

#include <algorithm>

namespace brisolia::bot {

namespace {

constexpr int kLookaheadSamples = 4;
constexpr int kRolloutDepth = 2;           // moves played after the candidate in each sample
constexpr double kFollowUpWeight = 0.8;    // a gem one move later is worth a little less
constexpr double kDeadBoardPenalty = 2.0;  // a dead board costs about two target gems of time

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

/// Target gems a blasted gem brings on average: only refills become targets, by the chance, and
/// only in a wanted value.
double TargetsPerRefill(const RulesHint& hint) {
  if (hint.refillValues.empty()) return 0;
  int wanted = 0;
  for (int v : hint.refillValues) wanted += v < static_cast<int>(hint.targetNeeds.size()) && hint.targetNeeds[v] > 0;
  return static_cast<double>(wanted) / static_cast<double>(hint.refillValues.size()) * hint.targetChance / 100.0;
}

/// A group's worth in target gems: those it collects now and those its refill is expected to bring.
double Worth(const Group& g, double perRefill) {
  return g.targetGems + perRefill * static_cast<double>(g.cells.size());
}

/// The best next move on a board, in target gems.
double BoardValue(const BoardView& board, const std::vector<char>& open, double perRefill) {
  const auto groups = FindGroups(board, open);
  if (groups.empty()) return -kDeadBoardPenalty;
  double best = 0;
  for (const auto& g : groups) best = std::max(best, Worth(g, perRefill));
  return best;
}

/// Collects the group's target gems from `needs`; returns how many counted.
int Collect(const Group& g, std::vector<int>& needs) {
  const int need = g.value < static_cast<int>(needs.size()) ? needs[g.value] : 0;
  const int collected = std::min(need, g.targetGems);
  if (need > 0) needs[g.value] -= collected;
  return collected;
}

/// Plays a few moves on the model after the candidate, each the group worth most, and sums the
/// target gems they collect (discounted), ending on what the last board promises.
double Rollout(BoardView board, RulesHint hint, std::mt19937_64& rng) {
  double total = 0, weight = 1;
  for (int depth = 0; depth < kRolloutDepth; ++depth) {
    weight *= kFollowUpWeight;
    const auto open = OpenFrom(hint.targetNeeds);
    const double perRefill = TargetsPerRefill(hint);
    const auto groups = FindGroups(board, open);
    if (groups.empty()) return total - weight * kDeadBoardPenalty;
    int best = 0;
    for (int i = 1; i < static_cast<int>(groups.size()); ++i)
      if (Worth(groups[i], perRefill) > Worth(groups[best], perRefill)) best = i;
    total += weight * Collect(groups[best], hint.targetNeeds);
    board = AfterBlast(board, groups[best], hint, rng);
  }
  return total + weight * kFollowUpWeight * BoardValue(board, OpenFrom(hint.targetNeeds), TargetsPerRefill(hint));
}

int Lookahead(const BoardView& board, const std::vector<Group>& groups, const RulesHint& hint, std::mt19937_64& rng) {
  int best = 0;
  double bestScore = -1e9;
  for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
    const Group& g = groups[i];
    RulesHint after = hint;
    const int collected = Collect(g, after.targetNeeds);
    double follow = 0;
    for (int s = 0; s < kLookaheadSamples; ++s) follow += Rollout(AfterBlast(board, g, after, rng), after, rng);
    const double score = collected + follow / kLookaheadSamples;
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
