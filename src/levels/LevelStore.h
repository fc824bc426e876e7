#pragma once
#include <string>

#include "levels/LevelData.h"
#include "levels/LevelPack.h"
#include "platform/PreferenceStore.h"

namespace brisolia {

/// The player's progress through the levels, and the one level pack held in memory.
class LevelStore {
 public:
  static constexpr int packsCount = 24;
  /// The store of the running game, made on first use.
  static LevelStore& Singleton();
  LevelStore();

  LevelData GetLevel() const;
  /// True while a level is left to play; loads the next pack at the end of the loaded one.
  bool HasLevel();
  void AddLevel();
  void SubLevel();
  void AddLevelFallCount();
  void Reset();
  /// Writes the two count diagnostics of every pack to the error log.
  void AnalyzeLevels();

  int level() const { return level_; }
  int levelFallCount() const { return levelFallCount_; }
  int totalLevels() const { return totalLevels_; }
  const LevelPack& data() const { return data_; }
  int packId() const { return packId_; }
  int packMaxLevel() const { return packMaxLevel_; }
  bool hasPack() const { return hasPack_; }

 private:
  bool LoadPack(int id);
  bool LoadNextPack();
  void Load();
  void Save();
  /// After a failed write: the stored progress again, and its pack.
  void Reload();

  int levelFallCount_ = 0;
  int level_ = 0;
  int totalLevels_ = 0;
  LevelPack data_;
  int packId_ = 1;
  int levelsPerPack_ = 30;
  int packMaxLevel_ = 0;
  bool hasPack_ = false;
  int reportedBrokenPack_ = 0;  // logged once, though every HasLevel tries it again
  PreferenceStore::Subscription reverted_;
};

}  // namespace brisolia
