/*
 * Decides whether a path can serve as a base directory and appends components to one, purely by
 * looking at characters. The style argument, not the build platform, selects the separators and
 * rules; join_native alone fixes it to this platform's style. Joining many components repeats
 * join_path, so the separator rule lives in one place.
 */
#include "node/path_rules.h"

#include <cstddef>
#include <utility>

namespace node {

namespace {

using platform::PathStyle;

template <class Char>
bool is_separator(PathStyle style, Char c) {
  // Under POSIX a backslash is an ordinary file name character.
  return c == Char('/') || (style == PathStyle::windows && c == Char('\\'));
}

template <class Char>
bool is_drive_letter(Char c) {
  return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
}

template <class Char>
bool is_bare_drive(std::basic_string_view<Char> path) {
  return path.size() == 2 && is_drive_letter(path[0]) && path[1] == Char(':');
}

// After the two leading separators: `?\` or `.\` (device and verbatim forms), else `server\share`.
template <class Char>
bool is_usable_after_double_separator(std::basic_string_view<Char> rest) {
  auto separator = [](Char c) { return is_separator(PathStyle::windows, c); };
  // `?x` and `.x\share` lack the separator in second place, so they go on to the server and share
  // check.
  if (rest.size() >= 2 && (rest[0] == Char('?') || rest[0] == Char('.')) && separator(rest[1])) return true;
  std::size_t server_end = 0;
  while (server_end < rest.size() && !separator(rest[server_end])) ++server_end;
  // Refuses an empty server name, as in `\share`, and a server with nothing after it, as in
  // `server`.
  if (server_end == 0 || server_end == rest.size()) return false;
  std::size_t share_begin = server_end + 1;
  // For `server\` share_begin equals the size; for `server\\share` it lands on a separator, so the
  // share name would be empty.
  return share_begin < rest.size() && !separator(rest[share_begin]);
}

template <class Char>
bool is_usable_windows_base(std::basic_string_view<Char> path) {
  auto separator = [](Char c) { return is_separator(PathStyle::windows, c); };
  // The separator is required because `C:` and `C:x` are relative to the drive's current
  // directory.
  if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == Char(':') && separator(path[2])) return true;
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
    return is_usable_after_double_separator(path.substr(2));
  }
  return false;
}

}  // namespace

template <class Char>
bool is_usable_base(PathStyle style, std::basic_string_view<Char> path) {
  if (style == PathStyle::windows) return is_usable_windows_base(path);
  return !path.empty() && path.front() == Char('/');
}

template <class Char>
std::basic_string<Char> join_path(PathStyle style, std::basic_string_view<Char> path,
                                  std::basic_string_view<Char> component) {
  std::basic_string<Char> joined(path);
  // A separator after a bare drive would change its meaning: `C:.cookie` lies in the drive's
  // current directory, `C:\.cookie` in its root.
  bool needs_separator = !path.empty() && !is_separator(style, path.back()) &&
                         !(style == PathStyle::windows && is_bare_drive(path));
  if (needs_separator) joined += style == PathStyle::windows ? Char('\\') : Char('/');
  joined += component;
  return joined;
}

template <class Char>
std::basic_string<Char> join_components(PathStyle style, std::basic_string<Char> path,
                                        std::span<const std::string_view> components) {
  for (std::string_view component : components) {
    // The iterator pair converts byte by byte, which is right for ASCII only. join_path returns a
    // new string, so assigning to the path it has just read is fine.
    path = join_path<Char>(style, path, std::basic_string<Char>(component.begin(), component.end()));
  }
  return path;
}

platform::NativeString join_native(platform::NativeString path, std::initializer_list<std::string_view> components) {
  return join_components<platform::NativeChar>(platform::kPathStyle, std::move(path),
                                               {components.begin(), components.size()});
}

// The template bodies are visible only in this file, so callers elsewhere link against these
// instantiations; another character type needs its own lines here.
template bool is_usable_base<char>(PathStyle, std::string_view);
template bool is_usable_base<wchar_t>(PathStyle, std::wstring_view);
template std::string join_path<char>(PathStyle, std::string_view, std::string_view);
template std::wstring join_path<wchar_t>(PathStyle, std::wstring_view, std::wstring_view);
template std::string join_components<char>(PathStyle, std::string, std::span<const std::string_view>);
template std::wstring join_components<wchar_t>(PathStyle, std::wstring, std::span<const std::string_view>);

}  // namespace node
