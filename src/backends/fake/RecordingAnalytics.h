/*
 * Records analytics calls in one list, so events and user properties keep their order relative to
 * each other; an entry fills either the event fields or the property fields.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace brisolia {

/// Keeps everything in memory, for tests to read.
class RecordingAnalytics : public Analytics {
 public:
  struct Entry {
    std::string event;
    AnalyticsParams params;
    std::string property, value;
  };
  void LogEvent(const std::string& name, const AnalyticsParams& params = {}) override {
    entries.push_back({name, params, {}, {}});
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    entries.push_back({{}, {}, name, value});
  }
  int Count(const std::string& event) const {
    int n = 0;
    // The comparison adds 1 or 0.
    for (auto& e : entries) n += e.event == event;
    return n;
  }
  std::vector<Entry> entries;
};

}  // namespace brisolia
