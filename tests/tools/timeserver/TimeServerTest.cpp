/*
 * Drives a TimeServer through real loopback sockets and checks its answers, log lines and
 * connection handling. Fixture tests each get a fresh running server whose clock they can change;
 * the plain tests build their own, to set timeouts or a connection cap before Start or to see
 * Start fail. Well-formed requests go through an HTTP client, while malformed, unfinished or
 * silent ones use raw sockets. Tests that check the log stop the server first, so that it is
 * complete.
 */
#include "TimeServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brisolia {
namespace {

// Must keep ten digits: the raw-socket test compares the last 14 bytes of a reply.
constexpr int64_t kNow = 1700000000;

// Uses a new client, and so a new connection, per call. The result is false when no answer came;
// an HTTP error status still counts as a result.
httplib::Result Send(int port, const std::string& method, const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  client.set_write_timeout(5, 0);
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.body = body;
  if (!body.empty()) req.set_header("Content-Type", "text/plain");
  return client.send(req);
}

/// Sends `request` as is on a fresh loopback connection and returns all the server wrote.
std::string SendRaw(int port, const std::string& request) {
  // Reading ends when the server closes or stays silent for 5 s, so a connection left open costs
  // that wait. A failed connect or a partial send gives an empty string.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE could end
  // the whole test process.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[1024];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

/// A server on an ephemeral loopback port with a settable clock and captured log lines.
class TimeServerFixture : public testing::Test {
 protected:
  // The sink is set before Start so that no early line is missed. Port 0 lets the system pick a
  // free port, which tests then ask Port() for.
  void SetUp() override {
    server_.SetLogSink([this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    });
    ASSERT_TRUE(server_.Start("127.0.0.1", 0)) << server_.Error();
    ASSERT_GT(server_.Port(), 0);
  }

  std::vector<std::string> StopAndTakeLog() {
    server_.Stop();  // joins the workers, so every line is in
    std::lock_guard lock(logMutex_);
    return log_;
  }

  // Declared before the server, so they outlive its thread.
  std::atomic<int64_t> now_{kNow};
  std::mutex logMutex_;
  std::vector<std::string> log_;
  // Reads now_ at each call, so a value a test stores applies to the next answer.
  TimeServer server_{[this] { return now_.load(); }};
};

struct ExchangeCase {
  std::string method;
  std::string path;
  std::string body;
  int status;
};

// The table pins the limits and their order: a body of exactly kMaxBody bytes passes and one byte
// more gives 413; a wrong path gives 404 whatever the method, so GET /x is not a 405.
TEST_F(TimeServerFixture, AnswersOnlyPostToRootAndLogsEachRequest) {
  const std::vector<ExchangeCase> cases = {
      {"POST", "/", "", 200},
      {"POST", "/", "ignored", 200},
      {"POST", "/", std::string(TimeServer::kMaxBody, 'x'), 200},
      {"POST", "/", std::string(TimeServer::kMaxBody + 1, 'x'), 413},
      {"POST", "/", std::string(64 * 1024, 'x'), 413},
      {"GET", "/", "", 405},
      {"HEAD", "/", "", 405},
      {"PUT", "/", "", 405},
      {"DELETE", "/", "", 405},
      {"POST", "/x", "", 404},
      {"GET", "/x", "", 404},
      {"POST", "/time", "", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " with " + std::to_string(c.body.size()) + " body bytes");
    const auto res = Send(server_.Port(), c.method, c.path, c.body);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(res->body, "1700000000");
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain");
    } else {
      EXPECT_EQ(res->body.find("1700000000"), std::string::npos);
    }
    if (c.status == 405) {
      EXPECT_EQ(res->get_header_value("Allow"), "POST");
    }
  }

  // Sorted, so that the check does not depend on the order the requests were served in.
  const auto log = StopAndTakeLog();
  ASSERT_EQ(log.size(), cases.size());
  std::vector<std::string> seen, expected;
  for (const auto& line : log) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Cuts off the peer, whose port varies: a line for POST / 200 from port 54321 becomes POST /
    // 200. Without a peer, substr keeps the whole line.
    const auto peer = line.rfind(" 127.0.0.1:");
    EXPECT_NE(peer, std::string::npos) << line;
    seen.push_back(line.substr(0, peer));
  }
  for (const auto& c : cases) expected.push_back(c.method + " " + c.path + " " + std::to_string(c.status));
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  // Repeated lines count too: three POST / 200 entries are expected, so a lost or doubled one
  // shows.
  EXPECT_EQ(seen, expected);
}

