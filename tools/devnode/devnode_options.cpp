/*
 * Turns the process's words into DevnodeOptions. A static table describes each option and its
 * check, the parser matches the words against it, and the matched values are then copied into the
 * struct. Options that were not given stay empty, which leaves the choice of data directory and
 * port to the caller.
 */
#include "devnode_options.h"

#include "args/command.h"
#include "args/value_checks.h"

namespace devnode {

namespace {

using args::ArgKind;

enum class DevnodeArg { network, datadir, rpc_port, help };

const args::Command& command_table() {
  // Built on the first call and shared afterwards, so the returned reference stays valid.
  static const args::Command table{
      .name = "wdmr-devnode",
      .about = "A stand-in node for trying wdmr-cli: writes a fresh .cookie and serves a small fixed chain",
      .args = {
          {.id = DevnodeArg::network, .kind = ArgKind::option, .long_name = "network", .value_name = "NETWORK",
           .default_value = "regtest", .help = "mainnet, testnet or regtest", .check = args::text()},
          {.id = DevnodeArg::datadir, .kind = ArgKind::option, .long_name = "datadir", .value_name = "DIR",
           .help = "Data directory for the cookie; defaults to the node's default data directory",
           .check = args::non_empty_native()},
          {.id = DevnodeArg::rpc_port, .kind = ArgKind::option, .long_name = "rpc-port", .value_name = "PORT",
           .help = "Port to listen on, 0 for any free one; defaults to the network's RPC port",
           .check = args::integer_in(0, 65535)},
          {.id = DevnodeArg::help, .kind = ArgKind::help, .long_name = "help", .short_name = 'h', .help = "Print help"},
      }};
  return table;
}

}  // namespace

std::expected<DevnodeOptions, args::ParseExit> parse_devnode_options(const std::vector<platform::NativeString>& words) {
  auto matches = args::parse(command_table(), words);
  if (!matches) return std::unexpected(std::move(matches.error()));
  DevnodeOptions options;
  // The network default stands both in the table and in DevnodeOptions; change the two together.
  options.network = matches->value<std::string>(DevnodeArg::network).value_or(options.network);
  if (auto datadir = matches->value<args::NativeText>(DevnodeArg::datadir)) options.datadir = std::move(datadir->text);
  if (auto port = matches->value<std::int64_t>(DevnodeArg::rpc_port)) {
    // The table's check limits the port to 0 through 65535, so the narrowing loses nothing.
    options.rpc_port = static_cast<std::uint16_t>(*port);
  }
  return options;
}

}  // namespace devnode
