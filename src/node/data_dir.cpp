#include "node/data_dir.h"

#include <array>
#include <span>

#include "node/path_rules.h"

namespace node {

namespace {

using platform::NativeString;
using platform::PathStyle;

// Each source in turn: a variable and the components that lead from its value to the base.
struct BaseSource {
  std::string_view variable;
  std::span<const std::string_view> components;
  bool posix_only;
};

constexpr std::string_view kRoaming[] = {"AppData", "Roaming"};
constexpr std::string_view kLocalShare[] = {".local", "share"};

// The Windows places come first on every system, so both builds find a node the same way; the XDG
// places give a Linux account, which sets neither, a default of its own.
constexpr BaseSource kBaseSources[] = {
    {"APPDATA", {}, false},
    {"USERPROFILE", kRoaming, false},
    {"XDG_DATA_HOME", {}, true},
    {"HOME", kLocalShare, true},
};

}  // namespace

template <class Char>
std::optional<std::basic_string<Char>> default_data_dir(PathStyle style, Network network,
                                                        const EnvLookupOf<Char>& env) {
  for (const BaseSource& source : kBaseSources) {
    if (source.posix_only && style != PathStyle::posix) continue;
    auto value = env(source.variable);
    if (!value || !is_usable_base<Char>(style, *value)) continue;
    const std::array<std::string_view, 3> below_base = {"Wendmoor", "node", network_name(network)};
    return join_components<Char>(style, join_components<Char>(style, *value, source.components), below_base);
  }
  return std::nullopt;
}

template std::optional<std::string> default_data_dir<char>(PathStyle, Network, const EnvLookupOf<char>&);
template std::optional<std::wstring> default_data_dir<wchar_t>(PathStyle, Network, const EnvLookupOf<wchar_t>&);

std::optional<NativeString> default_data_dir(Network network, const EnvLookup& env) {
  return default_data_dir<platform::NativeChar>(platform::kPathStyle, network, env);
}

std::optional<NativeString> default_data_dir(Network network) { return default_data_dir(network, platform::get_env); }

std::expected<NativeString, cli::CliError> resolve_data_dir(const std::optional<NativeString>& datadir, Network network) {
  if (datadir) return *datadir;
  if (auto found = default_data_dir(network)) return *found;
  return std::unexpected(
      cli::CliError("no home or application data folder for this account; give the node's with --datadir"));
}

}  // namespace node
