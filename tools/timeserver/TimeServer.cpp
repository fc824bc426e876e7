/*
 * Small HTTP server that answers POST / with its clock's seconds as plain text. Start binds the
 * socket and runs Serve on one thread, whose epoll loop accepts connections, reads and answers
 * requests, and sweeps out late ones. That thread uses the connections without a lock, so Stop
 * wakes and joins it before clearing them. Read, Answer and Write may end in Close, which destroys
 * the Connection, so code that goes on afterwards first looks the descriptor up again.
 */
#include "TimeServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brisolia {

namespace {

using SteadyClock = std::chrono::steady_clock;

// After the last answer on a closing connection, what the client still sends is read and
// dropped for this long, so that closing does not reset the answer away.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
// How often deadlines are looked at; a late connection is cut off at most this much late.
constexpr auto kSweepInterval = std::chrono::milliseconds(50);
// Connections over the cap that still get a 503 and a drain; beyond them they are closed at once.
constexpr size_t kRefusalSlots = 256;

// Goes through a floating-point duration so that fractions survive: 0.25 becomes 250 ms.
SteadyClock::duration Seconds(double s) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

// Method and path come from the client, so control bytes become '?' and a request cannot break the
// log into extra lines. The cast keeps bytes from 0x80 up out of the test where char is signed;
// they pass unchanged.
void AppendSanitised(std::string& line, std::string_view text, size_t maxLength) {
  if (text.size() > maxLength) text = text.substr(0, maxLength);
  for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == '\x7f' ? '?' : c);
}

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// Content-Length is sent even for an empty body, because a client on a kept connection needs it to
// find the end of the answer.
std::string Reply(int status, const std::string& body, bool keepAlive, bool allowPost = false) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  if (!body.empty()) out += "Content-Type: text/plain\r\n";
  if (allowPost) out += "Allow: POST\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out + body;
}

/// A request as far as the head tells it.
struct Head {
  // Empty when the head is refused before the request line is split; Answer then logs "-".
  std::string method, path;
  size_t headLength = 0;  ///< bytes up to and with the blank line
  size_t bodyLength = 0;
  bool keepAlive = true;
  int refuse = 0;  ///< a status to answer at once, closing, when the head is unusable
};

/// Reads the head at the start of `in`; false while it is not all there.
bool ParseHead(std::string_view in, Head& head) {
  const size_t end = in.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // An unfinished head that is already too long is refused without waiting for its end. True is
    // returned so that Answer acts on `refuse`.
    if (in.size() > TimeServer::kMaxHead) head.refuse = 431;
    return in.size() > TimeServer::kMaxHead;
  }
  head.headLength = end + 4;
  if (end > TimeServer::kMaxHead) {
    head.refuse = 431;
    return true;
  }
  // Keeps the line break of the last line and drops the one of the blank line, so the lines below
  // all end in CRLF and `e + 2` stays in range. For "POST / HTTP/1.1" alone `end` is 15, `rest`
  // has 17 bytes, and nothing is left once the request line is removed.
  std::string_view rest = in.substr(0, end + 2);
  const size_t lineEnd = rest.find("\r\n");
  const std::string_view requestLine = rest.substr(0, lineEnd);
  rest.remove_prefix(lineEnd + 2);

  const size_t sp1 = requestLine.find(' ');
  // Exactly two spaces are accepted. Without a first one `sp2` is npos as well, so a single test
  // covers both.
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  if (sp1 == 0 || sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
    head.refuse = 400;
    return true;
  }
  head.method = std::string(requestLine.substr(0, sp1));
  const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = requestLine.substr(sp2 + 1);
  // The query is cut off, so "/?x=1" is served as "/".
  head.path = std::string(target.substr(0, target.find('?')));
  if (head.path.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
    head.refuse = 400;
    return true;
  }
  // The version sets the default, which a Connection header below can override.
  head.keepAlive = version == "HTTP/1.1";

  bool hasLength = false;
  while (!rest.empty()) {
    const size_t e = rest.find("\r\n");
    const std::string_view line = rest.substr(0, e);
    rest.remove_prefix(e + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      head.refuse = 400;
      return true;
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualNoCase(name, "Content-Length")) {
      // At most 18 digits keep stoull from overflowing and the later sum with headLength from
      // wrapping. A second Content-Length is refused even when equal, since the length decides
      // where the next request starts.
      if (hasLength || value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        head.refuse = 400;
        return true;
      }
      hasLength = true;
      head.bodyLength = std::stoull(std::string(value));
    } else if (EqualNoCase(name, "Transfer-Encoding")) {
      head.refuse = 501;  // a time request has no body worth streaming
      return true;
    } else if (EqualNoCase(name, "Connection")) {
      if (EqualNoCase(value, "close")) head.keepAlive = false;
      else if (EqualNoCase(value, "keep-alive")) head.keepAlive = true;
    }
  }
  // Judged from the announced length, so an oversized body is refused without waiting for it.
  if (head.bodyLength > TimeServer::kMaxBody) head.refuse = 413;
  return true;
}

