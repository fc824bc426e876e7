#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brisolia {

using AnalyticsValue = std::variant<int64_t, double, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

/// Events with named parameters and user properties. Failures are swallowed by the implementation.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

/// Keeps everything in memory (tests, and the default when nothing is configured).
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
    for (auto& e : entries) n += e.event == event;
    return n;
  }
  std::vector<Entry> entries;
};

}  // namespace brisolia
