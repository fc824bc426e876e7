#include "levels/LevelStore.h"

#include <algorithm>
#include <exception>
#include <string>

#include "board/BoardLayout.h"
#include "levels/LevelPackReader.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Saturate.h"

namespace brisolia {

namespace {

constexpr const char* kLevelKey = "level";
constexpr const char* kFallCountKey = "levelFallCount";

PackRules BoardRules() {
  PackRules rules;
  rules.width = layout::kBoardWidth;
  rules.height = layout::kBoardHeight;
  rules.gemKinds = layout::kGemKinds;
  return rules;
}

/// A stored count that went negative (hand-edited or corrupt) would index before the first pack.
int ReadCount(PreferenceStore& prefs, const char* key) {
  const int value = prefs.GetInt(key, 0);
  if (value >= 0) return value;
  Log::Warn("levels: stored \"", key, "\" is ", value, ", reading it as 0");
  return 0;
}

}  // namespace

LevelStore& LevelStore::Singleton() { return Engine::Current().Context<LevelStore>(); }

LevelStore::LevelStore() {
  levelsPerPack_ = 30;
  totalLevels_ = levelsPerPack_ * packsCount;
  Load();
  hasPack_ = LoadPack(packId_);
  reverted_ = Engine::Current().preferences().OnRevert([this] { Reload(); });
}

void LevelStore::Reload() {
  const int loadedPack = packId_;
  Load();
  if (packId_ != loadedPack) hasPack_ = LoadPack(packId_);
}

void LevelStore::Load() {
  auto& prefs = Engine::Current().preferences();
  level_ = ReadCount(prefs, kLevelKey);
  levelFallCount_ = ReadCount(prefs, kFallCountKey);
  packId_ = level_ / levelsPerPack_ + 1;
}

void LevelStore::Save() { Engine::Current().preferences().SetInt(kLevelKey, level_); }

bool LevelStore::LoadPack(int id) {
  const std::string path = "Levels/" + std::to_string(id);
  auto text = Engine::Current().assets().LoadText(path);
  if (!text) return false;
  PackReadResult read;
  try {
    read = LevelPackReader::Read(*text, BoardRules());
  } catch (const std::exception& e) {
    // Out of memory on a huge pack, say: unusable like any broken pack, reported once.
    if (reportedBrokenPack_ != id) Log::Error("levels: ", path, ".json is not usable: ", e.what());
    reportedBrokenPack_ = id;
    return false;
  }
  if (!read.pack) {
    // A broken pack is treated like a missing one: play ends before it rather than crashing in it.
    if (reportedBrokenPack_ == id) return false;
    reportedBrokenPack_ = id;
    const std::string file = path + ".json";
    for (const auto& fault : read.faults) Log::Error("levels: ", LevelPackReader::Format(file, fault));
    Log::Error("levels: ", file, " is not usable (", read.faults.size(), " faults); no levels from it on");
    return false;
  }
  data_ = std::move(*read.pack);
  packMaxLevel_ = static_cast<int>(data_.levels.size()) + levelsPerPack_ * (id - 1);
  return true;
}

LevelData LevelStore::GetLevel() const {
  // Counted from the end of the reversed list, so a pack of other than 30 levels stays in range.
  const int entry = level_ - (packId_ - 1) * levelsPerPack_;
  const int count = static_cast<int>(data_.levels.size());
  const int index = count - 1 - entry;
  if (!hasPack_ || entry < 0 || index < 0 || index >= count) {
    Log::Error("levels: no level ", level_, " in the loaded pack ", packId_);
    return {};
  }
  return data_.levels[index];
}

bool LevelStore::HasLevel() {
  if (!hasPack_) return false;
  if (level_ == packMaxLevel_) {
    if (!LoadPack(packId_ + 1)) return false;
    packId_ += 1;
  }
  return true;
}

bool LevelStore::LoadNextPack() {
  if (!LoadPack(packId_ + 1)) return false;
  packId_ += 1;
  hasPack_ = true;
  return true;
}

void LevelStore::AddLevel() {
  levelFallCount_ = 0;
  // Without a pack there is no cap to respect; keep the level rather than drop it to 0.
  if (hasPack_) level_ = std::min(SaturatingAdd(level_, 1), packMaxLevel_);
  auto& prefs = Engine::Current().preferences();
  PreferenceBatch batch(prefs);
  prefs.SetInt(kFallCountKey, 0);
  Save();
}

void LevelStore::SubLevel() {
  level_ = std::max(0, level_ - 1);
  Save();
}

void LevelStore::AddLevelFallCount() {
  levelFallCount_ = SaturatingAdd(levelFallCount_, 1);
  Engine::Current().preferences().SetInt(kFallCountKey, levelFallCount_);
}

void LevelStore::Reset() {
  level_ = 0;
  packId_ = 1;
  hasPack_ = LoadPack(1);
  Save();
}

void LevelStore::AnalyzeLevels() {
  for (int id = 1; LoadPack(id); ++id) {
    const int read = static_cast<int>(data_.levels.size());
    if (read != levelsPerPack_) Log::Error("Invalid levels count (", read, "/", levelsPerPack_, ") in ", id, ".json");
    if (read != data_.levelsCount)
      Log::Error("Invalid `levelsCount` attribute (", read, " != ", data_.levelsCount, ") in ", id, ".json");
  }
}

}  // namespace brisolia