// One client, stored under its descriptor. `closing` is set together with the last answer and
// `draining` once that answer is sent. `since` restarts at each of these phases, and Sweep
// measures the matching time limit from it.
struct Connection {
  int fd = -1;
  std::string peer;  ///< "address:port"
  // Bytes received and not yet used: part of a request, or several pipelined ones.
  std::string in;
  std::string out;
  // Bytes of `out` already sent. When it equals the size of `out`, no answer is waiting and the
  // next request may be taken.
  size_t sent = 0;
  bool requestStarted = false;    ///< bytes of a request have come since the last answer
  SteadyClock::time_point since;  ///< accept, first byte of the request, or last answer
  bool closing = false;           ///< close once `out` is sent
  bool draining = false;          ///< answer sent, write side shut: dropping input until EOF
  // Whether EPOLLOUT is registered now, so Watch calls epoll_ctl just on a change.
  bool wantWrite = false;
};

}  // namespace

// Descriptors are -1 while not open, and Start takes a listenFd of 0 or more to mean already
// started. While the thread runs, `connections` belongs to it alone.
struct TimeServer::Impl {
  Clock clock;
  LogSink log = &TimeServer::WriteToStderr;
  size_t maxConnections = kDefaultMaxConnections;
  SteadyClock::duration requestTime = Seconds(kDefaultRequestSeconds);
  SteadyClock::duration idleTime = Seconds(kDefaultIdleSeconds);

  int listenFd = -1;
  // Stop writes to this eventfd, and Serve returns when it sees it.
  int wakeFd = -1;
  int epollFd = -1;
  int spareFd = -1;  ///< given up to accept (and refuse) a connection when descriptors run out
  // References to elements of an unordered_map survive inserts and rehashing, so a Connection&
  // stays valid until its entry is erased.
  std::unordered_map<int, Connection> connections;
  std::thread thread;

  void Serve();
  void Accept();
  void Refuse(int fd, const std::string& peer);
  void Read(Connection& c);
  void Answer(Connection& c);
  void Write(Connection& c);
  void Watch(Connection& c);
  void Close(int fd);
  void Sweep();
  void Log(const std::string& method, const std::string& path, int status, const std::string& peer) const;
  std::string TimeBody(int& status) const;
};

