#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backends/local/HttpUrl.h"

// A URL is split or refused with a reason; what is split has a host, a port and a path from "/".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parts = brisolia::ParseHttpUrl(url, &error);
  if (!parts) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (parts->host.empty() || parts->port < 1 || parts->port > 65535 || parts->path.empty() || parts->path[0] != '/')
    std::abort();
  return 0;
}
