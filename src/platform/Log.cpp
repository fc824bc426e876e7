/*
 * Sends log lines to one process-wide spdlog logger and then to an optional observer. Write,
 * Configure and SetObserver share a mutex that covers the logger, the observer and the minimum
 * level. Enabled reads atomic copies of that state instead, so asking whether a debug line is
 * wanted takes no lock. Logging works before Configure is called: the first line written builds a
 * stderr logger, which Configure later replaces.
 */
#include "platform/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace brisolia::Log {
namespace {
std::mutex mutex;
std::shared_ptr<spdlog::logger> logger;
std::function<void(LogLevel, std::string_view)> observer;
LogLevel minimumLevel = LogLevel::Info;
std::atomic<bool> anyObserver = false;
std::atomic<LogLevel> lowestWritten = LogLevel::Info;

// Call with the mutex held: it may create the logger.
spdlog::logger& Logger() {
  if (!logger) {
    logger = std::make_shared<spdlog::logger>("brisolia", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  }
  return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
  std::function<void(LogLevel, std::string_view)> seen;
  {
    std::lock_guard lock(mutex);
    // Copied so that it runs after the lock is released: an observer that logs or calls
    // SetObserver would otherwise deadlock on this non-recursive mutex. It also sees lines below
    // the minimum level.
    seen = observer;
    if (level >= minimumLevel) Logger().log(ToSpd(level), "{}", message);
  }
  if (seen) seen(level, message);
}

void Configure(const std::string& filePath, bool toStderr, LogLevel minimum) {
  std::lock_guard lock(mutex);
  std::vector<spdlog::sink_ptr> sinks;
  if (toStderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  if (!filePath.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath, true));
    } catch (const std::exception& e) {
      // No log file is no reason to stop the game.
      if (!toStderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
  }
  logger = std::make_shared<spdlog::logger>("brisolia", sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(ToSpd(minimum));
  // Debug lines are asked for to see what happened just before something went wrong: on disk at once.
  logger->flush_on(ToSpd(std::min(minimum, LogLevel::Info)));
  minimumLevel = minimum;
  lowestWritten = minimum;
}

void SetObserver(std::function<void(LogLevel, std::string_view)> o) {
  std::lock_guard lock(mutex);
  observer = std::move(o);
  anyObserver = static_cast<bool>(observer);
}

bool Enabled(LogLevel level) { return level >= lowestWritten.load(std::memory_order_relaxed) || anyObserver; }

}  // namespace brisolia::Log
