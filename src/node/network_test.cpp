/*
 * Pins the name table, the parser's strictness and the port choice through the public functions.
 * Names are checked both as a round trip and against literal text, because a round trip alone
 * would still pass if two names were swapped.
 */
#include "node/network.h"

#include <gtest/gtest.h>

#include <string>

namespace node {
namespace {

TEST(ParseNetwork, EachNameGivesItsNetworkAndBack) {
  for (Network network : {Network::mainnet, Network::testnet, Network::regtest}) {
    auto parsed = parse_network(network_name(network));
    // ASSERT leaves the test here on failure, so the dereference below never meets an empty
    // result.
    ASSERT_TRUE(parsed.has_value()) << network_name(network);
    EXPECT_EQ(*parsed, network);
  }
  EXPECT_EQ(network_name(Network::mainnet), "mainnet");
  EXPECT_EQ(network_name(Network::testnet), "testnet");
  EXPECT_EQ(network_name(Network::regtest), "regtest");
}

TEST(ParseNetwork, AnythingElseIsUnknownAndRepeatedUnchanged) {
  // The explicit length 8 keeps the NUL after `regtest`, which a plain literal would lose.
  const std::string cases[] = {
      "",          "Regtest",   "REGTEST", "MainNet",   " regtest",  "regtest ", "regtest\n", "\tmainnet",
      "regtest\r", "main",      "test",    "regt",      "mainnet2",  "reg test", "signet",    "1",
      "mainnetmainnet",         std::string("regtest\0", 8),         "r\xC3\xA9gtest", "testnett",
  };
  for (const std::string& text : cases) {
    auto parsed = parse_network(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().message, "unknown network `" + text + "`");
    EXPECT_TRUE(parsed.error().causes.empty());
  }
}

TEST(RpcPort, DefaultsPerNetworkAndOptionAlwaysWins) {
  EXPECT_EQ(default_rpc_port(Network::mainnet), 19332);
  EXPECT_EQ(default_rpc_port(Network::testnet), 29332);
  EXPECT_EQ(default_rpc_port(Network::regtest), 39332);
  EXPECT_EQ(effective_rpc_port(Network::regtest, std::nullopt), 39332);
  EXPECT_EQ(effective_rpc_port(Network::testnet, std::nullopt), 29332);
  // 19332 is mainnet's default, so this passes only if the option overrides testnet's 29332.
  EXPECT_EQ(effective_rpc_port(Network::testnet, 19332), 19332);
  EXPECT_EQ(effective_rpc_port(Network::mainnet, 0), 0);
  EXPECT_EQ(effective_rpc_port(Network::mainnet, 65535), 65535);
}

}  // namespace
}  // namespace node
