/*
 * Sends queued POST requests one at a time from a worker thread, while a watchdog thread limits
 * how long each attempt may take. Post queues a job, Run takes it and Perform makes the attempts,
 * and the result goes back through post_. The queue, stop flag, deadline and cancel function are
 * shared under mutex_, and one condition variable wakes both threads. Perform registers a cancel
 * function before sending and clears it afterwards, which is how the watchdog and the destructor
 * can interrupt a blocked send.
 */
#include "backends/local/HttplibClient.h"

#include <httplib.h>
#include <pthread.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

namespace brisolia {

namespace {

constexpr double kDefaultTimeout = 5.0;
// Bounds keep the chrono conversions far from overflow whatever the caller passes.
constexpr double kMaxTimeout = 3600.0;
constexpr double kMaxRetryDelay = 86400.0;

/// Seconds and microseconds for httplib's timeout setters.
std::pair<time_t, time_t> SplitSeconds(double seconds) {
  // 1.5 s becomes 1500000 microseconds, returned as 1 and 500000.
  const auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
  return {static_cast<time_t>(micros / 1000000), static_cast<time_t>(micros % 1000000)};
}

/// Whether a Content-Length value says more than `limit` bytes (a malformed one is left to httplib).
bool LengthOver(const std::string& length, size_t limit) {
  if (length.empty() || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // Leading zeros don't count. A number of up to 18 digits fits an unsigned long long, so stoull
  // below cannot throw for range.
  const size_t digits = length.size() - std::min(length.find_first_not_of('0'), length.size());
  if (digits > 18) return true;
  return std::stoull(length) > limit;
}

/// httplib writes without MSG_NOSIGNAL: a write into a socket that was reset, or stopped by the
/// watchdog or the destructor, would raise SIGPIPE and end the game. Blocked in the worker, the
/// write fails with EPIPE instead, which is a failed attempt.
void BlockBrokenPipeInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

double SaneTimeout(double seconds) {
  // Written as a negated comparison so that NaN also falls back to the default, as zero, negative
  // and infinite values do.
  if (!(seconds > 0) || !std::isfinite(seconds)) return kDefaultTimeout;
  return std::min(seconds, kMaxTimeout);
}

}  // namespace

HttplibClient::HttplibClient(PostFunction postToMainThread) : post_(std::move(postToMainThread)) {
  // Checked before any thread starts: throwing with a running std::thread member would end the
  // program when that member is destroyed.
  if (!post_) throw std::invalid_argument("HttplibClient needs a function that posts to the main thread");
  watchdog_ = std::thread([this] { Watch(); });
  worker_ = std::thread([this] {
    BlockBrokenPipeInThisThread();
    Run();
  });
}

HttplibClient::~HttplibClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    // Stops a send that is blocked right now, so the join below need not wait for its timeout. The
    // lock keeps Perform from clearing the function during the call.
    if (cancelCurrent_) cancelCurrent_();
  }
  wake_.notify_all();
  worker_.join();
  watchdog_.join();
}

void HttplibClient::Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{request, std::move(callback)});
  }
  wake_.notify_all();
}

void HttplibClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping is tested before the queue, so a job still waiting is not begun.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::optional<HttpResponse> response;
    try {
      response = Perform(job.request);
    } catch (const std::exception& e) {
      response = HttpResponse{};
      response->error = std::string("HTTP request failed: ") + e.what();
    }
    if (!response) return;  // stopped while the request ran
    if (!job.callback) continue;
    post_([callback = std::move(job.callback), result = std::move(*response)] { callback(result); });
  }
}

bool HttplibClient::WaitRetryDelay(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
  seconds = std::min(seconds, kMaxRetryDelay);
  std::unique_lock lock(mutex_);
  // Post notifies the same condition variable, but the predicate looks only at stopping_, so a new
  // request doesn't shorten the delay.
  wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
  return !stopping_;
}

