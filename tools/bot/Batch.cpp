/*
 * Plays the requested levels many times over and condenses the runs of each level into one
 * LevelStats. With one job or one level this happens in the calling process; otherwise forked
 * workers take level numbers from one pipe and send raw LevelStats back through another. The
 * parent hands out one level at a time, so a quick worker gets more of them, and stores results by
 * position in the list, whatever order they arrive in.
 */
#include "Batch.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/Log.h"

namespace brisolia::bot {

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A pipe may deliver fewer bytes than asked for, hence the loop. False means an error or end of
// file; the latter is how WorkerLoop learns that there is no more work.
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct Worker {
  pid_t pid = -1;
  int toWorker = -1, fromWorker = -1;
  int index = -1;  ///< position in the level list it is playing, -1 when idle
};

[[noreturn]] void WorkerLoop(const BatchOptions& options, int in, int out) {
  int level;
  while (ReadAll(in, &level, sizeof level)) {
    const LevelStats stats = PlayLevelRuns(options, level);
    // The struct crosses the pipe as raw bytes, so LevelStats must stay free of strings, vectors
    // and other members that own memory.
    if (!WriteAll(out, &stats, sizeof stats)) break;
  }
  ::_exit(0);
}

}  // namespace

LevelStats Summarise(int level, const std::vector<RunResult>& runs, double seconds) {
  LevelStats s;
  s.level = level;
  s.runs = static_cast<int>(runs.size());
  s.seconds = seconds;
  // Leaves the averages at zero, as there is nothing to divide by or index.
  if (runs.empty()) return s;
  std::vector<int> moves;
  double leftOnLoss = 0;
  for (const auto& r : runs) {
    s.wins += r.won ? 1 : 0;
    moves.push_back(r.movesUsed);
    if (!r.won) leftOnLoss += r.targetsLeft;
    s.settledBoards += r.settledBoards;
    s.deadBoards += r.deadBoards;
    s.forcedLoneTaps += r.forcedLoneTaps;
    s.stuckRuns += r.stuck ? 1 : 0;
    s.boostersUsed += r.boostersUsed;
    s.failedStarts += r.started ? 0 : 1;
  }
  s.passRate = static_cast<double>(s.wins) / s.runs;
  std::sort(moves.begin(), moves.end());
  const size_t n = moves.size();
  // An even count averages the middle two: 10, 12, 15, 20 gives 13.5, and the 2.0 keeps the half.
  s.medianMoves = n % 2 ? moves[n / 2] : (moves[n / 2 - 1] + moves[n / 2]) / 2.0;
  // 100 runs give 5; 8 runs give 0.4, which rounds to 0 and is raised to 1, so the division below
  // is valid.
  const size_t best = std::max<size_t>(1, static_cast<size_t>(std::lround(n * 0.05)));
  double sum = 0;
  for (size_t i = 0; i < best; ++i) sum += moves[i];
  s.best5Moves = sum / static_cast<double>(best);
  const int losses = s.runs - s.wins;
  s.targetsLeftOnLoss = losses ? leftOnLoss / losses : 0;
  return s;
}

LevelStats PlayLevelRuns(const BatchOptions& options, int level) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<RunResult> runs;
  for (int r = 0; r < options.runs; ++r) {
    RunOptions o;
    o.assetsDir = options.assetsDir;
    o.level = level - 1;
    o.policy = options.policy;
    o.boosters = options.boosters;
    o.extraMovesOffers = options.extraMovesOffers;
    // The seed depends on the level and run number, not on which worker plays them.
    o.seed = RunSeed(options.seed, level, r);
    RunResult result = PlayLevel(o);
    result.actions.clear();
    runs.push_back(std::move(result));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Summarise(level, runs, seconds);
}

void QuietGames() { Log::Configure("", true, LogLevel::Error); }

std::vector<LevelStats> RunBatch(const BatchOptions& options) {
  const int total = static_cast<int>(options.levels.size());
  std::vector<LevelStats> results(options.levels.size());
  if (options.jobs <= 1 || total <= 1) {
    for (int i = 0; i < total; ++i) {
      results[i] = PlayLevelRuns(options, options.levels[i]);
      if (options.progress) options.progress(i + 1, total);
    }
    return results;
  }

  std::vector<Worker> workers(static_cast<size_t>(std::min(options.jobs, total)));
  for (auto& w : workers) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("bot: cannot make a pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("bot: cannot start a worker");
    if (pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      // The child inherits the parent's ends of the earlier workers' pipes. If it kept their write
      // ends, those workers would see no end of file when the parent closes its own, and waitpid
      // would hang.
      for (auto& other : workers)
        if (other.pid > 0) ::close(other.toWorker), ::close(other.fromWorker);
      WorkerLoop(options, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    w.pid = pid;
    w.toWorker = down[1];
    w.fromWorker = up[0];
  }

  int next = 0, done = 0;
  // Sends the level number but remembers its position. For levels 7, 3, 9 and two workers, 7 and 3
  // go out first; whichever worker finishes first gets 9, and its result lands in results[2].
  auto dispatch = [&](Worker& w) {
    if (next >= total) return;
    w.index = next++;
    if (!WriteAll(w.toWorker, &options.levels[w.index], sizeof(int))) throw std::runtime_error("bot: a worker is gone");
  };
  for (auto& w : workers) dispatch(w);
  std::vector<pollfd> fds(workers.size());
  while (done < total) {
    for (size_t i = 0; i < workers.size(); ++i) fds[i] = {workers[i].fromWorker, POLLIN, 0};
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    for (size_t i = 0; i < workers.size(); ++i) {
      // POLLHUP is included so that a worker's death is noticed: the read then fails and the batch
      // ends with an exception.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      Worker& w = workers[i];
      LevelStats stats;
      if (w.index < 0 || !ReadAll(w.fromWorker, &stats, sizeof stats))
        throw std::runtime_error("bot: a worker died while playing a level");
      results[w.index] = stats;
      w.index = -1;
      ++done;
      if (options.progress) options.progress(done, total);
      dispatch(w);
    }
  }
  // Closing the pipe ends the worker's read loop, so the wait that follows can finish.
  for (auto& w : workers) {
    ::close(w.toWorker);
    ::close(w.fromWorker);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
  }
  return results;
}

}  // namespace brisolia::bot
