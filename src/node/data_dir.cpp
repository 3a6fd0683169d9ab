#include "node/data_dir.h"

#include <string>

#include "node/path_rules.h"

namespace node {

namespace {

using platform::NativeString;

bool usable(const std::optional<NativeString>& value) {
  return value && is_usable_base<platform::NativeChar>(platform::kPathStyle, *value);
}

std::optional<NativeString> data_dir_base(const EnvLookup& env) {
  if (auto appdata = env("APPDATA"); usable(appdata)) return *appdata;
  // No third source: an unusable USERPROFILE ends the search.
  if (auto profile = env("USERPROFILE"); usable(profile)) return join_native(*profile, {"AppData", "Roaming"});
  return std::nullopt;
}

}  // namespace

std::optional<NativeString> default_data_dir(Network network, const EnvLookup& env) {
  std::optional<NativeString> base = data_dir_base(env);
  if (!base) return std::nullopt;
  return join_native(*base, {"Wendmoor", "node", network_name(network)});
}

std::optional<NativeString> default_data_dir(Network network) { return default_data_dir(network, platform::get_env); }

std::expected<NativeString, CliError> resolve_data_dir(const std::optional<NativeString>& datadir, Network network) {
  if (datadir) return *datadir;
  if (auto found = default_data_dir(network)) return *found;
  return std::unexpected(
      CliError("no home or application data folder for this account; give the node's with --datadir"));
}

}  // namespace node
