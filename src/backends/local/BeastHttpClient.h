#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backends/local/HttpUrl.h"
#include "platform/HttpClient.h"

namespace brisolia {

/// HttpClient on Boost.Beast, plain HTTP only: no TLS library is loaded (OpenSSL's start-up alone
/// kept some 4 MB resident). Requests run one after another on a single worker thread; each result
/// is handed to `postToMainThread` exactly once, which must be thread-safe. An attempt fails on a
/// non-2xx status, an answer over `maxBody` bytes or when it is not complete by its deadline;
/// failed attempts are retried.
class BeastHttpClient : public HttpClient {
 public:
  using PostFunction = std::function<void(std::function<void()>)>;

  explicit BeastHttpClient(PostFunction postToMainThread);
  /// Stops the worker at once: waiting requests are dropped and their callbacks never run.
  ~BeastHttpClient() override;

  BeastHttpClient(const BeastHttpClient&) = delete;
  BeastHttpClient& operator=(const BeastHttpClient&) = delete;

  void Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) override;

  /// Attempts made so far over all requests (for diagnostics and tests).
  int AttemptCount() const { return attempts_.load(); }

 private:
  struct Job {
    HttpRequest request;
    std::function<void(const HttpResponse&)> callback;
  };
  /// What one attempt came to.
  struct Outcome {
    bool complete = false;  ///< a whole answer within size and time
    int status = 0;
    std::string body;
    std::string error;
  };

  void Run();
  /// Runs every attempt of one request; nullopt when the client stopped meanwhile.
  std::optional<HttpResponse> Perform(const HttpRequest& request);
  /// One attempt, bounded as a whole by `timeout` seconds; nullopt when the client stopped meanwhile.
  std::optional<Outcome> Attempt(const HttpUrl& url, const HttpRequest& request, double timeout);
  /// Sleeps between attempts; false when woken by the destructor.
  bool WaitRetryDelay(double seconds);

  PostFunction post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::function<void()> cancelCurrent_;  ///< ends the attempt in flight, if any
  std::atomic<int> attempts_{0};
  std::thread worker_;  // last: starts after everything it uses
};

}  // namespace brisolia
