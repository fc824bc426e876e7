#pragma once
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Analytics.h"

namespace brisolia {

/// Appends every event and user property to a file, one JSON object a line, flushed at once:
///   {"time":"2026-12-23T10:00:00Z","event":"level_completed","params":{"level":0}}
///   {"time":"2026-12-23T10:00:00Z","userProperty":"gold","value":"240"}
/// Time is UTC from the system clock. A failing write is logged once and swallowed.
class JsonlAnalytics : public Analytics {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  explicit JsonlAnalytics(std::string path, Clock clock = {});

  void LogEvent(const std::string& name, const AnalyticsParams& params = {}) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  const std::string& path() const { return path_; }

 private:
  std::string Now() const;
  void Append(const std::string& line);

  std::string path_;
  Clock clock_;
  std::ofstream out_;
  bool failureLogged_ = false;
};

}  // namespace brisolia
