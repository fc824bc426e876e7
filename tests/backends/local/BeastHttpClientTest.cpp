/*
 * Runs BeastHttpClient against real loopback servers and checks its answers, retries, limits and
 * shutdown. A request goes from Post to a server thread, and its outcome comes back as a task in
 * MainQueue; the test thread runs that task with RunNext, which fills an Answer. FlakyServer
 * resets or holds its first connections, ScriptedServer sends whatever bytes a case asks for, and
 * the other tests use a TimeServer or an httplib server. Each test declares its queue before the
 * client, so the client is destroyed first and never posts into a dead queue.
 */
#include "backends/local/BeastHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TimeServer.h"
#include "platform/TimeParse.h"

namespace brisolia {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Stands in for the engine's main-thread queue: the test thread drains it.
class MainQueue {
 public:
  // The returned function keeps a pointer to this queue, so the queue must outlive every client
  // that holds it. It takes the lock, so any thread may call it.
  BeastHttpClient::PostFunction Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ++posted_;
      ready_.notify_all();
    };
  }

  /// Runs the next posted task on this thread; false if none came within 10 s.
  bool RunNext() {
    std::unique_lock lock(mutex_);
    // The predicate makes this return at once when a task is already queued, and keeps a spurious
    // wake-up from popping an empty deque.
    if (!ready_.wait_for(lock, 10s, [this] { return !tasks_.empty(); })) return false;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // The lock is released before the task runs, since a task that posts again or calls posted()
    // would otherwise deadlock on the mutex.
    lock.unlock();
    task();
    return true;
  }

  // Counts every task ever posted, run or not, so a test can prove that nothing came, or nothing
  // more.
  int posted() {
    std::lock_guard lock(mutex_);
    return posted_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  int posted_ = 0;
};

// Port 0 lets the kernel pick a free port, which getsockname then reads back into `port`. On
// failure the result is -1 and `port` is left as it was; otherwise the caller owns the descriptor.
int ListenLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

/// Reads from `fd` until a request's head is in (or 5 s pass, or the client goes).
void ReadRequestHead(int fd) {
  std::string request;
  char buffer[1024];
  // The blank line that ends the head may arrive split over several reads, so the search runs over
  // all the text so far. The 5 s limit applies to each wait and starts again after every piece.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
}

/// A loopback port with nothing listening on it.
int ClosedPort() {
  // Binding finds a port that is free, and closing the listener leaves it with nobody to accept,
  // so a connection there is refused.
  int port = 0;
  const int fd = ListenLoopback(port);
  ::close(fd);
  return port;
}

/// A raw loopback listener that misbehaves on purpose: the first `dropFirst` connections
/// are reset at once (or, with `hold`, kept open without an answer); later ones get "42".
class FlakyServer {
 public:
  FlakyServer(int dropFirst, bool hold) : dropFirst_(dropFirst), hold_(hold) {
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns; the kernel queues the connection until Serve accepts it.
    listenFd_ = ListenLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FlakyServer() {
    // The order matters: the flag ends Serve within one 20 ms poll, and only after the join may
    // held_ and the listener be closed, as the thread uses both.
    stop_ = true;
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listenFd_);
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // `n` is a total since the server started, and connections that were reset or held count too.
  bool WaitForAccepts(size_t n) {
    std::unique_lock lock(mutex_);
    return accepted_.wait_for(lock, 10s, [&] { return acceptTimes_.size() >= n; });
  }
  std::vector<Clock::time_point> acceptTimes() {
    std::lock_guard lock(mutex_);
    return acceptTimes_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      // The short timeout lets the loop look at stop_ again even when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      size_t index;
      {
        std::lock_guard lock(mutex_);
        // The index is the number of earlier connections. With dropFirst 2, connections 0 and 1
        // are dropped and connection 2 is the first to get an answer.
        index = acceptTimes_.size();
        acceptTimes_.push_back(Clock::now());
      }
      accepted_.notify_all();
      if (index < static_cast<size_t>(dropFirst_)) {
        if (hold_) {
          held_.push_back(fd);
        } else {
          linger reset{1, 0};  // close with RST: the attempt fails at once
          ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
          ::close(fd);
        }
        continue;
      }
      Answer(fd);
    }
  }

