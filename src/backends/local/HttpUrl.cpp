/*
 * Splits an http URL into host, port and request path, checking as it goes and stopping at the
 * first problem. The scheme is checked first, then the characters, then the authority up to the
 * first slash, question mark or hash, and last the path.
 */
#include "backends/local/HttpUrl.h"

#include <algorithm>
#include <string_view>

namespace brisolia {

namespace {

bool IsUrlChar(char c) { return c > ' ' && c != '\x7f'; }

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<HttpUrl> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::optional<int> ParsePort(std::string_view text) {
  // Five digits at most keep the sum at 99999 or below, so it cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(const std::string& url, std::string* error) {
  constexpr std::string_view scheme = "http://";
  if (!StartsWithNoCase(url, scheme)) {
    const auto sep = url.find("://");
    if (sep != std::string::npos && sep > 0)
      return Fail(error, "unsupported URL scheme '" + url.substr(0, sep) + "' (only http): " + url);
    return Fail(error, "not an http://host:port/path URL: '" + url + "'");
  }
  if (!std::all_of(url.begin(), url.end(), IsUrlChar))
    return Fail(error, "URL contains white space or control characters");

  const std::string rest = url.substr(scheme.size());
  // With no delimiter the search gives npos, and min turns that into the end of the text.
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string authority = rest.substr(0, authorityEnd);
  if (authority.find('@') != std::string::npos) return Fail(error, "URL user information is not supported: " + url);

  HttpUrl result;
  // Views into authority, which therefore has to stay alive and unchanged until the port is
  // parsed.
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return Fail(error, "unterminated IPv6 address in URL: " + url);
    // For "[::1]:8080" this takes "::1" without its brackets and leaves ":8080" for the port.
    result.host = authority.substr(1, close - 1);
    const std::string_view after = std::string_view(authority).substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Fail(error, "junk after IPv6 address in URL: " + url);
      portText = after.substr(1);
      hasPort = true;
    }
  } else {
    const size_t colon = authority.find(':');
    result.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = std::string_view(authority).substr(colon + 1);
      hasPort = true;
    }
  }
  if (result.host.empty()) return Fail(error, "URL has no host: " + url);
  if (hasPort) {
    // A colon with nothing after it is an error here; port 80 applies only when there is no colon.
    const auto port = ParsePort(portText);
    if (!port) return Fail(error, "bad port '" + std::string(portText) + "' in URL: " + url);
    result.port = *port;
  }

  std::string path = rest.substr(authorityEnd);
  path = path.substr(0, path.find('#'));  // a fragment never goes on the wire
  if (path.empty() || path.front() == '?') path.insert(0, "/");
  result.path = std::move(path);
  return result;
}

}  // namespace brisolia
