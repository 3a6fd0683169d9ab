#pragma once
// The program's two console streams. Standard output is buffered and written out by flush_stdout; standard
// error is written at once and its failures are ignored.

#include <cstddef>
#include <expected>
#include <string_view>

#include "platform/platform.h"

namespace cli {

/// A text for standard output at least this long goes out at once, after what was queued, uncopied.
inline constexpr std::size_t kStdoutPassThrough = 64 * 1024;

/// Queues UTF-8 text for standard output. Once a write has failed, nothing more reaches standard output and
/// the failure waits for flush_stdout.
void write_stdout(std::string_view text);
/// Writes out everything queued; the first failure of any write to standard output, if there was one.
std::expected<void, platform::OsError> flush_stdout();
/// Forgets what is queued for standard output and was not written yet.
void drop_stdout();
/// Writes UTF-8 text to standard error, ignoring failures.
void write_stderr(std::string_view text);

}  // namespace cli