namespace {

// IPv6 hosts get no brackets, so the port is what follows the last colon: "::1:8080". Another
// address family gives "?:0".
std::string PeerName(const sockaddr_storage& addr) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
    port = ntohs(a.sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

// The sink runs on the serving thread, so a slow one holds up the other clients. An empty sink
// turns logging off.
void TimeServer::Impl::Log(const std::string& method, const std::string& path, int status,
                           const std::string& peer) const {
  if (!log) return;
  std::string line;
  line.reserve(64);
  AppendSanitised(line, method, 16);
  line.push_back(' ');
  AppendSanitised(line, path, 200);
  line.push_back(' ');
  line.append(std::to_string(status)).push_back(' ');
  line.append(peer);
  log(line);
}

std::string TimeServer::Impl::TimeBody(int& status) const {
  const int64_t now = clock();
  // 2147483647 is the last value sent; one second later the answer is a 500 with an empty body.
  if (now < std::numeric_limits<int32_t>::min() || now > std::numeric_limits<int32_t>::max()) {
    status = 500;  // no number at all beats one the game would misread
    return {};
  }
  status = 200;
  return std::to_string(now);
}

// For sockets that are not in `connections`. One send that does not block, its result ignored, and
// then an immediate close without a drain.
void TimeServer::Impl::Refuse(int fd, const std::string& peer) {
  const std::string reply = Reply(503, "", false);
  (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
  Log("-", "-", 503, peer);
}

// Takes waiting connections until accept4 has none left, so one wake-up serves a whole burst.
void TimeServer::Impl::Accept() {
  for (;;) {
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The client gave up while still in the queue, or a signal came; the next one may be fine.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Left in the queue, the connection would make the level-triggered epoll report the
      // listening socket again at once, and the loop would spin.
      if ((errno == EMFILE || errno == ENFILE) && spareFd >= 0) {
        // Out of descriptors: free the spare to take the connection, refuse it, keep the spare again.
        ::close(spareFd);
        fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) Refuse(fd, PeerName(addr));
        spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) continue;
      }
      return;  // EAGAIN: none waiting
    }
    // With a cap of 1000, connections are served while fewer than 1000 are open, get a 503 and a
    // drain from 1000 to 1255, and are closed at once from 1256 on.
    const bool full = connections.size() >= maxConnections;
    if (full && connections.size() >= maxConnections + kRefusalSlots) {
      Refuse(fd, PeerName(addr));  // flooded: not even a graceful refusal
      continue;
    }
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // else answers wait for a delayed ACK
    Connection c;
    c.fd = fd;
    c.peer = PeerName(addr);
    c.since = SteadyClock::now();
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
      ::close(fd);
      continue;
    }
    Connection& added = connections.emplace(fd, std::move(c)).first->second;
    if (full) {
      // Over the cap: 503 at once, then the drain keeps the request it may send from resetting it.
      Log("-", "-", 503, added.peer);
      added.out = Reply(503, "", false);
      added.closing = true;
      // May close and erase the entry, so `added` is not used after it.
      Write(added);
    }
  }
}

// Ends the life of the Connection, and a reference to it held by the caller dangles from here on.
// `fd` is a copy, so passing c.fd is fine.
void TimeServer::Impl::Close(int fd) {
  ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  connections.erase(fd);
}

// EPOLLOUT is asked for just while bytes are unsent. A socket with room to send is reported as
// writable again and again, which would keep the loop busy.
void TimeServer::Impl::Watch(Connection& c) {
  const bool want = c.sent < c.out.size();
  if (want == c.wantWrite) return;
  c.wantWrite = want;
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | (want ? EPOLLOUT : 0u);
  ev.data.fd = c.fd;
  ::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
}

// Reads until the socket is empty, then lets Answer look at the whole buffer once. While draining,
// input is thrown away until the client closes or Sweep ends the wait.
void TimeServer::Impl::Read(Connection& c) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      if (c.draining) continue;
      // The clock starts at the first byte and later bytes do not restart it, so a request
      // trickling in still meets its deadline.
      if (!c.requestStarted) {
        c.requestStarted = true;
        c.since = SteadyClock::now();
      }
      // More than a whole request can hold is never kept: the head check refuses it first.
      if (c.in.size() < kMaxHead + kMaxBody + 8) c.in.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    Close(c.fd);  // closed by the client, or broken
    return;
  }
  if (!c.draining && !c.closing) Answer(c);
}

