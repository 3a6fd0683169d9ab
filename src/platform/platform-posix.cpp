#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/utf8.h"

namespace platform {

OsError os_error(int code) { return OsError{code, std::strerror(code)}; }

OsError last_os_error() { return os_error(errno); }

namespace {

int descriptor(StdStream stream) { return stream == StdStream::out ? STDOUT_FILENO : STDERR_FILENO; }

// Whether each stream's descriptor was open when the process started. One that was not has nowhere to
// go, and its number may since name a file or socket the program opened; a write that fails on an open
// one is a failure like any other.
bool open_at_start[2] = {true, true};

bool& started_open(StdStream stream) { return open_at_start[stream == StdStream::out ? 0 : 1]; }

}  // namespace

void init_process() {
  std::signal(SIGPIPE, SIG_IGN);
  for (StdStream stream : {StdStream::out, StdStream::err})
    started_open(stream) = fcntl(descriptor(stream), F_GETFD) != -1;
}

std::vector<NativeString> command_line_words(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<std::string> to_utf8(NativeStringView text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  return std::string(text);
}

NativeString from_utf8(std::string_view utf8) { return NativeString(utf8); }

std::string display_form(NativeStringView text) { return replace_invalid_utf8(text); }

std::optional<NativeString> get_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return NativeString(value);
}

std::expected<std::string, OsError> read_file(NativeStringView path) {
  int fd = open(NativeString(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_os_error());
  std::string content;
  struct stat info{};
  // One allocation for a regular file; the read loop still decides where the content ends.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) content.resize(static_cast<std::size_t>(info.st_size) + 1);
  if (content.empty()) content.resize(4096);
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() * 2);
    ssize_t n = read(fd, content.data() + filled, content.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      OsError error = last_os_error();
      close(fd);
      return std::unexpected(error);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  close(fd);
  content.resize(filled);
  return content;
}

bool is_regular_file(NativeStringView path) {
  struct stat info{};
  return stat(NativeString(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// A large result through a pipe of the default 64 KiB goes out in many rounds, each waiting for its
// reader; 1 MiB, what an unprivileged process may ask for by default, takes a sixteenth of them. Under a
// lower limit the largest power of two it allows is nearly as good, where the default falls further
// behind as the load grows. A pipe that its reader has already made larger stays as it is.
void widen_pipe(int fd) {
  static bool asked = false;
  if (asked) return;
  asked = true;
  const int size = fcntl(fd, F_GETPIPE_SZ);  // fails unless fd is a pipe
  if (size < 0) return;
  for (int wanted = 1 << 20; wanted > size && fcntl(fd, F_SETPIPE_SZ, wanted) < 0;) wanted /= 2;
}

}  // namespace

std::expected<void, OsError> write_std_stream(StdStream stream, std::string_view utf8) {
  if (!started_open(stream)) return {};
  int fd = descriptor(stream);
  if (stream == StdStream::out && utf8.size() >= 64 * 1024) widen_pipe(fd);
  while (!utf8.empty()) {
    ssize_t n = write(fd, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_os_error());
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Each frame as its module's file name plus the offset from where that module was loaded: the address
// randomisation changes every run, the offset is what addr2line takes for the file.
std::string capture_backtrace() {
  void* frames[128];
  int count = backtrace(frames, 128);
  std::string trace;
  for (int i = 0; i < count; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%4d: ", i);
    trace += line;
    Dl_info module;
    if (dladdr(frames[i], &module) && module.dli_fname && module.dli_fname[0]) {
      const char* slash = std::strrchr(module.dli_fname, '/');
      trace += slash ? slash + 1 : module.dli_fname;
      std::snprintf(line, sizeof line, "+0x%zx\n",
                    static_cast<std::size_t>(static_cast<char*>(frames[i]) - static_cast<char*>(module.dli_fbase)));
    } else {
      std::snprintf(line, sizeof line, "%p\n", frames[i]);
    }
    trace += line;
  }
  return trace;
}

}  // namespace platform
