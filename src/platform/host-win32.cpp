/*
 * Does the same work as its POSIX counterpart through Win32 calls on wide paths. Failures carry
 * the code of GetLastError, read before any cleanup call can replace it, except for random bytes,
 * where the call returns its own status. Console events reach stop_handler on separate threads, so
 * an interlocked flag picks the one that runs the callback.
 */
#include "platform/host.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace platform {

namespace {

void (*g_on_stop)() = nullptr;

BOOL WINAPI stop_handler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Handlers run on their own thread; the first one in stops the process.
      if (static LONG stopping = 0; InterlockedExchange(&stopping, 1) == 0) {
        g_on_stop();
        ExitProcess(0);
      }
      // For a close, logoff or shutdown event, returning would let the system end the process
      // while the first thread is still in the callback, so later threads wait here until
      // ExitProcess ends them.
      Sleep(INFINITE);
      return TRUE;
    default:
      // Leaves other events to the next handler in the list.
      return FALSE;
  }
}

bool is_directory(const NativeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so it would pass the directory test if not excluded
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::expected<void, OsError> create_directories(const NativeString& path) {
  // Prefixes that are drives or shares fail harmlessly; only the whole path decides.
  for (std::size_t end = path.find_first_of(L"\\/", 1); end != NativeString::npos;
       end = path.find_first_of(L"\\/", end + 1)) {
    // For `C:\a\b` the prefixes are `C:` and `C:\a`.
    CreateDirectoryW(path.substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  // Saved first, since is_directory makes another system call.
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS && is_directory(path)) return {};
  return std::unexpected(os_error(static_cast<int>(code)));
}

std::expected<void, OsError> write_private_file(const NativeString& path, std::string_view content) {
  // CREATE_ALWAYS empties an existing file, and share mode 0 keeps others from opening it until
  // the handle is closed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(last_os_error());
  while (!content.empty()) {
    // WriteFile takes a 32-bit length, so larger content goes out in pieces of at most 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) {
      OsError error = last_os_error();
      CloseHandle(file);
      return std::unexpected(error);
    }
    content.remove_prefix(written);
  }
  if (!CloseHandle(file)) return std::unexpected(last_os_error());
  return {};
}

void remove_file(const NativeString& path) { DeleteFileW(path.c_str()); }

std::expected<void, OsError> random_bytes(std::span<std::byte> out) {
  while (!out.empty()) {
    ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size(), 1u << 30));
    // A null algorithm handle is accepted only together with the system-preferred flag.
    NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), chunk,
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Negative NTSTATUS values are errors.
    if (status < 0) return std::unexpected(OsError{static_cast<int>(status), "BCryptGenRandom failed"});
    out = out.subspan(chunk);
  }
  return {};
}

void call_on_stop(void (*on_stop)()) {
  g_on_stop = on_stop;
  SetConsoleCtrlHandler(stop_handler, TRUE);
}

}  // namespace platform
