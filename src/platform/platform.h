#pragma once
// The program's view of the operating system. Nothing outside src/platform includes an OS header:
// what the program needs from the OS is offered here, implemented once for POSIX
// (platform-posix.cpp) and once for Win32 (platform-win32.cpp).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
/// Text in the platform's own form: UTF-16 on Windows, bytes (usually UTF-8) on POSIX.
using NativeString = std::basic_string<NativeChar>;
using NativeStringView = std::basic_string_view<NativeChar>;

/// Which path rules this platform follows (see path_rules.h).
enum class PathStyle { windows, posix };
#ifdef _WIN32
inline constexpr PathStyle kPathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kPathStyle = PathStyle::posix;
#endif

/// A failure reported by the operating system.
struct OsError {
  int code = 0;
  std::string text;  ///< the system's description of the code, without a trailing line break

  /// "{text} (os error {code})"
  std::string describe() const;
};

/// The OsError for an error code: errno values on POSIX; GetLastError or WSAGetLastError values on Windows.
OsError os_error(int code);
/// The OsError for the calling thread's last error (errno on POSIX, GetLastError on Windows).
OsError last_os_error();

/// First thing in main: a closed pipe must fail a write, not kill the process by signal, and which standard
/// streams the process was started with is noted before any file or socket can take their place. An
/// interrupt ends the process at once as an interrupted one (POSIX: the signal's default; Windows: Ctrl-C,
/// Ctrl-Break or a closed console give STATUS_CONTROL_C_EXIT).
void init_process();

/// The command line's words as the OS gives them; the first one names the program.
/// POSIX: argv's bytes. Windows: GetCommandLineW split by the usual rules (argc and argv unused).
std::vector<NativeString> command_line_words(int argc, char** argv);

/// UTF-8 form of native text, or nullopt when it is not valid Unicode
/// (invalid UTF-8 on POSIX, an unpaired surrogate on Windows).
std::optional<std::string> to_utf8(NativeStringView text);
/// Native form of UTF-8 text.
NativeString from_utf8(std::string_view utf8);
/// UTF-8 for showing to a person: whatever cannot be shown as Unicode becomes U+FFFD.
std::string display_form(NativeStringView text);

/// An environment variable's value; nullopt when unset (a set but empty variable gives "").
std::optional<NativeString> get_env(std::string_view name);

/// The whole content of a file, opened, read and closed in one operation.
std::expected<std::string, OsError> read_file(NativeStringView path);
/// Whether the path names a regular file, links followed.
bool is_regular_file(NativeStringView path);

enum class StdStream { out, err };
/// Writes UTF-8 text (bare line feeds) to a standard stream: as UTF-16 with WriteConsoleW to a Windows
/// console whose output code page is not UTF-8, as bytes everywhere else. A stream the process was started
/// without drops the text and the write succeeds; every other failed write is an error.
std::expected<void, OsError> write_std_stream(StdStream stream, std::string_view utf8);

/// The calling thread's stack, one frame a line, as well as the platform can tell it.
std::string capture_backtrace();

}  // namespace platform
