#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brisolia {

/// Persistent integers by text key, read once into memory. A set is durable when it returns true.
/// Sets between BeginBatch and the matching EndBatch are written as one change: all or none.
/// When a write fails, every value it carried reads as before it and the revert listeners run,
/// so that the owners of copies read back what is really stored.
class PreferenceStore {
 public:
  using Row = std::pair<std::string, int>;

  virtual ~PreferenceStore() = default;
  int GetInt(const std::string& key, int defaultValue) const;
  /// False when the write failed (the value stays what it was); inside a batch the write waits for its end.
  bool SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  /// Goes up whenever a value may have changed, so a reader that asks every frame reads again only then.
  unsigned changes() const { return changes_; }

  /// Batches nest; the outermost EndBatch writes. False when that write failed.
  void BeginBatch() { ++batchDepth_; }
  bool EndBatch();

  /// False when values live in memory only for this run (the file could not be used).
  virtual bool persistent() const { return true; }
  /// Writes that failed (and were undone) so far.
  int failedWrites() const { return failedWrites_; }

  /// Ends its listener when destroyed; harmless after the store is gone.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) = default;
    Subscription& operator=(Subscription&&) = default;
    ~Subscription();

   private:
    friend class PreferenceStore;
    struct Listeners;
    std::weak_ptr<Listeners> listeners_;
    int id_ = 0;
  };
  /// `fn` runs after a failed write has put values back.
  [[nodiscard]] Subscription OnRevert(std::function<void()> fn);

 protected:
  /// Writes the rows (in order; a later row of a key wins) as one durable change; false when nothing was written.
  virtual bool Persist(const std::vector<Row>& rows) = 0;
  /// The values already stored, at open.
  void Replace(std::map<std::string, int> values) {
    values_ = std::move(values);
    ++changes_;
  }

 private:
  bool Flush();

  std::map<std::string, int> values_;
  int batchDepth_ = 0;
  std::vector<Row> pending_;
  std::map<std::string, std::pair<bool, int>> before_;  // per key of the batch: had a value, and which
  int failedWrites_ = 0;
  unsigned changes_ = 0;
  std::shared_ptr<Subscription::Listeners> listeners_;
};

/// A batch for the scope: ends (and writes) when it goes, or earlier through Commit.
class PreferenceBatch {
 public:
  explicit PreferenceBatch(PreferenceStore& store) : store_(store) { store_.BeginBatch(); }
  ~PreferenceBatch() {
    if (!ended_) store_.EndBatch();
  }
  PreferenceBatch(const PreferenceBatch&) = delete;
  PreferenceBatch& operator=(const PreferenceBatch&) = delete;
  bool Commit() {
    ended_ = true;
    return store_.EndBatch();
  }

 private:
  PreferenceStore& store_;
  bool ended_ = false;
};

}  // namespace brisolia
