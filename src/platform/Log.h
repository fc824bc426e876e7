#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace brisolia {

enum class LogLevel { Debug, Info, Warn, Error };

/// The engine log. A thin wrapper so that spdlog stays out of widely included headers.
namespace Log {
void Write(LogLevel level, std::string_view message);
/// Log to stderr and, when given, to a file as well.
void Configure(const std::string& filePath, bool toStderr = true, LogLevel minimum = LogLevel::Info);
/// A hook that sees every line (tests turn errors into failures with it). Pass nullptr to remove.
void SetObserver(std::function<void(LogLevel, std::string_view)> observer);
/// Whether a line of `level` goes anywhere: debug lines are not even put together otherwise.
bool Enabled(LogLevel level);

template <class... A>
std::string Concat(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  return s.str();
}
template <class... A>
void Debug(const A&... a) {
  if (Enabled(LogLevel::Debug)) Write(LogLevel::Debug, Concat(a...));
}
template <class... A>
void Info(const A&... a) {
  Write(LogLevel::Info, Concat(a...));
}
template <class... A>
void Warn(const A&... a) {
  Write(LogLevel::Warn, Concat(a...));
}
template <class... A>
void Error(const A&... a) {
  Write(LogLevel::Error, Concat(a...));
}
}  // namespace Log

}  // namespace brisolia