  static void Answer(int fd) {
    // The request is read before the socket is closed, because closing with unread bytes can send
    // a reset that costs the client the reply.
    ReadRequestHead(fd);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n42";
    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(fd);
  }

  int dropFirst_;
  bool hold_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable accepted_;
  std::vector<Clock::time_point> acceptTimes_;
  // Filled by the serving thread and read by the destructor after the join, so it needs no lock.
  std::vector<int> held_;
  std::thread thread_;
};

/// Collects the one answer a request is expected to get, checking it arrives on this thread.
struct Answer {
  // Counted rather than flagged, so that a callback run twice shows up as well as one never run.
  int calls = 0;
  HttpResponse response;
  bool onTestThread = true;

  std::function<void(const HttpResponse&)> Callback() {
    // The thread id is taken when Callback() is called, which the tests do on their own thread.
    // The lambda keeps a pointer to this Answer, so the object must neither move nor die before
    // the callback has run or been dropped.
    const auto testThread = std::this_thread::get_id();
    return [this, testThread](const HttpResponse& r) {
      ++calls;
      response = r;
      onTestThread = onTestThread && std::this_thread::get_id() == testThread;
    };
  }
};

// By default a request gets a single attempt, as `retries` counts only the attempts after the
// first. The 5 s timeout keeps a stuck attempt shorter than the 10 s that RunNext waits.
HttpRequest Request(const std::string& url, int retries = 0, double retryDelay = 0) {
  HttpRequest request;
  request.url = url;
  request.retries = retries;
  request.retryDelay = retryDelay;
  request.timeout = 5;
  return request;
}

TEST(BeastHttpClient, TimeServerAnswerComesBackThroughThePostFunctionOnce) {
  TimeServer server([] { return int64_t{1700000000}; });
  server.SetLogSink(nullptr);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";

  MainQueue main;
  // Sized up front, because the callbacks point into the vector and growing it would move the
  // answers.
  std::vector<Answer> answers(3);
  {
    BeastHttpClient client(main.Poster());
    for (auto& answer : answers) client.Post(Request(url, 3, 1.0), answer.Callback());
    for (const auto& answer : answers) EXPECT_EQ(answer.calls, 0);  // never inside Post
    for (size_t i = 0; i < answers.size(); ++i) ASSERT_TRUE(main.RunNext());
    // Each request may retry three times, so a count of 3 shows that all three were answered at
    // the first attempt.
    EXPECT_EQ(client.AttemptCount(), 3);
  }
  // Checked after the client is gone, so a second post made during its destruction would be
  // counted too.
  EXPECT_EQ(main.posted(), 3);
  for (const auto& answer : answers) {
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.onTestThread);
    EXPECT_TRUE(answer.response.ok) << answer.response.error;
    EXPECT_EQ(answer.response.status, 200);
    EXPECT_EQ(answer.response.body, "1700000000");
    EXPECT_EQ(ParseServerTime(answer.response.body), 1700000000);
  }
}

TEST(BeastHttpClient, ClosedPortFailsAfterEveryAttempt) {
  const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  for (int retries : {0, 1, 3}) {
    SCOPED_TRACE(retries);
    MainQueue main;
    Answer answer;
    BeastHttpClient client(main.Poster());
    client.Post(Request(url, retries, 0.01), answer.Callback());
    ASSERT_TRUE(main.RunNext());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.response.ok);
    EXPECT_FALSE(answer.response.error.empty());
    // One first attempt plus the retries: with retries 3 the closed port is tried 4 times, yet the
    // callback runs once.
    EXPECT_EQ(client.AttemptCount(), 1 + retries);
  }
}

