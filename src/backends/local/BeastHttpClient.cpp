/*
 * Sends HTTP POST requests one at a time on a worker thread. Post queues a job; the worker takes
 * it, makes up to the allowed number of attempts, each with a fresh connection, and hands the
 * callback and its answer to the post function. A mutex guards the queue, the stop flag and the
 * function that cancels the running attempt, which is how the destructor interrupts work and then
 * joins. Jobs dropped by the destructor get no callback.
 */
#include "backends/local/BeastHttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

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

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr double kDefaultTimeout = 5.0;
// Bounds keep the chrono conversions far from overflow whatever the caller passes.
constexpr double kMaxTimeout = 3600.0;
constexpr double kMaxRetryDelay = 86400.0;

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// Zero, negative, NaN and infinite values become 5 s, and 7200 is cut to 3600. The negated
// comparison is what catches NaN.
double SaneTimeout(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return kDefaultTimeout;
  return std::min(seconds, kMaxTimeout);
}

/// The Host header: an IPv6 address goes in brackets.
std::string HostHeader(const HttpUrl& url) {
  // Host "::1" with port 8080 gives "[::1]:8080"; without brackets the port could not be told from
  // the address.
  const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  return host + ":" + std::to_string(url.port);
}

/// One attempt's connection, request and answer, run on an io_context of its own by the worker:
/// resolve, connect, send, read the head (a length over the limit stops there), read the body.
class Exchange {
 public:
  Exchange(const HttpUrl& url, const HttpRequest& request, double timeout)
      : url_(url), maxBody_(request.maxBody), timeout_(timeout) {
    request_.method(http::verb::post);
    request_.target(url.path);
    request_.version(11);
    request_.set(http::field::host, HostHeader(url));
    request_.set(http::field::user_agent, "Brisolia");
    request_.set(http::field::connection, "close");
    if (request.body) {
      request_.set(http::field::content_type, "text/plain");
      request_.body() = *request.body;
    }
    // Must follow the body, since it derives the Content-Length from it.
    request_.prepare_payload();
    parser_.body_limit(maxBody_);
  }

  asio::io_context& io() { return io_; }

  /// Runs the attempt to its end (or until the io_context is stopped from another thread).
  void Run() {
    // One deadline covers the whole attempt, from resolving the name to the last byte of the body.
    deadline_.expires_after(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout_)));
    deadline_.async_wait([this](const error_code& ec) {
      if (ec) return;  // cancelled: the attempt ended first
      timedOut_ = true;
      // Closing makes the pending operation finish with an error, so io_.run() can return.
      Close();
    });
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [this](const error_code& ec, const tcp::resolver::results_type& endpoints) {
                              if (ec) return Fail(ec);
                              asio::async_connect(socket_, endpoints,
                                                  [this](const error_code& ec, const tcp::endpoint&) {
                                                    if (ec) return Fail(ec);
                                                    error_code ignored;
                                                    // Without it each request waits ~40 ms for a delayed ACK.
                                                    socket_.set_option(tcp::no_delay(true), ignored);
                                                    Send();
                                                  });
                            });
    // Returns when no work is left. Each ending goes through Close, which cancels the timer;
    // otherwise a quick answer would still wait out the deadline.
    io_.run();
  }

  bool timedOut() const { return timedOut_; }
  const error_code& failure() const { return failure_; }
  const std::string& refused() const { return refused_; }
  bool complete() const { return complete_; }
  int status() const { return parser_.get().result_int(); }
  // Moves the message out of the parser, so the status has to be read before this.
  std::string TakeBody() { return parser_.release().body(); }
  size_t maxBody() const { return maxBody_; }

 private:
  void Send() {
    http::async_write(socket_, request_, [this](const error_code& ec, size_t) {
      if (ec) return Fail(ec);
      http::async_read_header(socket_, buffer_, parser_, [this](const error_code& ec, size_t) {
        if (ec) return Fail(ec);
        // Uses the same buffer as the header read, which may already have taken in the start of
        // the body.
        http::async_read(socket_, buffer_, parser_, [this](const error_code& ec, size_t) {
          if (ec) return Fail(ec);
          complete_ = true;
          Close();
        });
      });
    });
  }

  void Fail(const error_code& ec) {
    // Keeps the first error: operations cancelled by Close may report their own afterwards.
    if (!failure_) failure_ = ec;
    if (ec == http::error::body_limit) {
      const auto length = parser_.content_length();
      refused_ =
          parser_.is_header_done() && length
              ? "answer of " + std::to_string(*length) + " bytes is over the limit of " + std::to_string(maxBody_)
              : "answer is over the limit of " + std::to_string(maxBody_) + " bytes";
    }
    Close();
  }

  // May run more than once per attempt, and before the socket is connected, so socket errors are
  // ignored.
  void Close() {
    error_code ignored;
    deadline_.cancel();
    resolver_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  HttpUrl url_;
  size_t maxBody_;
  double timeout_;
  // Declared before the resolver, socket and timer so that it is destroyed after them; they refer
  // to it.
  asio::io_context io_{1};
  tcp::resolver resolver_{io_};
  tcp::socket socket_{io_};
  asio::steady_timer deadline_{io_};
  boost::beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response_parser<http::string_body> parser_;
  error_code failure_;
  std::string refused_;
  bool timedOut_ = false;
  bool complete_ = false;
};

}  // namespace

