/*
 * Turns per-level bot results into a CSV table and a short text summary, and reads the level,
 * pass-rate and band columns of such a table back. Writing and summarising both look up each
 * level's designed band and judge a level only when that band belongs to the policy that was
 * played. Reading finds columns by header name, so their order in the file may change while their
 * names may not. The functions share no state beyond the streams passed in, whose number
 * formatting stays changed after a write.
 */
#include "Report.h"

#include <algorithm>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>

namespace brisolia::bot {

namespace {

// A trailing empty cell is dropped: "a,b," gives two cells, while "a,,b" gives three. Rows whose
// last column, inBand, was left blank therefore come back one cell shorter than the header. Quotes
// get no special treatment, so a value must not contain a comma.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, ',')) cells.push_back(cell);
  return cells;
}

}  // namespace

void WriteCsv(std::ostream& out, const std::vector<LevelStats>& levels, PolicyKind policy) {
  out << "level,passRate,policy,runs,wins,medianMoves,best5Moves,targetsLeftOnLoss,settledBoards,deadBoards,"
         "forcedLoneTaps,stuckRuns,boostersUsed,failedStarts,seconds,bandKind,bandPolicy,bandLow,bandHigh,inBand\n";
  out << std::fixed;
  for (const auto& s : levels) {
    const Band band = DesignedBand(s.level);
    // A pass rate is compared with the band only if the band was designed for this policy;
    // otherwise inBand stays blank, which differs from "no".
    const bool judged = band.policy == policy;
    // Each precision holds until the next one is set: three decimals for the pass rate, one from
    // medianMoves on, two from seconds through the band limits. The order of the values must match
    // the header line above.
    out << s.level << ',' << std::setprecision(3) << s.passRate << ',' << PolicyName(policy) << ',' << s.runs << ','
        << s.wins << ',' << std::setprecision(1) << s.medianMoves << ',' << s.best5Moves << ',' << s.targetsLeftOnLoss
        << ',' << s.settledBoards << ',' << s.deadBoards << ',' << s.forcedLoneTaps << ',' << s.stuckRuns << ','
        << s.boostersUsed << ',' << s.failedStarts << ',' << std::setprecision(2) << s.seconds << ',' << band.kind
        << ',' << PolicyName(band.policy) << ',' << band.low << ',' << band.high << ','
        << (judged ? (band.Contains(s.passRate) ? "yes" : "no") : "") << '\n';
  }
}

