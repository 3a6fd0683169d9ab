#pragma once
// Where the node keeps its files: --datadir as given, or the node's own default location.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_error.h"
#include "node/network.h"
#include "platform/platform.h"

namespace node {

/// An environment variable's value by name; nullopt when unset.
template <class Char>
using EnvLookupOf = std::function<std::optional<std::basic_string<Char>>(std::string_view name)>;
using EnvLookup = EnvLookupOf<platform::NativeChar>;

/// The default data directory by the given path rules: the first usable base of APPDATA,
/// USERPROFILE + AppData + Roaming and, by POSIX rules only, XDG_DATA_HOME and HOME + .local + share;
/// then Wendmoor, node and the network's name. nullopt when no variable gives a usable base.
/// Instantiated for char and wchar_t.
template <class Char>
std::optional<std::basic_string<Char>> default_data_dir(platform::PathStyle style, Network network,
                                                        const EnvLookupOf<Char>& env);
/// This platform's default data directory.
std::optional<platform::NativeString> default_data_dir(Network network, const EnvLookup& env);
/// The same, from the process environment.
std::optional<platform::NativeString> default_data_dir(Network network);

/// The --datadir path untouched when present, else the default data directory, else an error that asks
/// for --datadir.
std::expected<platform::NativeString, cli::CliError> resolve_data_dir(const std::optional<platform::NativeString>& datadir,
                                                                      Network network);

}  // namespace node
