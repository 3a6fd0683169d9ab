/*
 * Starts a child with CreateProcessW from a single quoted command line, a UTF-16 environment block
 * and explicit standard handles, converting the UTF-8 input on the way. Once the child exists, the
 * parent closes its copies of the handles it passed on. One thread per captured stream then drains
 * its pipe to the end, and after those threads are joined the exit code is read. Failures that are
 * checked become exceptions carrying the last error code.
 */
#include "support/subprocess.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + " failed (error " + std::to_string(GetLastError()) + ")");
}

/// UTF-8 to UTF-16 that keeps encoded surrogates as they are, so tests can make unpaired ones.
std::wstring widen(const std::string& text) {
  std::wstring out;
  for (std::size_t at = 0; at < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shifted mask strips the length bits from the lead byte. For "\xED\xA0\x80" the length is
    // 3 and the lead gives 0xD; the two following bytes bring it to 0xD800, a lone surrogate.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
      code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    if (code >= 0x10000) {
      // Splits the code into a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
  }
  return out;
}

std::string narrow(const std::wstring& text) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

/// One word quoted so that the C runtime's splitting rules give it back unchanged.
void append_word(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  // Backslashes alone need no quoting, but an empty word does, or it would vanish from the command
  // line.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There each is doubled and one more escapes
    // the quote, so one backslash and a quote become three backslashes and a quote; elsewhere they
    // are copied as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes meet the closing quote, so they are doubled to keep it from being read as
  // an escaped one.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// Windows ignores case in variable names, so a change to PATH must also replace an entry spelled
// Path.
bool same_name(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towupper(x) == towupper(y); });
}

/// This process's environment with the changes applied, as a block for CreateProcessW.
std::wstring child_environment(const std::vector<EnvChange>& changes) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a run of null-terminated strings closed by an empty one; the 1 steps over each
  // terminator.
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
  FreeEnvironmentStringsW(block);
  for (const EnvChange& change : changes) {
    std::wstring name = widen(change.name);
    std::erase_if(entries, [&](const std::wstring& entry) {
      // Entries such as "=C:=C:\" have a name that starts with "=".
      std::size_t equals = entry.find(L'=', 1);
      return equals != std::wstring::npos && same_name(entry.substr(0, equals), name);
    });
    if (change.value) entries.push_back(name + L"=" + widen(*change.value));
  }
  std::wstring out;
  for (const std::wstring& entry : entries) out += entry + L'\0';
  out += L'\0';
  return out;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

Pipe inheritable_pipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) fail("CreatePipe");
  // Both ends are created inheritable, so the parent's reading end is taken back out of what the
  // child inherits.
  SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Takes over the handle and closes it at the end. Reading stops when the last write end is gone,
// and the sink must not be touched elsewhere until this thread is joined.
void drain(HANDLE handle, std::string& sink) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
  CloseHandle(handle);
}

HANDLE null_for_reading() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  // In this build the reason is present unconditionally, so it can be dereferenced without a
  // check.
  if (options.address_space_kib) throw std::logic_error(*no_address_space_limit());
  std::wstring command_line;
  append_word(command_line, options.argv0 ? widen(*options.argv0) : program.wstring());
  for (const std::string& arg : args) append_word(command_line, widen(arg));
  std::wstring environment = child_environment(options.env);

  HANDLE null_input = null_for_reading();
  RunResult result;
  struct Stream {
    Output mode;
    Pipe pipe;
    std::string* sink;
  };
  Stream streams[2] = {{options.out, {}, &result.out}, {options.err, {}, &result.err}};
  for (Stream& stream : streams) {
    // The write handle stays null and reaches the child as such through STARTF_USESTDHANDLES.
    if (stream.mode == Output::none) continue;
    if (stream.mode == Output::read_only) {
      // Stored in the write slot so that it is passed on and closed like a pipe's end; the read
      // slot stays null, so no reader thread is started for it.
      stream.pipe.write = null_for_reading();
      continue;
    }
    stream.pipe = inheritable_pipe();
    if (stream.mode == Output::closed_pipe) {
      CloseHandle(stream.pipe.read);
      stream.pipe.read = nullptr;
    }
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = streams[0].pipe.write;
  startup.hStdError = streams[1].pipe.write;
  PROCESS_INFORMATION process{};
  std::wstring cwd = options.cwd ? options.cwd->wstring() : std::wstring();
  // The program is named apart from the command line, so argv0 can be any text without changing
  // what runs. CreateProcessW may write into the command line, which is why it gets a mutable
  // buffer.
  BOOL created = CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                CREATE_UNICODE_ENVIRONMENT, environment.data(), cwd.empty() ? nullptr : cwd.c_str(),
                                &startup, &process);
  // Saved at once, because the CloseHandle calls below could overwrite it before fail() reads it.
  DWORD create_error = GetLastError();
  CloseHandle(null_input);
  // While the parent held a write end, the readers would wait for more data even after the child
  // had ended.
  for (Stream& stream : streams)
    if (stream.pipe.write) CloseHandle(stream.pipe.write);
  if (!created) {
    SetLastError(create_error);
    fail("CreateProcessW " + narrow(program.wstring()));
  }
  CloseHandle(process.hThread);

  std::vector<std::thread> readers;
  for (Stream& stream : streams)
    if (stream.pipe.read) readers.emplace_back(drain, stream.pipe.read, std::ref(*stream.sink));
  // Joined before the wait for the process, since a child blocked on a full pipe could not exit.
  for (std::thread& reader : readers) reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(code);
  return result;
}

std::optional<std::string> no_address_space_limit() { return "the address space limit is set by a POSIX shell"; }

std::filesystem::path own_folder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // The returned length leaves out the terminator, so this trims the unused rest of the buffer.
  path.resize(length);
  return std::filesystem::path(path).parent_path();
}

void set_own_env(const std::string& name, const std::optional<std::string>& value) {
  // A null value removes the variable. The widened temporaries live until the call returns, so
  // their pointers stay valid.
  SetEnvironmentVariableW(widen(name).c_str(), value ? widen(*value).c_str() : nullptr);
}

}  // namespace test_support