std::vector<CsvRow> ReadCsv(std::istream& in) {
  std::vector<CsvRow> rows;
  std::string line;
  std::vector<std::string> header;
  auto column = [&](const std::string& name) {
    // A missing name gives header.size(), an index just past the last column, so the comparisons
    // with n below treat it as absent for any row no wider than the header.
    return static_cast<int>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  while (std::getline(in, line)) {
    auto cells = SplitCsv(line);
    // The first line that yields a cell becomes the header; blank lines before it leave the header
    // empty and are passed over.
    if (header.empty()) {
      header = cells;
      continue;
    }
    const int n = static_cast<int>(cells.size());
    const int cl = column("level"), cp = column("passRate"), cpol = column("policy"), cbp = column("bandPolicy"),
              clo = column("bandLow"), chi = column("bandHigh");
    // Level and pass rate are required, while the other columns keep the CsvRow defaults when
    // absent.
    if (cl >= n || cp >= n) continue;
    try {
      CsvRow row;
      row.level = std::stoi(cells[cl]);
      row.passRate = std::stod(cells[cp]);
      if (cpol < n) row.policy = cells[cpol];
      if (cbp < n) row.bandPolicy = cells[cbp];
      if (clo < n) row.bandLow = std::stod(cells[clo]);
      if (chi < n) row.bandHigh = std::stod(cells[chi]);
      // Reached only after every conversion has succeeded, so a bad band limit drops the whole row
      // instead of keeping half of it.
      rows.push_back(row);
    } catch (const std::exception&) {
      // a malformed row says nothing about its level
    }
  }
  return rows;
}

void WriteSummary(std::ostream& out, const std::vector<LevelStats>& levels, PolicyKind policy, double wallSeconds,
                  int jobs) {
  if (levels.empty()) {
    out << "no levels played\n";
    return;
  }
  long runs = 0, wins = 0, settled = 0, dead = 0, forced = 0, stuck = 0, failed = 0;
  int judged = 0, inBand = 0;
  std::vector<std::string> misses;
  // Both pointers refer into the caller's vector and start at its first element, which is why the
  // empty case has to return earlier.
  const LevelStats* hardest = &levels.front();
  const LevelStats* easiest = &levels.front();
  for (const auto& s : levels) {
    runs += s.runs;
    wins += s.wins;
    settled += s.settledBoards;
    dead += s.deadBoards;
    forced += s.forcedLoneTaps;
    stuck += s.stuckRuns;
    failed += s.failedStarts;
    // Equal pass rates are split by best5Moves: more moves counts as harder, fewer as easier. On a
    // full tie the earlier level stays.
    if (s.passRate < hardest->passRate || (s.passRate == hardest->passRate && s.best5Moves > hardest->best5Moves))
      hardest = &s;
    if (s.passRate > easiest->passRate || (s.passRate == easiest->passRate && s.best5Moves < easiest->best5Moves))
      easiest = &s;
    const Band band = DesignedBand(s.level);
    // The totals and extremes above cover every level; only the band count below is limited to
    // levels judged by this policy.
    if (band.policy != policy) continue;
    ++judged;
    if (band.Contains(s.passRate)) ++inBand;
    else if (misses.size() < 12) misses.push_back(std::to_string(s.level));
  }
  out << std::fixed << std::setprecision(1);
  out << "policy " << PolicyName(policy) << ": " << levels.size() << " levels x " << levels.front().runs << " runs, "
      << wins * 100.0 / std::max(1L, runs) << "% won\n";
  // Pass rate by stretches of the game, so the shape of the curve shows at a glance.
  const int stretch = std::max<int>(1, static_cast<int>(levels.size() + 7) / 8);
  for (size_t i = 0; i < levels.size(); i += stretch) {
    const size_t end = std::min(levels.size(), i + stretch);
    // lo and hi start at the opposite ends of the 0 to 1 range, so the first level replaces both.
    double sum = 0, lo = 1, hi = 0;
    for (size_t j = i; j < end; ++j)
      sum += levels[j].passRate, lo = std::min(lo, levels[j].passRate), hi = std::max(hi, levels[j].passRate);
    out << "  levels " << std::setw(3) << levels[i].level << "-" << std::setw(3) << levels[end - 1].level << ": mean "
        << std::setw(5) << sum * 100 / static_cast<double>(end - i) << "%  min " << std::setw(5) << lo * 100
        << "%  max " << std::setw(5) << hi * 100 << "%\n";
  }
  out << "hardest: level " << hardest->level << " (" << hardest->passRate * 100 << "%, best 5% in "
      << hardest->best5Moves << " moves)\n";
  out << "easiest: level " << easiest->level << " (" << easiest->passRate * 100 << "%, best 5% in "
      << easiest->best5Moves << " moves)\n";
  if (judged > 0) {
    out << "in band: " << inBand << " of " << judged << " levels judged by " << PolicyName(policy);
    if (!misses.empty()) {
      out << " (outside:";
      for (const auto& m : misses) out << ' ' << m;
      // Only twelve misses are stored. With 20 judged and 5 in band, 15 missed, so twelve are
      // listed and ".." marks the rest.
      if (judged - inBand > static_cast<int>(misses.size())) out << " ..";
      out << ')';
    }
    out << '\n';
  } else {
    out << "in band: no level's band is judged by " << PolicyName(policy) << '\n';
  }
  out << std::setprecision(3) << "dead boards: " << dead << " of " << settled << " settled boards ("
      << dead * 100.0 / std::max(1L, settled) << "%), forced lone taps " << forced << ", stuck runs " << stuck << '\n';
  if (failed > 0) out << "NOT PLAYED: " << failed << " run(s) could not start their level (missing or broken pack)\n";
  // The floors on the divisors keep the division defined: 720 levels in 360 s with 4 jobs print
  // 2.00 levels/s and 0.50 per core.
  const double perSecond = static_cast<double>(levels.size()) / std::max(1e-9, wallSeconds);
  out << std::setprecision(2) << "time: " << wallSeconds << " s with " << jobs << " job(s), " << perSecond
      << " levels/s, " << perSecond / std::max(1, jobs) << " levels/s per core\n";
}

}  // namespace brisolia::bot
