/*
 * Checks the dev node's command line through parse_devnode_options: accepted words are compared
 * field by field, and refused ones by the kind of exit and the start of its text. The words helper
 * puts the program name in front, so each test lists just the arguments.
 */
#include "devnode_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devnode {

namespace {

// The parser takes the first word as the program name, so without it the first real argument would
// be skipped.
std::vector<platform::NativeString> words(const std::vector<std::string>& args) {
  std::vector<platform::NativeString> result = {platform::from_utf8("wdmr-devnode")};
  for (const auto& arg : args) result.push_back(platform::from_utf8(arg));
  return result;
}

TEST(DevnodeOptions, ReadsEveryOption) {
  auto options = parse_devnode_options(words({"--network=testnet", "--datadir", "/tmp/x", "--rpc-port", "0"}));
  ASSERT_TRUE(options.has_value()) << options.error().text;
  EXPECT_EQ(options->network, "testnet");
  EXPECT_EQ(options->datadir, platform::from_utf8("/tmp/x"));
  // Port 0 must arrive as a value that is present; an absent port, checked below, means the
  // network's own one.
  EXPECT_EQ(options->rpc_port, 0);

  auto defaults = parse_devnode_options(words({}));
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->network, "regtest");
  EXPECT_FALSE(defaults->datadir.has_value());
  EXPECT_FALSE(defaults->rpc_port.has_value());
}

TEST(DevnodeOptions, HelpAndRejections) {
  // Help wins although a valid option stands before it.
  auto help = parse_devnode_options(words({"--rpc-port", "80", "-h"}));
  ASSERT_FALSE(help.has_value());
  EXPECT_EQ(help.error().kind, args::ParseExit::Kind::help);
  EXPECT_TRUE(help.error().text.starts_with("A stand-in node")) << help.error().text;
  EXPECT_NE(help.error().text.find("\nUsage: wdmr-devnode [OPTIONS]\n"), std::string::npos) << help.error().text;

  // The ports are one above the range, below it, empty and followed by a letter. The others are an
  // empty directory, an option without its value, a word that belongs to no option and an option
  // given twice.
  const std::vector<std::vector<std::string>> rejected = {
      {"--rpc-port", "65536"}, {"--rpc-port", "-1"}, {"--rpc-port", ""},   {"--rpc-port", "8x"},
      {"--datadir", ""},       {"--network"},        {"stray"},            {"--network", "a", "--network", "b"},
  };
  for (const auto& args : rejected) {
    auto result = parse_devnode_options(words(args));
    ASSERT_FALSE(result.has_value()) << args[0];
    EXPECT_EQ(result.error().kind, args::ParseExit::Kind::rejected);
    EXPECT_TRUE(result.error().text.starts_with("error: ")) << result.error().text;
  }
}

}  // namespace

}  // namespace devnode
