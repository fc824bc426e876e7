// brisolia-timeserver: answers POST / with the current Unix time in whole seconds.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "TimeServer.h"

namespace {

constexpr const char* kName = "brisolia-timeserver";

struct Options {
  std::string address = "127.0.0.1";
  int port = 8765;
  size_t maxConnections = brisolia::TimeServer::kDefaultMaxConnections;
  bool quiet = false;
  bool help = false;
};

void PrintHelp() {
  std::printf(
      "Usage: %s [options]\n"
      "Answers HTTP POST / with the current Unix time in whole seconds.\n"
      "\n"
      "  --address ADDR   address to listen on (default 127.0.0.1)\n"
      "  --port N         port to listen on, 0 picks a free one (default 8765)\n"
      "  --max-connections N  connections served at once, more are answered 503 (default %zu)\n"
      "  --quiet          do not log requests\n"
      "  --help           show this help\n"
      "\n"
      "Logs one line per request to stderr. Stops on SIGINT or SIGTERM.\n",
      kName, brisolia::TimeServer::kDefaultMaxConnections);
}

// Accepts plain decimal digits only, so a sign, a space or an empty text gives nullopt rather than
// a partly read number. Leading zeros pass: "0080" gives 80.
std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so the loop below cannot
  // overflow before the range check.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

/// Fills `options` from the command line; on a bad one returns the one-line reason.
std::optional<std::string> ParseArgs(int argc, char** argv, Options& options) {
  // Options apply in order, so a repeated one overwrites the earlier value. --help does not end
  // the loop: a bad argument after it still makes the whole call fail.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inlineValue;
    // Splits at the first '=': "--port=80" becomes "--port" and "80". Only arguments starting with
    // "--" are split, so "-h=1" stays whole and ends up as unknown.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    // Call at most once per option: without an inline value it advances i, consuming the next
    // argument whatever it looks like, so "--port --quiet" tries "--quiet" as the port.
    auto value = [&]() -> std::optional<std::string_view> {
      if (inlineValue) return inlineValue;
      if (i + 1 < argc) return std::string_view(argv[++i]);
      return std::nullopt;
    };
    auto noValue = [&](std::string_view flag) -> std::optional<std::string> {
      if (inlineValue) return std::string(flag) + " takes no value";
      return std::nullopt;
    };

    if (arg == "--help" || arg == "-h") {
      if (auto e = noValue(arg)) return e;
      options.help = true;
    } else if (arg == "--quiet") {
      if (auto e = noValue(arg)) return e;
      options.quiet = true;
    } else if (arg == "--address") {
      const auto v = value();
      // "--address=" yields a present but empty value, hence the second test; for the numeric
      // options ParseNumber rejects the empty text.
      if (!v || v->empty()) return "--address needs a value";
      options.address = std::string(*v);
    } else if (arg == "--port") {
      const auto v = value();
      if (!v) return "--port needs a value";
      const auto port = ParseNumber(*v, 0, 65535);
      if (!port) return "--port must be a number from 0 to 65535, got '" + std::string(*v) + "'";
      options.port = static_cast<int>(*port);
    } else if (arg == "--max-connections") {
      const auto v = value();
      if (!v) return "--max-connections needs a value";
      const auto count = ParseNumber(*v, 1, 100000);
      if (!count) return "--max-connections must be a number from 1 to 100000, got '" + std::string(*v) + "'";
      options.maxConnections = static_cast<size_t>(*count);
    } else {
      // Quotes argv[i] rather than arg, which may have lost its "=value" part by now.
      return "unknown argument '" + std::string(argv[i]) + "' (see --help)";
    }
  }
  return std::nullopt;
}

/// Each connection is a descriptor: let the process have enough for the cap, as far as allowed.
void RaiseDescriptorLimit(size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
  if (limit.rlim_cur >= wanted) return;
  // An unprivileged process cannot go past the hard limit. With a cap of 4096, wanted is 4160; a
  // hard limit of 4100 gives 4100.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto error = ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "%s: %s\n", kName, error->c_str());
    return 2;
  }
  if (options.help) {
    PrintHelp();
    return 0;
  }

  // Block the stop signals before any thread starts so that only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit the mask of their creator, so this must come before Start; sigwait also needs
  // the signals blocked, or their default action would end the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client hanging up must not kill the server

  brisolia::TimeServer server;
  RaiseDescriptorLimit(options.maxConnections);
  server.SetMaxConnections(options.maxConnections);
  if (options.quiet) server.SetLogSink(nullptr);
  if (!server.Start(options.address, options.port)) {
    std::fprintf(stderr, "%s: %s\n", kName, server.Error().c_str());
    return 1;
  }
  const bool ipv6 = options.address.find(':') != std::string::npos;
  std::printf("%s: listening on http://%s%s%s:%d/\n", kName, ipv6 ? "[" : "", options.address.c_str(), ipv6 ? "]" : "",
              server.Port());
  // Stdout is usually fully buffered when piped, and main now blocks, so a reader would otherwise
  // not see the port until exit.
  std::fflush(stdout);

  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  // Waits for the serving thread, so "stopped" is printed only after serving has ended.
  server.Stop();
  std::fprintf(stderr, "%s: stopped\n", kName);
  return 0;
}
