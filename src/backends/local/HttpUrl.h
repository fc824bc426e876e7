#pragma once
#include <optional>
#include <string>

namespace brisolia {

/// The parts of a plain "http://host[:port][/path]" address.
struct HttpUrl {
  std::string host;
  int port = 80;
  std::string path = "/";
};

/// Splits an http URL; on failure returns nullopt and, when given, says why in `error`.
std::optional<HttpUrl> ParseHttpUrl(const std::string& url, std::string* error = nullptr);

}  // namespace brisolia