// A missing length has to mean an empty body; a server waiting for more would leave SendRaw with
// an empty reply. Connection: close spares the 5 s wait at the end.
TEST_F(TimeServerFixture, BodilessRequestsWithoutContentLengthAreRouted) {
  struct RawCase {
    std::string requestLine;
    std::string statusLine;
  };
  for (const auto& c : std::vector<RawCase>{{"POST / HTTP/1.1", "HTTP/1.1 200 OK"},
                                            {"POST /x HTTP/1.1", "HTTP/1.1 404 Not Found"},
                                            {"GET / HTTP/1.1", "HTTP/1.1 405 Method Not Allowed"}}) {
    SCOPED_TRACE(c.requestLine);
    const std::string reply =
        SendRaw(server_.Port(), c.requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.rfind(c.statusLine + "\r\n", 0), 0u) << reply;
    // 14 is four bytes of CR LF CR LF plus ten digits, so the body must be the bare number. The
    // size check keeps the subtraction from wrapping on a short reply.
    const bool answersTime = reply.size() >= 14 && reply.compare(reply.size() - 14, 14, "\r\n\r\n1700000000") == 0;
    EXPECT_EQ(answersTime, c.statusLine == "HTTP/1.1 200 OK") << reply;
  }
}

// Both ends of the signed 32-bit range are still written out; one step past either, such as
// 2147483648, gives a 500 with an empty body. The widening to int64_t comes before the addition,
// which would overflow in int.
TEST_F(TimeServerFixture, WritesTheClockAsDecimalWithin32Bits) {
  struct ClockCase {
    int64_t now;
    int status;
    std::string body;
  };
  const std::vector<ClockCase> cases = {
      {kNow, 200, "1700000000"},
      {0, 200, "0"},
      {-5, 200, "-5"},
      {INT32_MAX, 200, "2147483647"},
      {INT32_MIN, 200, "-2147483648"},
      {int64_t{INT32_MAX} + 1, 500, ""},
      {int64_t{INT32_MIN} - 1, 500, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    now_ = c.now;
    const auto res = Send(server_.Port(), "POST", "/", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
  }
}

// The clock moves before each request, from 1700000000 to 1700000019, so a stale answer would
// show. The inner block closes the connection before the server is stopped.
TEST_F(TimeServerFixture, KeepAliveConnectionServesManyRequests) {
  {
    httplib::Client client("127.0.0.1", server_.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    for (int i = 0; i < 20; ++i) {
      now_ = kNow + i;
      const auto res = client.Post("/");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->body, std::to_string(kNow + i));
    }
  }
  const auto log = StopAndTakeLog();
  // Method, path and status are the same for the twenty requests, so the peer's port is what could
  // make two lines differ.
  ASSERT_EQ(log.size(), 20u);
  // One connection: every line names the same peer.
  for (const auto& line : log) EXPECT_EQ(line, log.front());
}

TEST_F(TimeServerFixture, BusyPortIsRefusedWithAReason) {
  TimeServer second;
  second.SetLogSink(nullptr);
  EXPECT_FALSE(second.Start("127.0.0.1", server_.Port()));
  EXPECT_NE(second.Error().find(std::to_string(server_.Port())), std::string::npos) << second.Error();
  EXPECT_NE(second.Error().find("in use"), std::string::npos) << second.Error();
  EXPECT_EQ(second.Error().find('\n'), std::string::npos);
  EXPECT_EQ(second.Port(), 0);
}

// -1 and 65536 lie just outside the port range. The third case has the valid port 0, so the
// address alone must make Start fail.
TEST(TimeServer, RejectsBadPortsAndAddresses) {
  for (const auto& [address, port] : std::vector<std::pair<std::string, int>>{
           {"127.0.0.1", -1}, {"127.0.0.1", 65536}, {"192.0.2.1", 0}}) {  // 192.0.2.1: not ours to bind
    SCOPED_TRACE(address + ":" + std::to_string(port));
    TimeServer server;
    server.SetLogSink(nullptr);
    EXPECT_FALSE(server.Start(address, port));
    EXPECT_FALSE(server.Error().empty());
    EXPECT_EQ(server.Port(), 0);
  }
}

// Order matters here: Start fails while running, a repeated Stop is harmless, and the same object
// then starts again on its former port, which is saved before Stop.
TEST(TimeServer, StopsAndStartsAgain) {
  TimeServer server([] { return kNow; });
  server.SetLogSink(nullptr);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
  const int port = server.Port();
  EXPECT_FALSE(server.Start("127.0.0.1", 0));  // already running
  server.Stop();
  server.Stop();
  EXPECT_FALSE(Send(port, "POST", "/", ""));  // nothing listens any more

  ASSERT_TRUE(server.Start("127.0.0.1", port)) << server.Error();
  const auto res = Send(port, "POST", "/", "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "1700000000");
}

/// A loopback connection to `port`, connected; -1 when it could not be made.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// What the server sends on `fd` until it closes it or `seconds` pass; `closed` tells which.
std::string ReadUntilClosed(int fd, double seconds, bool& closed) {
  // Polls in slices of 20 ms so that the end time is checked even while the server is silent. End
  // of stream and a receive error both count as closed.
  std::string reply;
  char buffer[1024];
  closed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    reply.append(buffer, static_cast<size_t>(n));
  }
  return reply;
}

/// Connections that send a request one byte at a time, a byte each `interval` on every one,
/// as a slow or hostile client does; they reconnect when the server closes them.
class TricklingClients {
 public:
  // The sockets are opened before the thread starts; after that the thread alone uses fds_ until
  // the destructor has joined it, so the vector needs no lock.
  TricklingClients(int port, int count, std::chrono::milliseconds interval) : port_(port) {
    for (int i = 0; i < count; ++i) fds_.push_back(Connect(port));
    thread_ = std::thread([this, interval] {
      // No blank line ends this head, so the request stays unfinished. It is 45 + 4000 bytes long:
      // at a byte per 100 ms, one pass takes over 400 s.
      const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(4000, 'x');
      size_t at = 0;
      while (!stop_) {
        for (int& fd : fds_) {
          // A failed Connect leaves -1, which is retried on the next round. The position is
          // shared, so a new connection continues at the current byte.
          if (fd < 0 || ::send(fd, &request[at % request.size()], 1, MSG_NOSIGNAL) != 1) {
            if (fd >= 0) ::close(fd);
            fd = Connect(port_);
            ++reconnects_;
          }
        }
        ++at;
        std::this_thread::sleep_for(interval);
      }
    });
  }
  // The thread is joined before the sockets are closed; otherwise it could send on a descriptor
  // number already closed or reused. The join can take about one interval.
  ~TricklingClients() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  int reconnects() const { return reconnects_; }

 private:
  int port_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

// Both ends live in this process, so the 400 connections take about 800 descriptors; higher counts
// may hit the process limit. The trickling clients are declared after the server and so are
// destroyed first.
TEST(TimeServer, SlowAndIdleConnectionsDoNotHoldUpARequest) {
  TimeServer server([] { return kNow; });
  server.SetLogSink(nullptr);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
  // 300 trickling and 100 silent connections: more than a pool of worker threads would hold.
  TricklingClients slow(server.Port(), 300, std::chrono::milliseconds(100));
  std::vector<int> silent;
  for (int i = 0; i < 100; ++i) silent.push_back(Connect(server.Port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 10; ++i) {
    httplib::Client client("127.0.0.1", server.Port());
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(2, 0);
    const auto res = client.Post("/");
    ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "1700000000");
  }
  for (int fd : silent) ::close(fd);
}

// Both limits are far below the 3 s allowed for reading, so a connection the server keeps shows as
// closed being false. The silent client gets no bytes, the trickling one a 408.
TEST(TimeServer, AWholeRequestDeadlineAndAnIdleTimeoutCloseSlowClients) {
  TimeServer server([] { return kNow; });
  server.SetLogSink(nullptr);
  server.SetTimeouts(0.5, 0.3);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();

  const int idle = Connect(server.Port());
  bool closed = false;
  EXPECT_EQ(ReadUntilClosed(idle, 3, closed), "");
  EXPECT_TRUE(closed) << "an idle connection is closed";
  ::close(idle);

  // A byte every 50 ms never trips a timeout per read; the deadline for the whole request does.
  const int slow = Connect(server.Port());
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    // 17 + 8 + 200 bytes at 50 ms each last about 11 s, so the sender does not run out within the
    // 3 s read.
    const std::string head = "POST / HTTP/1.1\r\nX-Slow: " + std::string(200, 'y');
    for (size_t i = 0; !stop && i < head.size(); ++i) {
      if (::send(slow, &head[i], 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const std::string reply = ReadUntilClosed(slow, 3, closed);
  stop = true;
  trickle.join();
  ::close(slow);
  EXPECT_EQ(reply.rfind("HTTP/1.1 408 ", 0), 0u) << reply;
  EXPECT_TRUE(closed);
}

TEST(TimeServer, BeyondTheConnectionCapA503) {
  TimeServer server([] { return kNow; });
  std::mutex logMutex;
  std::vector<std::string> log;
  server.SetLogSink([&](std::string_view line) {
    std::lock_guard lock(logMutex);
    log.emplace_back(line);
  });
  server.SetMaxConnections(3);
  // Long enough that the held connections do not expire while they fill the cap.
  server.SetTimeouts(10, 10);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(Connect(server.Port()));
  // Lets the server accept the held connections first; otherwise the next one might still find
  // room.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const std::string refused = SendRaw(server.Port(), "POST / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
  for (int fd : held) ::close(fd);
  // Once the server has seen the held ones go, there is room again (it may take a moment under load).
  int status = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       status != 200 && std::chrono::steady_clock::now() < until;) {
    const auto res = Send(server.Port(), "POST", "/", "");
    ASSERT_TRUE(res);
    status = res->status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
  // With the server stopped, the log is read without the lock. Retries may have added more 503
  // lines, so the size is a lower bound and the first and last lines are checked. A refused
  // connection has dashes for method and path.
  server.Stop();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front().rfind("- - 503 127.0.0.1:", 0), 0u) << log.front();
  EXPECT_EQ(log.back().rfind("POST / 200 127.0.0.1:", 0), 0u) << log.back();
}

// The cases include a request line without a version and a twenty-digit length, which does not fit
// in 64 bits. Just the code is compared, so the reason phrase is free to change.
TEST_F(TimeServerFixture, MalformedAndOversizedHeadsAreRefusedAndClosed) {
  struct Case {
    std::string request;
    std::string status;
  };
  for (const auto& c : std::vector<Case>{{"POST /\r\n\r\n", "400"},
                                         {"POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", "400"},
                                         {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", "400"},
                                         {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "501"},
                                         {"POST / HTTP/1.1\r\nX: " + std::string(10000, 'h') + "\r\n\r\n", "431"},
                                         {"POST / SPDY/9\r\n\r\n", "400"}}) {
    SCOPED_TRACE(c.request.substr(0, 60));
    const std::string reply = SendRaw(server_.Port(), c.request);
    EXPECT_EQ(reply.rfind("HTTP/1.1 " + c.status + " ", 0), 0u) << reply.substr(0, 80);
  }
}

}  // namespace
}  // namespace brisolia
