#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "Batch.h"
#include "DesignedCurve.h"

namespace brisolia::bot {

/// levels.csv: one row per level, `level` (1-based) and `passRate` (0..1) first, then the rest of
/// the stats and the level's designed band.
void WriteCsv(std::ostream& out, const std::vector<LevelStats>& levels, PolicyKind policy);

/// A row of levels.csv as read back: the level, its pass rate and its band.
struct CsvRow {
  int level = 0;
  double passRate = 0;
  std::string policy;
  std::string bandPolicy;
  double bandLow = 0, bandHigh = 1;
};
/// Reads levels.csv; rows that do not parse are skipped.
std::vector<CsvRow> ReadCsv(std::istream& in);

/// The one-screen summary: pass rates, band hits, hardest and easiest, dead boards, speed.
void WriteSummary(std::ostream& out, const std::vector<LevelStats>& levels, PolicyKind policy, double wallSeconds,
                  int jobs);

}  // namespace brisolia::bot
