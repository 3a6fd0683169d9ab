#pragma once
// What a long-running helper process needs from the OS beyond platform.h: folders, a private file,
// random bytes and stop requests. Only the dev node links this; wdmr-cli never writes files.

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace platform {

/// Creates the folder and any missing parents; an existing folder is success.
std::expected<void, OsError> create_directories(const NativeString& path);
/// Replaces the file with one holding `content` that only the owner may read (POSIX mode 0600; on Windows
/// the folder's inherited access applies).
std::expected<void, OsError> write_private_file(const NativeString& path, std::string_view content);
/// Removes a file; safe to call from the stop callback (no allocation).
void remove_file(const NativeString& path);
/// Fills `out` from the OS's cryptographic random source.
std::expected<void, OsError> random_bytes(std::span<std::byte> out);

/// Arranges that a stop request (Ctrl-C, SIGTERM or SIGHUP, closing the console, logoff or shutdown) runs
/// `on_stop` once and then ends the process with status 0. `on_stop` runs in a signal handler or on another
/// thread, so it may do only async-signal-safe work such as remove_file. It takes the place of init_process's
/// interrupt handling.
void call_on_stop(void (*on_stop)());

}  // namespace platform
