/*
 * Implements folder creation, private file writing, random bytes and stop handling with direct
 * system calls. Failures come back as an OsError built from errno, so errno is read before another
 * call can change it. Stop handling shares one function pointer between call_on_stop and the
 * signal handler.
 */
#include "platform/host.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void (*g_on_stop)() = nullptr;

void stop_handler(int) {
  // A second signal while on_stop runs must not run it again.
  static volatile sig_atomic_t stopping = 0;
  if (!stopping) {
    stopping = 1;
    g_on_stop();
  }
  // _exit may be called from a signal handler; it skips exit handlers and stdio flushing, which
  // exit would run.
  _exit(0);
}

}  // namespace

std::expected<void, OsError> create_directories(const NativeString& path) {
  // Each prefix ending before a separator, then the whole path; only the last mkdir decides.
  for (std::size_t end = path.find('/', 1); end != NativeString::npos; end = path.find('/', end + 1)) {
    // The search starts at index 1, so `/a/b` yields the prefix `/a` and no empty one for the
    // leading slash.
    NativeString prefix = path.substr(0, end);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(last_os_error());
  }
  if (mkdir(path.c_str(), 0700) == 0) return {};
  // stat below may overwrite errno.
  int code = errno;
  struct stat st{};
  // EEXIST is also reported for a plain file, so the type is checked; stat follows links, so a
  // link to a directory counts.
  if (code == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return std::unexpected(os_error(code));
}

std::expected<void, OsError> write_private_file(const NativeString& path, std::string_view content) {
  // Exclusive creation never follows a link planted at the path, and gets mode 0600 from the start.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_os_error());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(last_os_error());
  while (!content.empty()) {
    ssize_t n = write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      OsError error = last_os_error();
      close(fd);
      return std::unexpected(error);
    }
    // write may accept only part of the content; the loop goes on with the rest.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) return std::unexpected(last_os_error());
  return {};
}

void remove_file(const NativeString& path) { unlink(path.c_str()); }

std::expected<void, OsError> random_bytes(std::span<std::byte> out) {
  while (!out.empty()) {
    ssize_t n = getrandom(out.data(), out.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_os_error());
    // getrandom may return fewer bytes than asked for, above all for large requests.
    out = out.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

void call_on_stop(void (*on_stop)()) {
  // Set before any handler is installed, as a signal may arrive right after sigaction.
  g_on_stop = on_stop;
  struct sigaction action{};
  action.sa_handler = stop_handler;
  sigemptyset(&action.sa_mask);
  // Blocks all three signals while the handler runs, so one cannot interrupt another's cleanup on
  // the same thread.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
