#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "backends/local/FileNotificationService.h"
#include "platform/Log.h"

// The file reads or throws (then it is moved aside); what reads hands out fresh positive ids.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {  // the warnings a rebuilt counter gives would flood the run
    brisolia::Log::Configure("", false, brisolia::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  brisolia::FileNotificationService::Data file;
  try {
    file = brisolia::FileNotificationService::Parse(text);
  } catch (const std::exception&) {
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    const int id = brisolia::FileNotificationService::TakeId(file);
    if (id < 1) std::abort();
    for (const auto& kept : file.notifications)
      if (kept.id == id) std::abort();
    file.notifications.push_back({id, "main", {}, "scheduled"});
  }
  return 0;
}
