/*
 * Turns level pack JSON into a LevelPack or a list of faults. Read and Analyze both start from
 * ParsePartial, which runs one LevelParser per level and carries on after a broken one, so a
 * single pass gathers faults from many levels. Read hands out a pack only if that list is empty;
 * Analyze keeps the levels that parsed and runs DiagnoseParts on them too. Diagnose runs the same
 * checks on a pack already read. Faults number levels in file order while a LevelPack stores them
 * reversed, so each crossing between the two turns the list round.
 */
#include "levels/LevelPackReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace brisolia {
namespace {

using nlohmann::json;

/// A pack as far as it could be read: what the diagnostics need even when parts are broken.
struct PartialPack {
  std::optional<int> levelsCount;
  // Length of the "levels" array, broken levels included; empty when there is no such array.
  std::optional<int> levelsRead;
  std::vector<std::optional<LevelData>> levels;  // file order; empty where the level is broken
  std::vector<PackFault> faults;
};

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string Found(const json& value) {
  if (value.is_number_float()) return "found non-integer number " + value.dump();
  return std::string("found ") + value.type_name();
}

/// The value of a JSON integer that fits an int.
std::optional<int> ToInt(const json& value) {
  // Unsigned is tested first: read as int64, a value above the int64 maximum would wrap and might
  // land in int range.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (value.is_number_integer()) {
    const auto s = value.get<std::int64_t>();
    if (s >= INT_MIN && s <= INT_MAX) return static_cast<int>(s);
  }
  return std::nullopt;
}

/// Why ToInt refused `value`, named `what`.
std::string NotAnInt(const json& value, const std::string& what) {
  // An integer that ToInt refused can only be out of int range. 2.0 is a float to the library and
  // takes the other message.
  if (value.is_number_integer()) return what + " is " + value.dump() + ", too large for an integer";
  return what + " must be an integer, " + Found(value);
}

// Parses one level and adds its faults to the shared list. Each level needs a new parser, as
// broken_ is never cleared. The rules and the fault list are held by reference and must outlive
// it.
class LevelParser {
 public:
  LevelParser(const PackRules& rules, int index, std::vector<PackFault>& faults)
      : rules_(rules), index_(index), faults_(faults) {}

  std::optional<LevelData> Parse(const json& level) {
    if (!level.is_object()) return Fail("level must be an object, " + Found(level));
    LevelData data;
    // Both parts are parsed even if the first one fails, so faults in the targets show up in the
    // same run.
    ParseValues(level, data);
    ParseTargets(level, data);
    if (broken_) return std::nullopt;
    return data;
  }

 private:
  // The one place that sets broken_, and it adds a fault each time, so a level without data has at
  // least one fault to explain it. Read relies on this.
  std::nullopt_t Fail(std::string reason) {
    faults_.push_back({index_, std::move(reason)});
    broken_ = true;
    return std::nullopt;
  }

  // Returns a pointer into the parsed JSON, valid while its root lives, or null after recording
  // the reason.
  const json* Member(const json& level, const char* key) {
    const auto it = level.find(key);
    if (it == level.end()) {
      Fail("missing " + Quoted(key));
      return nullptr;
    }
    if (!it->is_array()) {
      Fail(Quoted(key) + " must be an array, " + Found(*it));
      return nullptr;
    }
    return &*it;
  }

  void ParseValues(const json& level, LevelData& data) {
    const json* rows = Member(level, "values");
    if (!rows) return;
    const int rowCount = static_cast<int>(rows->size());
    if (rowCount < rules_.height) {
      Fail("\"values\" has " + std::to_string(rowCount) + " rows, the board needs " + std::to_string(rules_.height));
    }
    // Faults in file order; then the rows turn round, as the board wants the bottom row first.
    data.values.reserve(rows->size());
    for (int fileRow = 0; fileRow < rowCount; ++fileRow) {
      // With 11 rows and a height of 9, file row 0 is y = 10 and lies above the read area; file
      // row 2 is y = 8, the top row read.
      const int y = rowCount - 1 - fileRow;
      data.values.push_back(ParseRow((*rows)[fileRow], fileRow, y < rules_.height));
    }
    std::reverse(data.values.begin(), data.values.end());
    // Skipped for a broken level, where the lack of a gem may just come from entries that were
    // dropped.
    if (!broken_ && !HasGem(data)) Fail("the board has no gem");
  }

  /// Whether the area the board reads holds a gem (a level without one has nothing to tap).
  bool HasGem(const LevelData& data) const {
    for (int y = 0; y < rules_.height && y < static_cast<int>(data.values.size()); ++y) {
      const auto& row = data.values[y];
      for (int x = 0; x < rules_.width && x < static_cast<int>(row.size()); ++x)
        if (row[x] != -1) return true;
    }
    return false;
  }

