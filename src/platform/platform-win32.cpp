#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/windows_command_line.h"

namespace platform {

namespace {

/// UTF-16 to UTF-8; `strict` fails on an unpaired surrogate, otherwise it becomes U+FFFD.
std::optional<std::string> utf16_to_utf8(NativeStringView text, bool strict) {
  if (text.empty()) return std::string();
  DWORD flags = strict ? WC_ERR_INVALID_CHARS : 0;
  int length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

HANDLE std_handle(StdStream stream) {
  HANDLE handle = GetStdHandle(stream == StdStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle && GetConsoleMode(handle, &mode);
}

/// Asked once a stream: a stream does not become a console or stop being one during a run, and under
/// wine each question is a round trip to the wineserver, which every write to a pipe would pay.
bool is_console(StdStream stream) {
  if (stream == StdStream::out) {
    static const bool out = is_console(std_handle(StdStream::out));
    return out;
  }
  static const bool err = is_console(std_handle(StdStream::err));
  return err;
}

/// The console shows UTF-16 whatever its code page. The text goes in pieces, each converted in a buffer of
/// its own and ending where a character starts: nothing is allocated, so that even the report of memory
/// running out reaches the console.
std::expected<void, OsError> write_console(HANDLE handle, std::string_view utf8) {
  constexpr std::size_t kPiece = 8 * 1024;
  wchar_t wide[kPiece];
  while (!utf8.empty()) {
    std::size_t take = std::min(kPiece, utf8.size());
    for (int back = 0; back < 3 && take < utf8.size() && (utf8[take] & 0xC0) == 0x80; ++back) --take;
    int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(take), wide, static_cast<int>(kPiece));
    for (int at = 0; at < count;) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide + at, static_cast<DWORD>(count - at), &written, nullptr))
        return std::unexpected(last_os_error());
      at += written ? static_cast<int>(written) : count - at;
    }
    utf8.remove_prefix(take);
  }
  return {};
}

std::expected<void, OsError> write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return std::unexpected(last_os_error());
    bytes.remove_prefix(written);
  }
  return {};
}

// Ctrl-C, Ctrl-Break and a closed console end the run at once, with the status Windows gives an
// interrupted console program, so that a script never takes an interrupted call for success.
BOOL WINAPI interrupt_handler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

OsError os_error(int code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  NativeString text(buffer ? buffer : L"", buffer ? length : 0);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.pop_back();
  if (text.empty()) return OsError{code, "unknown error"};
  return OsError{code, display_form(text)};
}

OsError last_os_error() { return os_error(static_cast<int>(GetLastError())); }

// Output never goes through the C runtime's text mode, and the console code page is left as it is.
void init_process() { SetConsoleCtrlHandler(interrupt_handler, TRUE); }

std::vector<NativeString> command_line_words(int, char**) {
  const wchar_t* line = GetCommandLineW();
  if (*line) return split_windows_command_line(line);
  // An empty line gives the program's own path, as CommandLineToArgvW does.
  NativeString path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return {path};
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> to_utf8(NativeStringView text) { return utf16_to_utf8(text, true); }

NativeString from_utf8(std::string_view utf8) {
  if (utf8.empty()) return NativeString();
  int length = static_cast<int>(utf8.size());
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  NativeString out(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
  return out;
}

std::string display_form(NativeStringView text) { return utf16_to_utf8(text, false).value_or(std::string()); }

std::optional<NativeString> get_env(std::string_view name) {
  NativeString wide_name = from_utf8(name);
  NativeString value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return NativeString();
    }
    // A value that fits comes back as its length; one that does not, as the size it needs.
    if (size < value.size()) {
      value.resize(size);
      return value;
    }
    value.resize(size);
  }
}

std::expected<std::string, OsError> read_file(NativeStringView path) {
  HANDLE file = CreateFileW(NativeString(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(last_os_error());
  LARGE_INTEGER size{};
  std::string content;
  if (GetFileSizeEx(file, &size)) content.resize(static_cast<std::size_t>(size.QuadPart) + 1);
  if (content.empty()) content.resize(4096);
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() * 2);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, content.data() + filled, chunk, &got, nullptr)) {
      OsError error = last_os_error();
      CloseHandle(file);
      return std::unexpected(error);
    }
    if (got == 0) break;
    filled += got;
  }
  CloseHandle(file);
  content.resize(filled);
  return content;
}

bool is_regular_file(NativeStringView path) {
  // Opening the path itself (no access asked) follows links; folders need backup semantics to open.
  HANDLE file = CreateFileW(NativeString(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                 !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(file);
  return regular;
}

std::expected<void, OsError> write_std_stream(StdStream stream, std::string_view utf8) {
  HANDLE handle = std_handle(stream);
  if (!handle) return {};
  if (is_console(stream) && GetConsoleOutputCP() != CP_UTF8) return write_console(handle, utf8);
  return write_bytes(handle, utf8);
}

std::string capture_backtrace() {
  void* frames[62];
  USHORT count = CaptureStackBackTrace(0, 62, frames, nullptr);
  std::string trace;
  for (USHORT i = 0; i < count; ++i) {
    char line[64];
    HMODULE module = nullptr;
    wchar_t module_path[MAX_PATH];
    DWORD path_length = 0;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module))
      path_length = GetModuleFileNameW(module, module_path, MAX_PATH);
    if (path_length > 0) {
      NativeStringView path(module_path, path_length);
      std::size_t slash = path.find_last_of(L"\\/");
      std::snprintf(line, sizeof line, "%4u: ", static_cast<unsigned>(i));
      trace += line;
      trace += display_form(slash == NativeStringView::npos ? path : path.substr(slash + 1));
      std::snprintf(line, sizeof line, "+0x%llx\n",
                    static_cast<unsigned long long>(static_cast<char*>(frames[i]) - reinterpret_cast<char*>(module)));
    } else {
      std::snprintf(line, sizeof line, "%4u: %p\n", static_cast<unsigned>(i), frames[i]);
    }
    trace += line;
  }
  return trace;
}

}  // namespace platform
