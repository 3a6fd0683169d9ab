#pragma once
// The path rules of both platforms as pure functions over text, so either rule set can be checked anywhere.
// Instantiated for char and wchar_t; the program applies platform::kPathStyle to its NativeString.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace node {

/// Whether an environment value may serve as the base of the default data directory.
/// Windows: `X:\` or `X:/`, `\\server\share` with both names non-empty, or the `\\?\` and `\\.\` forms
/// (either separator throughout). POSIX: a leading `/`. Nothing is normalised and nothing is looked up.
template <class Char>
bool is_usable_base(platform::PathStyle style, std::basic_string_view<Char> path);

/// The path followed by the component, with a separator between unless the path is empty, already ends
/// in one, or (Windows) is a bare drive such as `C:`.
template <class Char>
std::basic_string<Char> join_path(platform::PathStyle style, std::basic_string_view<Char> path,
                                  std::basic_string_view<Char> component);

/// The path followed by each component in turn, by join_path. The components are ASCII, as every one the
/// program joins is ("Wendmoor", a network's name, ".cookie"), so each byte widens to its UTF-16 form.
template <class Char>
std::basic_string<Char> join_components(platform::PathStyle style, std::basic_string<Char> path,
                                        std::span<const std::string_view> components);

/// This platform's path followed by each ASCII component in turn, by join_path.
platform::NativeString join_native(platform::NativeString path, std::initializer_list<std::string_view> components);

}  // namespace node
