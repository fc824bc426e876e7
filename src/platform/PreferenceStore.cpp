/*
 * Keeps integers in memory and writes changes through Persist, undoing them when that fails.
 * SetInt changes values_ at once and queues a row; Flush, reached from SetInt outside a batch or
 * from the outermost EndBatch, writes the queue or restores what before_ holds.
 */
#include "platform/PreferenceStore.h"

#include "platform/Log.h"

namespace brisolia {

struct PreferenceStore::Subscription::Listeners {
  int nextId = 1;
  std::map<int, std::function<void()>> fns;
};

PreferenceStore::Subscription::~Subscription() {
  if (auto listeners = listeners_.lock()) listeners->fns.erase(id_);
}

PreferenceStore::Subscription PreferenceStore::OnRevert(std::function<void()> fn) {
  if (!listeners_) listeners_ = std::make_shared<Subscription::Listeners>();
  Subscription subscription;
  subscription.listeners_ = listeners_;
  subscription.id_ = listeners_->nextId++;
  listeners_->fns.emplace(subscription.id_, std::move(fn));
  return subscription;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
  auto it = values_.find(key);
  // Only the first set of a key in a change is remembered: with 3 stored, setting 5 and then 7
  // keeps 3 as the value to restore. False marks a key that had none.
  before_.try_emplace(key, it != values_.end(), it != values_.end() ? it->second : 0);
  values_[key] = value;
  ++changes_;
  pending_.emplace_back(key, value);
  return batchDepth_ > 0 || Flush();
}

bool PreferenceStore::EndBatch() {
  if (batchDepth_ == 0) {
    Log::Error("preferences: a batch ended that never began");
    return false;
  }
  return --batchDepth_ > 0 || Flush();
}

bool PreferenceStore::Flush() {
  if (pending_.empty()) return true;
  std::vector<Row> rows;
  rows.swap(pending_);
  // Emptied before the listeners run, so that one of them may call SetInt and start a change of
  // its own.
  auto before = std::move(before_);
  before_.clear();
  if (Persist(rows)) return true;
  // Nothing of the change was written: the values read as stored, and their copies follow.
  for (const auto& [key, old] : before) {
    if (old.first) values_[key] = old.second;
    else values_.erase(key);
  }
  ++changes_;
  ++failedWrites_;
  if (listeners_) {
    auto fns = listeners_->fns;  // a listener may subscribe or leave while it runs
    for (auto& [id, fn] : fns) fn();
  }
  return false;
}

}  // namespace brisolia