void HttplibClient::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!cancelCurrent_) {
      wake_.wait(lock, [this] { return stopping_ || cancelCurrent_; });
      continue;
    }
    const auto deadline = deadline_;
    // Remembers which attempt this deadline belongs to. One attempt can end and the next begin
    // before this thread wakes, and the changed count then sends the loop round to read the new
    // deadline.
    const int attempt = attempts_.load();
    wake_.wait_until(lock, deadline, [&] { return stopping_ || !cancelCurrent_ || attempts_.load() != attempt; });
    if (stopping_ || !cancelCurrent_ || attempts_.load() != attempt) continue;
    if (std::chrono::steady_clock::now() < deadline) continue;
    // Set before the cancel so that Perform, which reads it under the same lock, reports a timeout
    // and not a plain connection error.
    timedOut_ = true;
    cancelCurrent_();
    cancelCurrent_ = nullptr;  // once per attempt
  }
}

std::optional<HttpResponse> HttplibClient::Perform(const HttpRequest& request) {
  HttpResponse response;
  const auto url = ParseHttpUrl(request.url, &response.error);
  // A URL that doesn't parse returns at once with the parser's message, without an attempt or
  // retry.
  if (!url) return response;

  const double timeout = SaneTimeout(request.timeout);
  const auto [timeoutSec, timeoutUsec] = SplitSeconds(timeout);
  // Counted in 64 bits so that the largest int of retries plus one doesn't overflow. A negative
  // count still gives one attempt.
  const int64_t attempts = 1 + int64_t{std::max(0, request.retries)};
  std::string lastError;
  for (int64_t attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && !WaitRetryDelay(request.retryDelay)) return std::nullopt;

    httplib::Client client(url->host, url->port);
    client.set_tcp_nodelay(true);  // without it each request waits ~40 ms for a delayed ACK
    // Per-operation limits; the watchdog bounds the attempt as a whole (a trickled answer).
    client.set_connection_timeout(timeoutSec, timeoutUsec);
    client.set_read_timeout(timeoutSec, timeoutUsec);
    client.set_write_timeout(timeoutSec, timeoutUsec);

    httplib::Request req;
    req.method = "POST";
    req.path = url->path;
    if (request.body) {
      req.body = *request.body;
      req.set_header("Content-Type", "text/plain");
    }
    std::string body;
    std::string refused;  // why the answer was cut off, when it was
    req.response_handler = [&](const httplib::Response& res) {
      const std::string length = res.get_header_value("Content-Length");
      // Refuses an oversized answer from its header, before the body is read. The receiver below
      // still counts, since the length can be absent or malformed.
      if (LengthOver(length, request.maxBody)) {
        refused = "answer of " + length + " bytes is over the limit of " + std::to_string(request.maxBody);
        return false;
      }
      return true;
    };
    req.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
      // With a limit of 100 and 90 bytes held, a chunk of 20 is refused whole and ends the
      // transfer.
      if (body.size() + size > request.maxBody) {
        refused = "answer is over the limit of " + std::to_string(request.maxBody) + " bytes";
        return false;
      }
      body.append(data, size);
      return true;
    };

    {
      std::lock_guard lock(mutex_);
      // Checking the flag and registering the cancel function under one lock leaves no gap: either
      // the destructor finds a function to call, or this line sees the stop.
      if (stopping_) return std::nullopt;
      cancelCurrent_ = [&client] { client.stop(); };
      deadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(timeout));
      timedOut_ = false;
      ++attempts_;
    }
    // Wakes the watchdog, which sleeps without a deadline while no attempt is registered.
    wake_.notify_all();
    httplib::Result result = client.send(req);
    bool timedOut;
    {
      std::lock_guard lock(mutex_);
      // The function refers to the local client, so it must be cleared before the client goes out
      // of scope at the end of this pass.
      cancelCurrent_ = nullptr;
      timedOut = timedOut_;
      if (stopping_) return std::nullopt;
    }
    if (result) response.status = result->status;
    // The specific causes come first, because a send that was cut off or refused also ends in a
    // general httplib error that would say less.
    if (timedOut) {
      lastError = "no complete answer within " + FormatSeconds(timeout);
    } else if (!refused.empty()) {
      lastError = refused;
    } else if (!result) {
      lastError = httplib::to_string(result.error());
    } else if (result->status < 200 || result->status > 299) {
      lastError = "HTTP status " + std::to_string(result->status);
    } else {
      response.ok = true;
      response.body = std::move(body);
      response.error.clear();
      return response;
    }
  }
  response.error = "POST " + request.url + " failed after " + std::to_string(attempts) +
                   (attempts == 1 ? " attempt: " : " attempts: ") + lastError;
  return response;
}

}  // namespace brisolia
