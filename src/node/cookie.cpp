/*
 * Loads the node's token: the file under the data directory is read whole, checked as UTF-8 and
 * trimmed. A failed read becomes an error with the path in its message and the reason as its
 * cause. The network plays a part only then, to look for another cookie to suggest.
 */
#include "node/cookie.h"

#include <string_view>

#include "node/path_rules.h"
#include "node/white_space.h"
#include "platform/utf8.h"

namespace node {

namespace {

using platform::NativeString;

// A cookie in the working directory's data folder most likely means the user started the node there.
std::string working_directory_hint(Network network) {
  NativeString folder = join_native(platform::from_utf8("data"), {network_name(network)});
  // A folder named `.cookie` fails this test too; the empty result leaves the caller's message
  // unchanged.
  if (!platform::is_regular_file(join_native(folder, {".cookie"}))) return {};
  std::string shown = platform::display_form(folder);
  return "; a node is using " + shown + ": add --datadir " + shown;
}

std::expected<std::string, std::string> read_cookie_text(const NativeString& path) {
  auto content = platform::read_file(path);
  if (!content) return std::unexpected(content.error().describe());
  // Must come before trimming, since trim_white_space takes valid UTF-8; the fixed text keeps the
  // file's bytes out of the error.
  if (!platform::is_valid_utf8(*content)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::move(*content);
}

}  // namespace

std::expected<std::string, cli::CliError> read_cookie_token(const NativeString& data_dir, DataDirSource source,
                                                            Network network) {
  NativeString path = join_native(data_dir, {".cookie"});
  auto text = read_cookie_text(path);
  if (text) return std::string(trim_white_space(*text));
  std::string hint = source == DataDirSource::node_default ? working_directory_hint(network) : std::string();
  return std::unexpected(cli::CliError::over(
      "reading " + platform::display_form(path) + " (is the node running with this data directory?)" + hint,
      std::move(text.error())));
}

}  // namespace node
