#pragma once
#include <string>

#include "Policy.h"

namespace brisolia::bot {

/// The pass rate a level is designed to have, for one policy (tools/bot/README.md tells the curve).
struct Band {
  PolicyKind policy = PolicyKind::Targets;
  double low = 0, high = 1;  ///< pass rate, 0..1, both ends included
  std::string kind;          ///< "intro", "hard", "breather", "line"
  bool Contains(double passRate) const { return passRate >= low - 1e-9 && passRate <= high + 1e-9; }
};

/// The band of level `level` (1-based).
Band DesignedBand(int level);
/// Every level must be won at least this often by the lookahead policy.
constexpr double kLookaheadFloor = 0.25;
/// Where the rising line stands at `level` (1-based): the centre of a "line" band.
double LineCentre(int level);

}  // namespace brisolia::bot
