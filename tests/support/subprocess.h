#pragma once
// Starts a program as a child process with exact control over its command line, environment and standard
// handles, and collects the bytes it writes and its exit status.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

/// What the child gets as its standard output or standard error.
enum class Output {
  capture,      ///< a pipe whose content ends up in RunResult
  closed_pipe,  ///< a pipe whose reading end was closed before the child started: every write fails
  none,         ///< no handle at all (POSIX: the descriptor is closed; Windows: a null handle)
  read_only,    ///< the null device opened for reading only: open, but every write fails
};

/// Sets a variable (value present) or removes it (nullopt) in the child's environment.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

struct RunOptions {
  std::vector<EnvChange> env;
  std::optional<std::filesystem::path> cwd;
  /// The first word of the command line; the program's path when absent.
  std::optional<std::string> argv0;
  Output out = Output::capture;
  Output err = Output::capture;
  /// The child's address space limit (as `ulimit -v` sets it), in KiB; POSIX only, not with argv0.
  std::optional<std::size_t> address_space_kib;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  ///< the exit status; 128 + the signal number when a signal ended the child
};

/// Runs `program` with `args` (UTF-8; on Windows, encoded surrogates such as "\xED\xA0\x80" stand for
/// unpaired UTF-16 surrogates, so that a test can pass text that is not Unicode on either platform).
/// Standard input is the null device. Waits for the child to end.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

/// Why RunOptions::address_space_kib cannot work in this build; nullopt when it can.
std::optional<std::string> no_address_space_limit();

/// The folder that holds the running test executable.
std::filesystem::path own_folder();

/// Sets (value present) or removes (nullopt) a variable in this process's own environment.
void set_own_env(const std::string& name, const std::optional<std::string>& value);

}  // namespace test_support