TEST(BeastHttpClient, OnlyA2xxAnswerIsASuccessOtherStatusesAreRetried) {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Post("/abc", [](const httplib::Request&, httplib::Response& res) { res.set_content("abc", "text/plain"); });
  server.Post("/busy", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content("later", "text/plain");
  });
  server.Post("/echo",
              [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
  // An error page whose body reads as a time once gave a claimable gift.
  server.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("1000000", "text/plain");
  });
  // Binding apart from listening gives the port number before the listener thread starts.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  struct Case {
    std::string path;
    // Without a body the request must still go out as a POST, since the server has only POST
    // handlers and "/abc" would not be served otherwise.
    std::optional<std::string> body;
    int status;
    std::string answer;
    bool ok;
    int attempts;
  };
  // Each case allows 3 retries, so a 2xx answer takes 1 attempt and any other status 4, a 404
  // included. The expected body of a failure is empty although "/busy" and "/broken" do send one:
  // the text of an error page must not reach the caller.
  const std::vector<Case> cases = {
      {"/abc", std::nullopt, 200, "abc", true, 1},          {"/busy", std::nullopt, 503, "", false, 4},
      {"/missing", std::nullopt, 404, "", false, 4},        {"/broken", std::nullopt, 500, "", false, 4},
      {"/echo", std::string("ping"), 200, "ping", true, 1},
  };
  MainQueue main;
  {
    BeastHttpClient client(main.Poster());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      Answer answer;
      // The client is shared by all cases and its counter keeps growing, so each case checks the
      // difference.
      const int before = client.AttemptCount();
      auto request = Request("http://127.0.0.1:" + std::to_string(port) + c.path, 3, 0.01);
      request.body = c.body;
      client.Post(request, answer.Callback());
      ASSERT_TRUE(main.RunNext());
      EXPECT_EQ(answer.calls, 1);
      EXPECT_EQ(answer.response.ok, c.ok) << answer.response.error;
      EXPECT_EQ(answer.response.status, c.status);
      EXPECT_EQ(answer.response.body, c.answer);
      if (!c.ok) {
        EXPECT_NE(answer.response.error.find("HTTP status " + std::to_string(c.status)), std::string::npos)
            << answer.response.error;
      }
      EXPECT_EQ(client.AttemptCount() - before, c.attempts);
    }
  }
  // To the client "abc" is a good answer with status 200; it is ParseServerTime that finds no time
  // in it.
  EXPECT_FALSE(ParseServerTime("abc"));
  server.stop();
  listener.join();
}

/// A raw loopback listener whose every connection gets `reply`, on a thread of its own; the
/// reply may trickle or never end, and stops once the client has gone or the server stops.
class ScriptedServer {
 public:
  using Reply = std::function<void(int fd, const std::atomic<bool>& stop)>;

  explicit ScriptedServer(Reply reply) : reply_(std::move(reply)) {
    listenFd_ = ListenLoopback(port_);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // A thread for each connection, so that a reply still running for the first attempt does
        // not keep the retry from being accepted.
        connections_.emplace_back([this, fd] {
          ReadRequestHead(fd);
          reply_(fd, stop_);
          ::close(fd);
        });
      }
    });
  }
  // The accepting thread is joined first, so connections_ can no longer grow while the loop walks
  // over it. The replies end through stop_ or a failed Send.
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
    for (auto& t : connections_) t.join();
    ::close(listenFd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  /// Sends all of `text`; false once the client has gone.
  static bool Send(int fd, std::string_view text) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
    // end the test process. A partial send counts as a failure too.
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

 private:
  // May run on several connection threads at once, so a reply must not change what it shares with
  // others.
  Reply reply_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> connections_;  // touched by the accepting thread only
  std::thread thread_;
};