  std::vector<int> ParseRow(const json& row, int fileRow, bool readByBoard) {
    // Names are built only for faults: this loop sees every entry of the pack.
    const auto path = [fileRow] { return "values[" + std::to_string(fileRow) + "]"; };
    std::vector<int> out;
    if (!row.is_array()) {
      Fail(path() + " must be an array, " + Found(row));
      return out;
    }
    const int size = static_cast<int>(row.size());
    if (readByBoard && size < rules_.width) {
      Fail(path() + " has " + std::to_string(size) + " entries, the board needs " + std::to_string(rules_.width));
    }
    out.reserve(row.size());
    for (int x = 0; x < size; ++x) {
      const auto where = [&] { return path() + "[" + std::to_string(x) + "]"; };
      const auto value = ToInt(row[x]);
      if (!value) {
        Fail(NotAnInt(row[x], where()));
        // Dropping the entry shifts the later ones, but Fail has already ruled the level out, so
        // the row is never used. x still counts file entries, so later faults name the right
        // place.
        continue;
      }
      // With six kinds, -1 to 5 pass. Outside the read area any int is kept.
      if (readByBoard && x < rules_.width && (*value < -1 || *value >= rules_.gemKinds)) {
        Fail(where() + " is " + std::to_string(*value) + ", a gem value must be -1.." +
             std::to_string(rules_.gemKinds - 1));
      }
      out.push_back(*value);
    }
    return out;
  }

  void ParseTargets(const json& level, LevelData& data) {
    const json* targets = Member(level, "targets");
    if (!targets) return;
    for (std::size_t i = 0; i < targets->size(); ++i) {
      const auto where = [i] { return "targets[" + std::to_string(i) + "]"; };
      const auto value = ToInt((*targets)[i]);
      if (!value) {
        Fail(NotAnInt((*targets)[i], where()));
        continue;
      }
      // Unlike a board entry, a target may not be -1, which marks a missing cell and not a gem.
      if (*value < 0 || *value >= rules_.gemKinds) {
        Fail(where() + " is " + std::to_string(*value) + ", a target must be 0.." +
             std::to_string(rules_.gemKinds - 1));
      }
      data.targets.push_back(*value);
    }
  }

  const PackRules& rules_;
  int index_;
  std::vector<PackFault>& faults_;
  bool broken_ = false;
};

PartialPack ParsePartial(std::string_view text, const PackRules& rules) {
  PartialPack out;
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // A parse error or a number out of range ("1e999"). Drop the library's
    // "[json.exception.parse_error.101] " prefix; keep line and column.
    std::string what = e.what();
    // rfind from position 0 tests whether the text starts with the prefix; any other message is
    // kept whole.
    if (const auto end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    out.faults.push_back({-1, "not valid JSON: " + what});
    return out;
  }
  if (!root.is_object()) {
    out.faults.push_back({-1, "the pack must be a JSON object, " + Found(root)});
    return out;
  }

  // A bad count does not stop the run: the levels are still parsed and their faults listed.
  if (const auto it = root.find("levelsCount"); it == root.end()) {
    out.faults.push_back({-1, "missing \"levelsCount\""});
  } else {
    out.levelsCount = ToInt(*it);
    if (!out.levelsCount) out.faults.push_back({-1, NotAnInt(*it, "\"levelsCount\"")});
  }

  const auto levels = root.find("levels");
  if (levels == root.end()) {
    out.faults.push_back({-1, "missing \"levels\""});
    return out;
  }
  if (!levels->is_array()) {
    out.faults.push_back({-1, "\"levels\" must be an array, " + Found(*levels)});
    return out;
  }
  out.levelsRead = static_cast<int>(levels->size());
  out.levels.reserve(levels->size());
  for (std::size_t i = 0; i < levels->size(); ++i) {
    LevelParser parser(rules, static_cast<int>(i), out.faults);
    // A broken level leaves an empty slot, so positions keep matching file order.
    out.levels.push_back(parser.Parse((*levels)[i]));
  }
  return out;
}

std::string Join(const std::vector<int>& values) {
  std::string out;
  for (const int v : values) {
    if (!out.empty()) out += ", ";
    out += std::to_string(v);
  }
  return out;
}

