#pragma once
// Where the node keeps its files: --datadir as given, or the node's own default location.

#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/cli_error.h"
#include "node/network.h"
#include "platform/platform.h"

namespace node {

/// An environment variable's value by name; nullopt when unset.
using EnvLookup = std::function<std::optional<platform::NativeString>(std::string_view name)>;

/// APPDATA when usable, else USERPROFILE + AppData + Roaming when usable, then Wendmoor, node and the
/// network's name; nullopt when neither variable gives a usable base.
std::optional<platform::NativeString> default_data_dir(Network network, const EnvLookup& env);
/// The same, from the process environment.
std::optional<platform::NativeString> default_data_dir(Network network);

/// The --datadir path untouched when present, else the default data directory, else an error that asks
/// for --datadir.
std::expected<platform::NativeString, CliError> resolve_data_dir(const std::optional<platform::NativeString>& datadir,
                                                                 Network network);

}  // namespace node