TEST(BeastHttpClient, HugeOrTrickledAnswersFailEachAttemptInBoundedTimeAndMemory) {
  const std::string megabyte(1 << 20, '7');
  struct Case {
    const char* name;
    ScriptedServer::Reply reply;
    bool ok;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a body of exactly the limit",
       [](int fd, const auto&) {
         // With no Content-Length the body ends where the connection closes, so the client learns
         // its size only by reading. 4096 bytes pass, and the next case sends 4097.
         ScriptedServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4096, '1'));
       },
       true, ""},
      {"a body one byte over the limit, no length given",
       [](int fd, const auto&) {
         ScriptedServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4097, '1'));
       },
       false, "over the limit"},
      {"3 GB announced and streamed",
       [&](int fd, const std::atomic<bool>& stop) {
         if (!ScriptedServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n")) return;
         // The 3000 rounds are only a ceiling: Send returns false once the client hangs up, and
         // that ends the loop early.
         for (int i = 0; i < 3000 && !stop && ScriptedServer::Send(fd, megabyte); ++i) {
         }
       },
       false, "over the limit"},
      {"endless chunks",
       [&](int fd, const std::atomic<bool>& stop) {
         if (!ScriptedServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
         // Chunk sizes are written in hex: 100000 is 1 << 20, the length of `megabyte`.
         const std::string chunk = "100000\r\n" + megabyte + "\r\n";
         for (int i = 0; i < 3000 && !stop && ScriptedServer::Send(fd, chunk); ++i) {
         }
       },
       false, "over the limit"},
      {"an answer trickled a byte every 20 ms",
       [](int fd, const std::atomic<bool>& stop) {
         const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n42";
         // The reply is 40 bytes, so at 20 ms each it needs about 0.8 s, twice the timeout,
         // although no single byte is late. The limit must therefore cover the whole attempt and
         // not each read.
         for (int i = 0; !stop && ScriptedServer::Send(fd, reply.substr(i % reply.size(), 1)); ++i)
           std::this_thread::sleep_for(20ms);
       },
       false, "no complete answer within 0.4 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the client and so destroyed after it: by then the client's sockets are
    // closed and no Send can stay blocked on them, which lets the join finish.
    ScriptedServer server(c.reply);
    MainQueue main;
    Answer answer;
    BeastHttpClient client(main.Poster());
    auto request = Request(server.url(), 1, 0.01);
    request.timeout = 0.4;
    const auto start = Clock::now();
    client.Post(request, answer.Callback());
    ASSERT_TRUE(main.RunNext());
    // Two attempts of at most 0.4 s each, plus slack for a loaded machine.
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(answer.response.ok, c.ok) << answer.response.error;
    // One retry is allowed, so a refused answer is fetched twice; an oversized one is retried like
    // any other failure.
    EXPECT_EQ(client.AttemptCount(), c.ok ? 1 : 2);
    EXPECT_LE(answer.response.body.size(), 4096u);
    if (!c.ok) {
      EXPECT_NE(answer.response.error.find(c.error), std::string::npos) << answer.response.error;
    }
  }
}

TEST(BeastHttpClient, RetriesFailedAttemptsAfterTheDelay) {
  struct Case {
    int dropFirst;
    int retries;
    bool ok;
    int attempts;
  };
  constexpr double kDelay = 0.05;
  // With 2 drops and 3 retries the third attempt is answered. With 4 drops all 4 attempts are used
  // up, and with no retries a single drop is enough to fail.
  for (const auto& c :
       {Case{0, 3, true, 1}, Case{2, 3, true, 3}, Case{3, 3, true, 4}, Case{4, 3, false, 4}, Case{1, 0, false, 1}}) {
    SCOPED_TRACE(testing::Message() << "drop " << c.dropFirst << ", retries " << c.retries);
    FlakyServer server(c.dropFirst, /*hold=*/false);
    MainQueue main;
    Answer answer;
    {
      BeastHttpClient client(main.Poster());
      client.Post(Request(server.url(), c.retries, kDelay), answer.Callback());
      ASSERT_TRUE(main.RunNext());
      EXPECT_EQ(client.AttemptCount(), c.attempts);
    }
    EXPECT_EQ(answer.calls, 1);
    // One post for the whole request, not one for each failed attempt.
    EXPECT_EQ(main.posted(), 1);
    EXPECT_EQ(answer.response.ok, c.ok) << answer.response.error;
    if (c.ok) {
      EXPECT_EQ(answer.response.body, "42");
    }
    const auto times = server.acceptTimes();
    ASSERT_EQ(times.size(), static_cast<size_t>(c.attempts));
    for (size_t i = 1; i < times.size(); ++i) {
      // Only a lower bound, as a busy machine can stretch the gap but not shorten the delay. The
      // times are taken at the server's accept, not where the client starts its wait, hence the
      // 10% slack: 45 ms for a delay of 50 ms.
      EXPECT_GE(times[i] - times[i - 1], std::chrono::duration<double>(kDelay * 0.9)) << "attempt " << i;
    }
  }
}

TEST(BeastHttpClient, EndingTheClientWhileItWritesARequestDoesNotKillTheGame) {
  // Ending stops the attempt's socket under the worker; a write into a stopped socket raises
  // SIGPIPE, whose default ends the process. The write racing the stop is a matter of timing:
  // enough rounds make it all but certain.
  EXPECT_EXIT(
      {
        FlakyServer server(1 << 30, true);
        for (size_t round = 1; round <= 400; ++round) {
          // The client dies at the end of each round, just after its connection was accepted, when
          // it may still be writing the request. The server never answers, so no reply can end the
          // attempt first.
          MainQueue main;
          BeastHttpClient client(main.Poster());
          client.Post(Request(server.url()), {});
          // Accepts add up over the rounds, so round n waits for the nth. Exit code 2 tells a
          // connection that never came from a death by signal.
          if (!server.WaitForAccepts(round)) std::_Exit(2);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BeastHttpClient, DestructorDropsPendingRequestsPromptly) {
  // Either way a request would take minutes: long retry delays, or an answer never sent.
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "server holds the connection" : "server resets the connection");
    FlakyServer server(1000, hold);
    MainQueue main;
    Answer first, second;
    Clock::time_point destroyStart;
    {
      BeastHttpClient client(main.Poster());
      auto request = Request(server.url(), 5, 60.0);
      request.timeout = 60.0;
      client.Post(request, first.Callback());
      client.Post(request, second.Callback());
      // Makes sure that at least one request has reached the server before the client is
      // destroyed.
      ASSERT_TRUE(server.WaitForAccepts(1));
      destroyStart = Clock::now();
    }
    // The timeout and the retry delay are 60 s each, so staying under 10 s shows that the
    // destructor waits for neither.
    EXPECT_LT(Clock::now() - destroyStart, 10s);
    // Pending callbacks are dropped, not called with an error: a caller must not count on hearing
    // back once the client is gone.
    EXPECT_EQ(main.posted(), 0);
    EXPECT_EQ(first.calls + second.calls, 0);
  }
}

// A bad URL is refused before any connection and is not retried, though 3 retries are allowed. The
// failure still arrives through the queue like any other outcome.
TEST(BeastHttpClient, BadUrlsFailWithoutAnyAttempt) {
  const std::vector<std::string> urls = {
      "",
      "127.0.0.1:8765/",
      "https://127.0.0.1:8765/",
      "ftp://127.0.0.1/",
      "http://",
      "http://:8765/",
      "http://127.0.0.1:/",
      "http://127.0.0.1:0/",
      "http://127.0.0.1:99999/",
      "http://127.0.0.1:87a5/",
      "http://user@127.0.0.1:8765/",
      "http://127.0.0.1:8765/a b",
      "http://127.0.0.1:8765/\r\nX: y",
      "http://[::1:8765/",
  };
  MainQueue main;
  BeastHttpClient client(main.Poster());
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    Answer answer;
    client.Post(Request(url, 3, 0), answer.Callback());
    ASSERT_TRUE(main.RunNext());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.response.ok);
    EXPECT_FALSE(answer.response.error.empty());
  }
  EXPECT_EQ(client.AttemptCount(), 0);
}

TEST(ParseHttpUrl, SplitsHostPortAndPath) {
  struct Case {
    std::string url, host;
    int port;
    std::string path;
  };
  // A missing port becomes 80 and a missing path "/", and a query without a path gets a slash in
  // front. The fragment is cut off, and an IPv6 host loses its brackets.
  for (const auto& c : std::vector<Case>{
           {"http://127.0.0.1:8765/", "127.0.0.1", 8765, "/"},
           {"http://127.0.0.1:8765", "127.0.0.1", 8765, "/"},
           {"http://localhost", "localhost", 80, "/"},
           {"HTTP://127.0.0.1:1/a/b?c=d#frag", "127.0.0.1", 1, "/a/b?c=d"},
           {"http://127.0.0.1:65535?x", "127.0.0.1", 65535, "/?x"},
           {"http://[::1]:8080/t", "::1", 8080, "/t"},
       }) {
    SCOPED_TRACE(c.url);
    std::string error;
    const auto url = ParseHttpUrl(c.url, &error);
    ASSERT_TRUE(url) << error;
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
  }
}

}  // namespace
}  // namespace brisolia
