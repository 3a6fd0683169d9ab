#include "devnode_options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kUsage = "Usage: wdmr-devnode [--network NETWORK] [--datadir DIR] [--rpc-port PORT]\n";

constexpr std::string_view kHelp =
    "A stand-in node for trying wdmr-cli: writes a fresh .cookie and serves a small fixed chain\n"
    "\n"
    "Usage: wdmr-devnode [--network NETWORK] [--datadir DIR] [--rpc-port PORT]\n"
    "\n"
    "Options:\n"
    "  --network NETWORK  mainnet, testnet or regtest [default: regtest]\n"
    "  --datadir DIR      Data directory for the cookie [default: the node's default data directory]\n"
    "  --rpc-port PORT    Port to listen on, 0 for any free one [default: the network's RPC port]\n"
    "  -h, --help         Print help\n";

DevnodeOptionsExit rejection(std::string message) {
  return DevnodeOptionsExit{ExitStatus::usage, "error: " + message + "\n\n" + std::string(kUsage)};
}

}  // namespace

std::expected<DevnodeOptions, DevnodeOptionsExit> parse_devnode_options(
    const std::vector<platform::NativeString>& words) {
  DevnodeOptions options;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::optional<std::string> word = platform::to_utf8(words[i]);
    if (word == "-h" || word == "--help") return std::unexpected(DevnodeOptionsExit{ExitStatus::success, std::string(kHelp)});
    if (word != "--network" && word != "--datadir" && word != "--rpc-port") {
      return std::unexpected(rejection("unexpected argument '" + platform::display_form(words[i]) + "'"));
    }
    if (i + 1 == words.size()) return std::unexpected(rejection("a value is required for '" + *word + "'"));
    const platform::NativeString& value = words[++i];
    if (*word == "--datadir") {
      if (value.empty()) return std::unexpected(rejection("--datadir must not be empty"));
      options.datadir = value;
      continue;
    }
    std::optional<std::string> text = platform::to_utf8(value);
    if (!text) return std::unexpected(rejection("invalid UTF-8 in the value of '" + *word + "'"));
    if (*word == "--network") {
      options.network = *text;
      continue;
    }
    std::uint16_t port = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
    if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
      return std::unexpected(rejection("invalid port '" + *text + "': a number from 0 to 65535 is needed"));
    }
    options.rpc_port = port;
  }
  return options;
}
