#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BoardView.h"

namespace brisolia::bot {

/// How the bot picks its group.
enum class PolicyKind {
  Random,     ///< a uniform legal group
  Greedy,     ///< the largest group
  Targets,    ///< most target gems, then the largest
  Lookahead,  ///< one ply over every group with sampled refills: a skilled player
};

std::optional<PolicyKind> ParsePolicy(const std::string& name);
std::string PolicyName(PolicyKind kind);

/// What a policy knows of the rules besides the board: the refill values, the target chance.
struct RulesHint {
  std::vector<int> refillValues;
  int targetChance = 0;          ///< percent, for a wanted refill gem
  std::vector<int> targetNeeds;  ///< needs[v]: gems of value v still to collect
};

/// Index into `groups` (never empty) of the group to blast.
int ChooseGroup(PolicyKind kind, const BoardView& board, const std::vector<Group>& groups, const RulesHint& hint,
                std::mt19937_64& rng);

/// The board after blasting `group`: columns close their gaps over holes and refill from the top,
/// values and target flags drawn as the game draws them. A model for looking ahead only.
BoardView AfterBlast(const BoardView& board, const Group& group, const RulesHint& hint, std::mt19937_64& rng);

}  // namespace brisolia::bot