// Takes complete requests off the front of `in` one by one. An incomplete one stays in the buffer
// until Read brings more. `fd` is copied because `c` may be gone after Write.
void TimeServer::Impl::Answer(Connection& c) {
  const int fd = c.fd;
  // Requests one after another (pipelined ones too), while no answer is waiting to be sent.
  while (!c.closing && c.sent >= c.out.size()) {
    Head head;
    if (!ParseHead(c.in, head)) return;
    // The connection closes after a refusal, since an unusable head does not tell where the next
    // request begins.
    if (head.refuse) {
      Log(head.method.empty() ? "-" : head.method, head.path.empty() ? "-" : head.path, head.refuse, c.peer);
      c.out = Reply(head.refuse, "", false);
      c.sent = 0;
      c.closing = true;
      break;
    }
    if (c.in.size() < head.headLength + head.bodyLength) return;  // the body is still coming
    // The body is dropped without being looked at, which leaves the start of the next request in
    // front.
    c.in.erase(0, head.headLength + head.bodyLength);
    int status = 404;
    std::string body;
    bool allow = false;
    // The path is judged before the method: GET /x gives 404, GET / gives 405.
    if (head.path != "/") {
      status = 404;
    } else if (head.method == "POST") {
      body = TimeBody(status);
    } else {
      status = 405;
      allow = true;
    }
    Log(head.method, head.path, status, c.peer);
    c.out = Reply(status, body, head.keepAlive, allow);
    c.sent = 0;
    c.closing = !head.keepAlive;
    // Leftover bytes belong to a pipelined request, whose time limit starts now rather than on its
    // next byte.
    c.requestStarted = !c.in.empty();
    c.since = SteadyClock::now();
    Write(c);
    if (connections.find(fd) == connections.end()) return;
  }
  // The first send for a refusal; after the loop's other ways out there is at most a rest to try
  // again.
  Write(c);
}

// Sends what the socket takes and leaves the rest to EPOLLOUT through Watch. A broken connection
// is closed here, so `c` may not outlive the call.
void TimeServer::Impl::Write(Connection& c) {
  while (c.sent < c.out.size()) {
    const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    Close(c.fd);
    return;
  }
  // The last answer is out: shutting the write side tells the client so, while reading goes on.
  // `since` restarts so that kDrainTime counts from here.
  if (c.sent >= c.out.size() && c.closing && !c.draining) {
    ::shutdown(c.fd, SHUT_WR);
    c.draining = true;
    c.since = SteadyClock::now();
  }
  Watch(c);
}

// Descriptors are collected first and handled after the loop, since Close erases from the map
// being walked. The branches exclude each other, so no descriptor is in both lists and `at` below
// finds its entry.
void TimeServer::Impl::Sweep() {
  const auto now = SteadyClock::now();
  std::vector<int> late;
  std::vector<int> timedOut;
  for (auto& [fd, c] : connections) {
    if (c.draining) {
      if (now - c.since > kDrainTime) late.push_back(fd);
    } else if (c.sent < c.out.size()) {
      if (now - c.since > requestTime) late.push_back(fd);  // a client that does not read its answer
    } else if (c.requestStarted) {
      if (now - c.since > requestTime) timedOut.push_back(fd);
    } else if (now - c.since > idleTime) {
      late.push_back(fd);
    }
  }
  for (int fd : late) Close(fd);
  // A half-received request gets a 408, whereas an idle connection is closed silently because it
  // asked for nothing.
  for (int fd : timedOut) {
    Connection& c = connections.at(fd);
    Log("-", "-", 408, c.peer);
    c.out = Reply(408, "", false);
    c.sent = 0;
    c.closing = true;
    // Gives the 408 its own full time to be sent.
    c.since = now;
    Write(c);
  }
}

// Runs until Stop signals wakeFd or epoll_wait fails for a reason other than a signal. The timeout
// wakes it even without traffic, so deadlines are still checked.
void TimeServer::Impl::Serve() {
  std::vector<epoll_event> events(256);
  auto lastSweep = SteadyClock::now();
  for (;;) {
    const int n =
        ::epoll_wait(epollFd, events.data(), static_cast<int>(events.size()),
                     static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kSweepInterval).count()));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wakeFd) return;
      if (fd == listenFd) {
        Accept();
        continue;
      }
      // Events carry the descriptor and not a pointer, so one for a connection that is already
      // closed is skipped.
      auto it = connections.find(fd);
      if (it == connections.end()) continue;
      Connection& c = it->second;
      // Writing goes before reading, so a waiting answer leaves before new input is handled.
      if (events[i].events & EPOLLOUT) {
        Write(c);
        if (connections.find(fd) == connections.end()) continue;
        if (!c.closing) Answer(c);  // a pipelined request waited for the answer before it
        if (connections.find(fd) == connections.end()) continue;
      }
      // Hang-ups and errors go to Read as well, where recv reports them and the connection is
      // closed.
      if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(c);
    }
    // On a busy server epoll_wait returns long before its timeout; the time test keeps Sweep from
    // walking the connections at each wake-up.
    if (const auto now = SteadyClock::now(); now - lastSweep >= kSweepInterval) {
      lastSweep = now;
      Sweep();
    }
  }
}

