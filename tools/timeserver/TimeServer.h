#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brisolia {

/// A tiny HTTP time server: POST / answers the current time in whole seconds, as decimal
/// text and nothing else. Other paths get 404, other methods on / get 405, bodies over
/// kMaxBody bytes get 413. One thread serves every connection between Start and Stop
/// (non-blocking sockets), so slow or idle clients cannot hold up others:
/// - a request must arrive whole within the request deadline (else 408 and close);
/// - a connection with no request under way is closed after the idle timeout;
/// - beyond the connection cap a new connection is answered 503 and closed.
class TimeServer {
 public:
  using Clock = std::function<int64_t()>;                 ///< seconds since the epoch
  using LogSink = std::function<void(std::string_view)>;  ///< one line, no line break

  static constexpr size_t kMaxBody = 1024;
  static constexpr size_t kMaxHead = 8192;  ///< request line and headers
  static constexpr size_t kDefaultMaxConnections = 4096;
  static constexpr double kDefaultRequestSeconds = 5;
  static constexpr double kDefaultIdleSeconds = 1;

  /// `clock` defaults to the system clock.
  explicit TimeServer(Clock clock = nullptr);
  ~TimeServer();  ///< stops

  TimeServer(const TimeServer&) = delete;
  TimeServer& operator=(const TimeServer&) = delete;

  /// Open connections served at once; more get 503. Set before Start.
  void SetMaxConnections(size_t connections);
  /// The whole-request deadline and the idle timeout, seconds. Set before Start.
  void SetTimeouts(double requestSeconds, double idleSeconds);
  /// Where the per-request lines ("POST / 200 127.0.0.1:5000") go; nullptr silences them.
  /// Defaults to stderr. Set before Start.
  void SetLogSink(LogSink sink);

  /// Binds `address:port` (port 0 picks a free one) and starts serving. On failure returns
  /// false and Error() says why in one line.
  bool Start(const std::string& address, int port);
  /// Stops serving, closes every connection and waits for the thread. Safe to call more than once.
  void Stop();

  int Port() const { return port_; }  ///< the bound port, 0 when not started
  const std::string& Error() const { return error_; }

  static int64_t SystemSeconds();
  /// Writes one line to stderr with a single write, so lines from threads never interleave.
  static void WriteToStderr(std::string_view line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string error_;
};

}  // namespace brisolia
