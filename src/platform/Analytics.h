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

/// Drops everything: the default when nothing is configured.
class NullAnalytics : public Analytics {
 public:
  void LogEvent(const std::string&, const AnalyticsParams& = {}) override {}
  void SetUserProperty(const std::string&, const std::string&) override {}
};

}  // namespace brisolia