// An empty clock falls back to the system time.
TimeServer::TimeServer(Clock clock) : impl_(std::make_unique<Impl>()) {
  impl_->clock = clock ? std::move(clock) : Clock(&TimeServer::SystemSeconds);
}

// The thread uses Impl through a plain pointer, so it has to be joined before impl_ is destroyed.
TimeServer::~TimeServer() { Stop(); }

// Call before Start: the serving thread reads the value without a lock. 0 is raised to 1.
void TimeServer::SetMaxConnections(size_t connections) { impl_->maxConnections = std::max<size_t>(1, connections); }

// Zero or a negative number keeps the current limit, and 7200 is cut to 3600. Like the cap, to be
// set before Start.
void TimeServer::SetTimeouts(double requestSeconds, double idleSeconds) {
  if (requestSeconds > 0) impl_->requestTime = Seconds(std::min(requestSeconds, 3600.0));
  if (idleSeconds > 0) impl_->idleTime = Seconds(std::min(idleSeconds, 3600.0));
}

void TimeServer::SetLogSink(LogSink sink) { impl_->log = std::move(sink); }

int64_t TimeServer::SystemSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Line and newline go out from one buffer, usually in one write; the loop finishes a partial one.
void TimeServer::WriteToStderr(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to log: drop the line rather than stall a request
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// Tries the resolved addresses in turn and keeps the first that binds and listens. Port 0 lets the
// system choose, so the real port is read back from the socket. On failure error_ holds the
// reason.
bool TimeServer::Start(const std::string& address, int port) {
  error_.clear();
  if (impl_->listenFd >= 0) {
    error_ = "time server already started on port " + std::to_string(port_);
    return false;
  }
  if (port < 0 || port > 65535) {
    error_ = "port " + std::to_string(port) + " is out of range 0-65535";
    return false;
  }
  const std::string where = address + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int e = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0) {
    error_ = "cannot listen on " + where + ": " + ::gai_strerror(e);
    return false;
  }
  int fd = -1;
  int err = 0;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    // SO_REUSEADDR allows a quick restart; no SO_REUSEPORT, which would let a second server share the port.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      // Saved before close can change errno. After several failures the message names the last
      // one.
      err = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    error_ = "cannot listen on " + where + ": " + std::strerror(err);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  const std::string name = PeerName(bound);
  const int boundPort = std::stoi(name.substr(name.rfind(':') + 1));

  impl_->listenFd = fd;
  impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  impl_->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  impl_->spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  // Serve compares this number to tell the listening socket and the wake-up from clients.
  ev.data.fd = fd;
  bool ok = impl_->wakeFd >= 0 && impl_->epollFd >= 0 && ::epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, fd, &ev) == 0;
  ev.data.fd = impl_->wakeFd;
  ok = ok && ::epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, impl_->wakeFd, &ev) == 0;
  if (!ok) {
    error_ = "cannot serve on " + where + ": " + std::strerror(errno);
    // Also cleans up a half-made start: there is no thread to join yet, and descriptors still at
    // -1 are skipped.
    Stop();
    return false;
  }
  // Started last, when the descriptors it uses are open and registered.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Serve(); });
  port_ = boundPort;
  return true;
}

// The join comes first because the thread uses what is closed after it. A second call finds no
// thread and no open descriptors, and Start can be called again afterwards.
void TimeServer::Stop() {
  if (impl_->thread.joinable()) {
    // An eventfd takes an 8-byte number; adding 1 makes it readable and wakes epoll_wait.
    const uint64_t one = 1;
    (void)!::write(impl_->wakeFd, &one, sizeof one);
    impl_->thread.join();
  }
  // Connections still open are cut here without a drain, so an unsent answer is lost.
  for (auto& [fd, c] : impl_->connections) ::close(fd);
  impl_->connections.clear();
  for (int* fd : {&impl_->listenFd, &impl_->wakeFd, &impl_->epollFd, &impl_->spareFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  port_ = 0;
}

}  // namespace brisolia
