#include "backends/local/JsonlAnalytics.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace brisolia {

namespace {
// Keys keep the order they are written in: time first, parameters as the caller gave them.
using Json = nlohmann::ordered_json;

std::string Dump(const Json& j) {
  // Invalid UTF-8 in a name must not throw out of an analytics call.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

JsonlAnalytics::JsonlAnalytics(std::string path, Clock clock)
    : path_(std::move(path)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::string JsonlAnalytics::Now() const {
  std::time_t t = std::chrono::system_clock::to_time_t(clock_());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void JsonlAnalytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
  Json line;
  line["time"] = Now();
  line["event"] = name;
  Json p = Json::object();
  for (auto& [key, value] : params) std::visit([&p, &key](const auto& v) { p[key] = v; }, value);
  line["params"] = std::move(p);
  Append(Dump(line));
}

void JsonlAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  Json line;
  line["time"] = Now();
  line["userProperty"] = name;
  line["value"] = value;
  Append(Dump(line));
}

void JsonlAnalytics::Append(const std::string& line) {
  // Reopened after a failure, so a folder that appears later starts receiving lines.
  if (!out_.is_open() || !out_.good()) {
    out_.close();
    out_.clear();
    out_.open(path_, std::ios::app);
  }
  if (out_.is_open()) {
    out_ << line << '\n';
    out_.flush();
  }
  if (!out_.is_open() || !out_.good()) {
    if (!failureLogged_) Log::Warn("analytics: cannot write to ", path_, "; analytics are dropped");
    failureLogged_ = true;
  }
}

}  // namespace brisolia
