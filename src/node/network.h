#pragma once
// The three chain networks, their names and the one profile field the client reads.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "cli/cli_error.h"

namespace node {

/// Declaration order is the index into the name and profile tables.
enum class Network { mainnet, testnet, regtest };

/// Per-network parameters built into the program; the client needs only the port.
struct NetworkProfile {
  std::uint16_t default_rpc_port;
};

/// The network named exactly by the text (no case folding, no trimming), or "unknown network `{text}`".
std::expected<Network, cli::CliError> parse_network(std::string_view text);
/// The seven-letter name: a path component of the data directory and the text parse_network accepts.
std::string_view network_name(Network network);
/// Every network's name, in declaration order.
std::span<const std::string_view> network_names();
std::uint16_t default_rpc_port(Network network);
/// The --rpc-port value whenever it was given, otherwise the network's default.
std::uint16_t effective_rpc_port(Network network, std::optional<std::uint16_t> rpc_port);

}  // namespace node
