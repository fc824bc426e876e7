#include "TimeServer.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace brisolia {

namespace {

// httplib's default adds SO_REUSEPORT, which would let a second server share a busy port
// silently; SO_REUSEADDR alone still allows a quick restart.
void ReuseAddressOnly(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// httplib listens with a backlog of 5: a burst of new connections then loses SYNs and
// waits a second for the retransmit. Listening again on Linux only enlarges the backlog.
void EnlargeBacklog(socket_t sock) {
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void AppendSanitised(std::string& line, std::string_view text, size_t maxLength) {
  if (text.size() > maxLength) text = text.substr(0, maxLength);
  for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == '\x7f' ? '?' : c);
}

void RejectMethod(const httplib::Request&, httplib::Response& res) {
  res.status = 405;
  res.set_header("Allow", "POST");
}

}  // namespace

struct TimeServer::Impl {
  Clock clock;
  LogSink log = &TimeServer::WriteToStderr;
  size_t threads = kDefaultThreads;
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  std::atomic<bool> listenEnded{false};
};

TimeServer::TimeServer(Clock clock) : impl_(std::make_unique<Impl>()) {
  impl_->clock = clock ? std::move(clock) : Clock(&TimeServer::SystemSeconds);
}

TimeServer::~TimeServer() { Stop(); }

void TimeServer::SetThreads(size_t threads) { impl_->threads = threads > 0 ? threads : 1; }

void TimeServer::SetLogSink(LogSink sink) { impl_->log = std::move(sink); }

int64_t TimeServer::SystemSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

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

bool TimeServer::Start(const std::string& address, int port) {
  error_.clear();
  if (impl_->server) {
    error_ = "time server already started on port " + std::to_string(port_);
    return false;
  }
  if (port < 0 || port > 65535) {
    error_ = "port " + std::to_string(port) + " is out of range 0-65535";
    return false;
  }

  auto server = std::make_unique<httplib::Server>();
  // The socket options hook is the one place httplib shows us the listening socket.
  auto listenSocket = std::make_shared<socket_t>(INVALID_SOCKET);
  server->set_socket_options([listenSocket](socket_t sock) {
    *listenSocket = sock;
    ReuseAddressOnly(sock);
  });
  server->set_tcp_nodelay(true);  // without it each keep-alive answer waits for a delayed ACK
  server->set_read_timeout(5, 0);
  server->set_write_timeout(5, 0);
  // An idle keep-alive connection holds Stop() up until it times out, so keep it short.
  server->set_keep_alive_timeout(1);
  server->set_keep_alive_max_count(100000);
  server->set_payload_max_length(kMaxBody);
  const size_t threads = impl_->threads;
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

  Clock clock = impl_->clock;
  auto answerTime = [clock](const httplib::Request&, httplib::Response& res) {
    const int64_t now = clock();
    if (now < std::numeric_limits<int32_t>::min() || now > std::numeric_limits<int32_t>::max()) {
      res.status = 500;  // no number at all beats one the game would misread
      return;
    }
    res.set_content(std::to_string(now), "text/plain");
  };
  auto route = [answerTime](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/") {
      res.status = 404;
    } else if (req.method == "POST") {
      answerTime(req, res);
    } else {
      RejectMethod(req, res);
    }
  };
  // httplib answers 400 to a POST without Content-Length, yet such a request simply has an
  // empty body; so bodiless requests are routed here before httplib looks for a body.
  server->set_pre_routing_handler([route](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
      return httplib::Server::HandlerResponse::Unhandled;
    route(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Requests with a body come here once httplib has read it within the size limit.
  server->Post("/", answerTime);
  server->Get("/", RejectMethod);  // also serves HEAD
  server->Put("/", RejectMethod);
  server->Patch("/", RejectMethod);
  server->Delete("/", RejectMethod);
  server->Options("/", RejectMethod);

  if (LogSink log = impl_->log) {
    server->set_logger([log](const httplib::Request& req, const httplib::Response& res) {
      std::string line;
      line.reserve(64);
      AppendSanitised(line, req.method, 16);
      line.push_back(' ');
      AppendSanitised(line, req.path, 200);
      line.push_back(' ');
      line.append(std::to_string(res.status)).push_back(' ');
      line.append(req.remote_addr).push_back(':');
      line.append(std::to_string(req.remote_port));
      log(line);
    });
  }

  errno = 0;
  int bound = -1;
  if (port == 0) {
    bound = server->bind_to_any_port(address);
  } else if (server->bind_to_port(address, port)) {
    bound = port;
  }
  if (bound <= 0) {
    const int err = errno;
    error_ = "cannot listen on " + address + ":" + std::to_string(port);
    if (err == EADDRINUSE || err == EACCES || err == EADDRNOTAVAIL) {
      error_ += std::string(": ") + std::strerror(err);
    } else {
      error_ += ": address unusable or port in use";
    }
    return false;
  }

  EnlargeBacklog(*listenSocket);

  impl_->server = std::move(server);
  impl_->listenEnded = false;
  impl_->listener = std::thread([impl = impl_.get()] {
    impl->server->listen_after_bind();
    impl->listenEnded = true;
  });
  // httplib ignores stop() until its loop runs, so Start returns only once it does.
  while (!impl_->server->is_running() && !impl_->listenEnded) std::this_thread::yield();
  if (!impl_->server->is_running()) {
    impl_->listener.join();
    impl_->server.reset();
    error_ = "time server on " + address + ":" + std::to_string(bound) + " stopped as it started";
    return false;
  }
  port_ = bound;
  return true;
}

void TimeServer::Stop() {
  if (!impl_->server) return;
  impl_->server->stop();
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_->server.reset();
  port_ = 0;
}

}  // namespace brisolia
