#include "app/DesktopNotifier.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brisolia {

namespace {

void Exec(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
}

/// Reads what `notify-send` prints: the name of the action clicked, if any.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() > 4096) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

std::vector<std::string> DesktopNotifier::NotifySendArgs(const std::string& title, const std::string& text) {
  // "--" ends the options, so a text that starts with "-" stays text.
  return {"notify-send", "--app-name=Brisolia", "--icon=com.brisolia.Brisolia", "--action=default=Play", "--", title,
          text};
}

bool DesktopNotifier::Show(int id, const std::string& title, const std::string& text) const {
  // started: the waiter writes one byte once notify-send runs; closed without it means failure.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return false;
  const pid_t waiter = ::fork();
  if (waiter < 0) {
    ::close(started[0]);
    ::close(started[1]);
    return false;
  }
  if (waiter == 0) {
    ::close(started[0]);
    ::setsid();                     // outlives the deliverer and its timer run
    if (::fork() != 0) ::_exit(0);  // the grandchild is adopted by init: no zombie, no wait
    int output[2], execFailed[2];
    if (::pipe(output) != 0 || ::pipe2(execFailed, O_CLOEXEC) != 0) ::_exit(1);
    const pid_t shower = ::fork();
    if (shower < 0) ::_exit(1);
    if (shower == 0) {
      ::close(output[0]);
      ::close(execFailed[0]);
      ::dup2(output[1], STDOUT_FILENO);
      Exec(NotifySendArgs(title, text));
      const char failed = 1;
      (void)!::write(execFailed[1], &failed, 1);
      ::_exit(127);
    }
    ::close(output[1]);
    ::close(execFailed[1]);
    char failed = 0;
    const bool ran = ::read(execFailed[0], &failed, 1) == 0;
    if (ran) (void)!::write(started[1], "1", 1);
    ::close(started[1]);
    if (!ran) ::_exit(1);
    const std::string clicked = ReadAll(output[0]);
    int status = 0;
    while (::waitpid(shower, &status, 0) < 0 && errno == EINTR) {
    }
    if (clicked.rfind("default", 0) == 0) Exec({program_, "--notification", std::to_string(id)});
    ::_exit(0);
  }
  ::close(started[1]);
  int status = 0;
  while (::waitpid(waiter, &status, 0) < 0 && errno == EINTR) {
  }
  char byte = 0;
  ssize_t n;
  while ((n = ::read(started[0], &byte, 1)) < 0 && errno == EINTR) {
  }
  ::close(started[0]);
  return n == 1;
}

}  // namespace brisolia