BeastHttpClient::BeastHttpClient(PostFunction postToMainThread) : post_(std::move(postToMainThread)) {
  if (!post_) throw std::invalid_argument("BeastHttpClient needs a function that posts to the main thread");
  // Started last, once the post function is known to be usable.
  worker_ = std::thread([this] { Run(); });
}

BeastHttpClient::~BeastHttpClient() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker either sees it before starting an attempt or has already
    // registered the function that cancels it.
    stopping_ = true;
    jobs_.clear();
    if (cancelCurrent_) cancelCurrent_();
  }
  // Wakes the worker from an empty queue or a retry delay. Until the join returns it may still
  // post an answer that was already finished.
  wake_.notify_all();
  worker_.join();
}

void BeastHttpClient::Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{request, std::move(callback)});
  }
  wake_.notify_all();
}

void BeastHttpClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::optional<HttpResponse> response;
    // An exception leaving the thread would end the process, so a failed request becomes an error
    // answer and the worker goes on.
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

bool BeastHttpClient::WaitRetryDelay(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
  seconds = std::min(seconds, kMaxRetryDelay);
  std::unique_lock lock(mutex_);
  // A new Post also notifies this condition, but the predicate keeps the delay running until its
  // time is up or the client stops. Later jobs wait behind it.
  wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
  return !stopping_;
}

std::optional<BeastHttpClient::Outcome> BeastHttpClient::Attempt(const HttpUrl& url, const HttpRequest& request,
                                                                 double timeout) {
  Exchange exchange(url, request, timeout);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return std::nullopt;
    // Stopping the io_context is safe from any thread, also before it runs (it then returns at once).
    cancelCurrent_ = [&io = exchange.io()] { io.stop(); };
    ++attempts_;
  }
  exchange.Run();
  {
    std::lock_guard lock(mutex_);
    // Cleared while the exchange still exists, because the function refers to its io_context.
    cancelCurrent_ = nullptr;
    if (stopping_) return std::nullopt;
  }
  Outcome outcome;
  // Tested first: a timeout also cancels the pending operation, whose error would hide the real
  // cause.
  if (exchange.timedOut()) {
    outcome.error = "no complete answer within " + FormatSeconds(timeout);
  } else if (!exchange.refused().empty()) {
    outcome.error = exchange.refused();
  } else if (!exchange.complete()) {
    outcome.error = exchange.failure() ? exchange.failure().message() : "no answer";
  } else {
    outcome.complete = true;
    outcome.status = exchange.status();
    outcome.body = exchange.TakeBody();
  }
  return outcome;
}

std::optional<HttpResponse> BeastHttpClient::Perform(const HttpRequest& request) {
  HttpResponse response;
  const auto url = ParseHttpUrl(request.url, &response.error);
  // A bad address fails at once with the parser's message; no attempt is made.
  if (!url) return response;

  const double timeout = SaneTimeout(request.timeout);
  // Negative retries still give one attempt. The sum is 64-bit because 2147483647 retries plus one
  // would overflow an int.
  const int64_t attempts = 1 + int64_t{std::max(0, request.retries)};
  std::string lastError;
  for (int64_t attempt = 0; attempt < attempts; ++attempt) {
    // Waits only between attempts: 2 retries mean 3 attempts and 2 delays.
    if (attempt > 0 && !WaitRetryDelay(request.retryDelay)) return std::nullopt;
    std::optional<Outcome> outcome = Attempt(*url, request, timeout);
    if (!outcome) return std::nullopt;
    // The last status received survives a later failure: a 503 followed by a timeout reports
    // status 503 with the timeout's message.
    if (outcome->complete) response.status = outcome->status;
    if (!outcome->complete) {
      lastError = outcome->error;
    } else if (outcome->status < 200 || outcome->status > 299) {
      // Any status outside 2xx is retried like a connection failure, so a 404 uses up the attempts
      // too and redirects are not followed.
      lastError = "HTTP status " + std::to_string(outcome->status);
    } else {
      response.ok = true;
      response.body = std::move(outcome->body);
      response.error.clear();
      return response;
    }
  }
  response.error = "POST " + request.url + " failed after " + std::to_string(attempts) +
                   (attempts == 1 ? " attempt: " : " attempts: ") + lastError;
  return response;
}

}  // namespace brisolia
