/*
 * Two constant tables, both indexed by the enum's value, tie each network to its text and its
 * default port. Parsing searches the name table; the other lookups index directly, so a Network
 * must hold one of the declared enumerators.
 */
#include "node/network.h"

#include <array>
#include <cstddef>
#include <string>

namespace node {

namespace {

constexpr std::array<std::string_view, 3> kNames = {"mainnet", "testnet", "regtest"};
// Kept in the order of kNames: index 1 is testnet with 29332.
constexpr std::array<NetworkProfile, 3> kProfiles = {{{19332}, {29332}, {39332}}};

constexpr std::size_t index_of(Network network) { return static_cast<std::size_t>(network); }

}  // namespace

std::expected<Network, cli::CliError> parse_network(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text == kNames[i]) return static_cast<Network>(i);
  }
  return std::unexpected(cli::CliError("unknown network `" + std::string(text) + "`"));
}

std::string_view network_name(Network network) { return kNames[index_of(network)]; }

std::span<const std::string_view> network_names() { return kNames; }

std::uint16_t default_rpc_port(Network network) { return kProfiles[index_of(network)].default_rpc_port; }

std::uint16_t effective_rpc_port(Network network, std::optional<std::uint16_t> rpc_port) {
  // Only an absent option falls back; an explicit 0 is returned as 0.
  return rpc_port.value_or(default_rpc_port(network));
}

}  // namespace node