/// Count messages and per-level checks; `levels` in file order, null where a level is broken.
void DiagnoseParts(std::optional<int> levelsCount, std::optional<int> levelsRead,
                   const std::vector<const LevelData*>& levels, int packId, const PackRules& rules,
                   std::vector<PackFault>& out) {
  const std::string file = std::to_string(packId) + ".json";
  // levelsRead is empty when there was no array to count, and then both count messages are left
  // out.
  if (levelsRead && *levelsRead != LevelPackReader::levelsPerPack) {
    out.push_back({-1, "Invalid levels count (" + std::to_string(*levelsRead) + "/" +
                           std::to_string(LevelPackReader::levelsPerPack) + ") in " + file});
  }
  if (levelsRead && levelsCount && *levelsRead != *levelsCount) {
    out.push_back({-1, "Invalid `levelsCount` attribute (" + std::to_string(*levelsRead) +
                           " != " + std::to_string(*levelsCount) + ") in " + file});
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelData* level = levels[i];
    if (!level) continue;
    const int index = static_cast<int>(i);
    if (level->targets.empty()) {
      out.push_back({index, "no targets"});
      continue;
    }
    const auto refill = LevelPackReader::RefillValues(*level, rules);
    // A target is out of reach if refill lacks its value: a layout of 0, 1, 4 and 5 never brings
    // 2.
    for (const int target : level->targets) {
      if (std::find(refill.begin(), refill.end(), target) == refill.end()) {
        out.push_back({index, "target " + std::to_string(target) + " can never be collected, refill brings only " +
                                  (refill.empty() ? std::string("nothing") : Join(refill))});
      }
    }
  }
}

// The sort is stable, so within a level the order of arrival stays: structural faults before those
// of the later checks. Pack-wide faults have level -1 and come first.
void SortByLevel(std::vector<PackFault>& faults) {
  std::stable_sort(faults.begin(), faults.end(),
                   [](const PackFault& a, const PackFault& b) { return a.level < b.level; });
}

}  // namespace

PackReadResult LevelPackReader::Read(std::string_view text, const PackRules& rules) {
  PartialPack partial = ParsePartial(text, rules);
  PackReadResult result;
  result.faults = std::move(partial.faults);
  if (!result.faults.empty()) return result;
  LevelPack pack;
  // No faults means that levelsCount was read and that no level slot is empty, so neither
  // dereference needs a check.
  pack.levelsCount = *partial.levelsCount;
  pack.levels.reserve(partial.levels.size());
  for (auto it = partial.levels.rbegin(); it != partial.levels.rend(); ++it) pack.levels.push_back(std::move(**it));
  result.pack = std::move(pack);
  return result;
}

std::vector<PackFault> LevelPackReader::Analyze(std::string_view text, int packId, const PackRules& rules) {
  PartialPack partial = ParsePartial(text, rules);
  std::vector<const LevelData*> levels;
  // These pointers lead into partial.levels, which must not be moved or resized before
  // DiagnoseParts is done.
  for (const auto& level : partial.levels) levels.push_back(level ? &*level : nullptr);
  std::vector<PackFault> faults = std::move(partial.faults);
  DiagnoseParts(partial.levelsCount, partial.levelsRead, levels, packId, rules, faults);
  SortByLevel(faults);
  return faults;
}

std::vector<PackFault> LevelPackReader::Diagnose(const LevelPack& pack, int packId, const PackRules& rules) {
  std::vector<const LevelData*> levels;
  // Walked backwards, so index 0 is the file's first level, as in Analyze.
  for (auto it = pack.levels.rbegin(); it != pack.levels.rend(); ++it) levels.push_back(&*it);
  std::vector<PackFault> faults;
  DiagnoseParts(pack.levelsCount, static_cast<int>(pack.levels.size()), levels, packId, rules, faults);
  SortByLevel(faults);
  return faults;
}

std::vector<int> LevelPackReader::RefillValues(const LevelData& level, const PackRules& rules) {
  std::vector<int> values;
  // A level with fewer rows than the board is read only as far as it goes.
  const int height = std::min(rules.height, static_cast<int>(level.values.size()));
  for (int x = 0; x < rules.width; ++x) {
    for (int y = 0; y < height; ++y) {
      const auto& row = level.values[y];
      if (x >= static_cast<int>(row.size()) || row[x] == -1) continue;
      if (std::find(values.begin(), values.end(), row[x]) == values.end()) values.push_back(row[x]);
    }
  }
  // Exactly three colours on the board: refill also brings the first colour the layout lacks.
  if (values.size() == 3) {
    // Values 0, 1 and 3 add 2; values 0, 1 and 2 add 3.
    int missing = 0;
    while (std::find(values.begin(), values.end(), missing) != values.end()) ++missing;
    values.push_back(missing);
  }
  return values;
}

std::string LevelPackReader::Format(std::string_view file, const PackFault& fault) {
  std::string out(file);
  out += ": ";
  // Level index 0 prints as "level 1"; -1 prints no level at all.
  if (fault.level >= 0) out += "level " + std::to_string(fault.level + 1) + ": ";
  out += fault.reason;
  return out;
}

}  // namespace brisolia
