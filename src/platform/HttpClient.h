#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace brisolia {

struct HttpRequest {
  std::string url{};      ///< plain http://host:port/path
  int retries = 0;        ///< further attempts after a failed one
  double retryDelay = 0;  ///< seconds between attempts
  std::optional<std::string> body{};
  double timeout = 5.0;   ///< deadline for a whole attempt (connect, send, answer), seconds
  size_t maxBody = 4096;  ///< a longer answer is a failed attempt
};

struct HttpResponse {
  bool ok = false;  ///< a 2xx answer arrived in time and within size; false: error after all attempts
  int status = 0;   ///< of the last answer, also when it was not 2xx
  std::string body;
  std::string error;  ///< why it failed, when !ok
};

/// Sends HTTP requests off the main thread. The callback runs once, on the main thread
/// (through Engine::Post), never inside Post itself.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) = 0;
};

}  // namespace brisolia
