#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backends/local/HttpUrl.h"
#include "platform/HttpClient.h"

namespace brisolia {

/// HttpClient on cpp-httplib. Requests run one after another on a single worker thread;
/// each result is handed to `postToMainThread` exactly once, which must be thread-safe.
/// An attempt fails on a non-2xx status, an answer over `maxBody` bytes or when it is not
/// complete by its deadline (a watchdog thread cuts it off); failed attempts are retried.
class HttplibClient : public HttpClient {
 public:
  using PostFunction = std::function<void(std::function<void()>)>;

  explicit HttplibClient(PostFunction postToMainThread);
  /// Stops the worker at once: waiting requests are dropped and their callbacks never run.
  ~HttplibClient() override;

  HttplibClient(const HttplibClient&) = delete;
  HttplibClient& operator=(const HttplibClient&) = delete;

  void Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) override;

  /// Attempts made so far over all requests (for diagnostics and tests).
  int AttemptCount() const { return attempts_.load(); }

 private:
  struct Job {
    HttpRequest request;
    std::function<void(const HttpResponse&)> callback;
  };

  void Run();
  /// Runs every attempt of one request; nullopt when the client stopped meanwhile.
  std::optional<HttpResponse> Perform(const HttpRequest& request);
  /// Sleeps between attempts; false when woken by the destructor.
  bool WaitRetryDelay(double seconds);
  /// Cuts off the attempt in flight once its deadline has passed.
  void Watch();

  PostFunction post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::function<void()> cancelCurrent_;             ///< interrupts the attempt in flight, if any
  std::chrono::steady_clock::time_point deadline_;  ///< of the attempt in flight
  bool timedOut_ = false;                           ///< the watchdog cut the attempt in flight off
  std::atomic<int> attempts_{0};
  std::thread watchdog_;
  std::thread worker_;  // last: start after everything they use
};

}  // namespace brisolia
