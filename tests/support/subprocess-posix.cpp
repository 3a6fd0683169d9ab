/*
 * Starts a child with posix_spawn, collects its output through pipes and turns its end into one
 * status number. The child's standard descriptors are described beforehand as file actions, which
 * the spawn carries out in the order they were added. The parent then closes its write ends, polls
 * the read ends until both are finished, and reaps the child last. System call failures that are
 * checked become exceptions carrying the errno text.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string> child_environment(const std::vector<EnvChange>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const EnvChange& change : changes) {
    // The equals sign keeps the match to whole names: changing PATH leaves PATHEXT alone. Changes
    // apply in order, so the last one for a name wins.
    std::string prefix = change.name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (change.value) entries.push_back(prefix + *change.value);
  }
  return entries;
}

// The pointers lead into the given strings, which must outlive the spawn and stay unmodified until
// then. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  std::vector<std::string> argv_texts{options.argv0.value_or(program.string())};
  // The limit is set by a shell that then becomes the program: posix_spawn has no way to set one.
  std::filesystem::path spawned_program = program;
  if (options.address_space_kib) {
    if (options.argv0) throw std::logic_error("an address space limit with argv0");
    spawned_program = "/bin/sh";
    // The word after the script becomes $0 and the rest $@, so a limit of 1000 and program /p with
    // argument x run as ulimit -v "1000" && exec "/p" "x". Passed this way, arguments with spaces
    // or quotes are not parsed by the shell again.
    argv_texts = {"sh", "-c", "ulimit -v \"$0\" && exec \"$@\"", std::to_string(*options.address_space_kib),
                  program.string()};
  }
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<std::string> env_texts = child_environment(options.env);
  std::vector<char*> envp = pointers(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.cwd) posix_spawn_file_actions_addchdir_np(&actions, options.cwd->c_str());

  struct Stream {
    Output mode;
    int target;
    int read_end = -1;
    int write_end = -1;
    std::string* sink;
  };
  RunResult result;
  Stream streams[2] = {{options.out, STDOUT_FILENO, -1, -1, &result.out},
                       {options.err, STDERR_FILENO, -1, -1, &result.err}};
  for (Stream& stream : streams) {
    if (stream.mode == Output::none) {
      posix_spawn_file_actions_addclose(&actions, stream.target);
      continue;
    }
    if (stream.mode == Output::read_only) {
      posix_spawn_file_actions_addopen(&actions, stream.target, "/dev/null", O_RDONLY, 0);
      continue;
    }
    int ends[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes lacks
    // the flag and survives.
    if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
    stream.read_end = ends[0];
    stream.write_end = ends[1];
    if (stream.mode == Output::closed_pipe) {
      close(stream.read_end);
      stream.read_end = -1;
    }
    posix_spawn_file_actions_adddup2(&actions, stream.write_end, stream.target);
  }

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, spawned_program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A pipe reports its end only when every write end is closed, so keeping these open would leave
  // the loop below waiting forever.
  for (Stream& stream : streams)
    if (stream.write_end >= 0) close(stream.write_end);
  if (spawned != 0) {
    // posix_spawn returns its error instead of setting errno, which is where fail() looks.
    errno = spawned;
    fail("posix_spawn " + program.string());
  }

  std::vector<pollfd> waiting;
  for (;;) {
    waiting.clear();
    for (Stream& stream : streams)
      if (stream.read_end >= 0) waiting.push_back({stream.read_end, POLLIN, 0});
    if (waiting.empty()) break;
    // Both pipes are watched together, so a child that fills one while the other is quiet does not
    // block for good.
    if (poll(waiting.data(), waiting.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (const pollfd& entry : waiting) {
      // Any event leads to a read, not just POLLIN: a hang-up without data is then seen as end of
      // file.
      if (entry.revents == 0) continue;
      Stream& stream = streams[0].read_end == entry.fd ? streams[0] : streams[1];
      char buffer[65536];
      ssize_t n = read(stream.read_end, buffer, sizeof buffer);
      if (n > 0) {
        stream.sink->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a real error retires the stream; an interrupted read leaves it for the
        // next round.
        close(stream.read_end);
        stream.read_end = -1;
      }
    }
  }

  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  // An exit code of 3 stays 3, while a child ended by signal 9 gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

std::optional<std::string> no_address_space_limit() {
#ifdef __SANITIZE_ADDRESS__
  return "AddressSanitizer's shadow memory does not fit under an address space limit";
#else
  return std::nullopt;
#endif
}

std::filesystem::path own_folder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

void set_own_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    // The last argument makes setenv replace an existing value.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace test_support
