/*
 * Runs parse_command_line on tables of word lists and compares complete outcomes: the fields of
 * accepted lines, the exact text of rejected ones. Small builders put the program name before the
 * words and assemble messages from their fixed parts, so a case states only what varies. Words are
 * native strings, which lets a case hold one that is not Unicode. Changing a table row's name,
 * help or default means changing the expected texts too.
 */
#include "bin/cli/command_line.h"

#include <gtest/gtest.h>

#include "args/testing.h"

namespace cli {

namespace {

using args::testing::not_unicode;
using platform::NativeString;

// Compared byte for byte, so the column padding counts. Long help lines are not wrapped, and a row
// without help or default ends right after its value name.
const char kHelp[] =
    "Wendmoor node RPC client\n"
    "\n"
    "Usage: wdmr-cli [OPTIONS] <METHOD> [PARAMS]...\n"
    "\n"
    "Arguments:\n"
    "  <METHOD>\n"
    "  [PARAMS]...  Numbers, true/false and JSON are passed as such; anything else as text\n"
    "\n"
    "Options:\n"
    "      --network <NETWORK>    [default: regtest]\n"
    "      --datadir <DATADIR>    Data directory of the node to talk to. Defaults to the node's own default: "
    "this account's application data folder (see wdmr-node --help)\n"
    "      --rpc-port <RPC_PORT>\n"
    "      --snippet              With getreleasecheckpoint: print only its params snippet, as plain text ready "
    "to paste\n"
    "  -h, --help                 Print help\n";

// The leading line break makes the blank line above the usage. This is the full form; a missing
// method gives a shorter one, spelled out in its cases.
const std::string kUsage = "\nUsage: wdmr-cli [OPTIONS] <METHOD> [PARAMS]...\n";
const std::string kMore = "\nFor more information, try '--help'.\n";

// The program's words: "wdmr-cli" and then these.
std::vector<NativeString> line(std::initializer_list<std::string_view> utf8) {
  // The parser takes the first word as the program name, so line({}) is a list of one word, not an
  // empty one.
  std::vector<NativeString> out{platform::from_utf8("wdmr-cli")};
  for (std::string_view word : utf8) out.push_back(platform::from_utf8(word));
  return out;
}

// Takes the last word in native form, for words that UTF-8 text cannot express.
std::vector<NativeString> line_with(std::initializer_list<std::string_view> utf8, NativeString last) {
  std::vector<NativeString> out = line(utf8);
  out.push_back(std::move(last));
  return out;
}

std::string unexpected(const std::string& word, const std::string& tip) {
  return "error: unexpected argument '" + word + "' found\n\n  tip: " + tip + "\n" + kUsage + kMore;
}
// The form the tip suggests does work: the accepted case "getinfo -- -5" yields the parameter
// "-5".
std::string as_value(const std::string& word) {
  return unexpected(word, "to pass '" + word + "' as a value, use '-- " + word + "'");
}
// Only the name is quoted: for "--rpcport=1" the word is "--rpcport", without its value.
std::string similar(const std::string& word, const std::string& name) {
  return unexpected(word, "a similar argument exists: '" + name + "'");
}
std::string no_value(const std::string& display) {
  return "error: a value is required for '" + display + "' but none was supplied\n" + kMore;
}
// Like a missing value, an invalid one is reported without the usage line.
std::string bad_port(const std::string& value, const std::string& reason) {
  return "error: invalid value '" + value + "' for '--rpc-port <RPC_PORT>': " + reason + "\n" + kMore;
}
std::string with_usage(const std::string& message) { return "error: " + message + "\n" + kUsage + kMore; }
// Strings at namespace scope are initialised from top to bottom, so this must stay below kUsage
// and kMore, which with_usage reads.
const std::string kInvalidUtf8 = with_usage("invalid UTF-8 was detected in one or more arguments");

struct Accepted {
  std::vector<NativeString> words;
  CliCommand expected;
};

TEST(CommandLine, Accepted) {
  auto command = [](std::string network, std::optional<NativeString> datadir, std::optional<std::uint16_t> port,
                    bool snippet, std::string method, std::vector<std::string> params) {
    // The values stand in CliCommand's field order, so reordering its fields means changing this
    // line too.
    return CliCommand{std::move(network), std::move(datadir), port, snippet, std::move(method), std::move(params)};
  };
  // Serves both as the word and as the expected directory, so its case shows that such a path
  // comes through unchanged.
  const NativeString odd_dir = not_unicode("/srv/n");
  // A value starts after the first "=", so "--network==x" gives "=x" and "--network=" an empty
  // name. Options may stand before, between or after the positional words. Both ends of the port
  // range are accepted, as are "+80" (80) and "-0" (0). After "--" even "--help" is positional and
  // becomes the method.
  const Accepted cases[] = {
      {line({"getinfo"}), command("regtest", {}, {}, false, "getinfo", {})},
      {line({"--network=testnet", "getinfo"}), command("testnet", {}, {}, false, "getinfo", {})},
      {line({"--network", "testnet", "getinfo"}), command("testnet", {}, {}, false, "getinfo", {})},
      {line({"--network=", "getinfo"}), command("", {}, {}, false, "getinfo", {})},
      {line({"--network==x", "getinfo"}), command("=x", {}, {}, false, "getinfo", {})},
      {line({"getfoo", "1", "2", "--network", "testnet"}), command("testnet", {}, {}, false, "getfoo", {"1", "2"})},
      {line({"getfoo", "--snippet", "x", "--rpc-port", "7", "y"}), command("regtest", {}, 7, true, "getfoo", {"x", "y"})},
      {line({"--rpc-port", "65535", "m"}), command("regtest", {}, 65535, false, "m", {})},
      {line({"--rpc-port", "0", "m"}), command("regtest", {}, 0, false, "m", {})},
      {line({"--rpc-port", "+80", "m"}), command("regtest", {}, 80, false, "m", {})},
      {line({"--rpc-port=-0", "m"}), command("regtest", {}, 0, false, "m", {})},
      {line({"--datadir", "/srv/node", "m"}), command("regtest", platform::from_utf8("/srv/node"), {}, false, "m", {})},
      {line({"--datadir=-", "m"}), command("regtest", platform::from_utf8("-"), {}, false, "m", {})},
      {line_with({"m", "--datadir"}, odd_dir), command("regtest", odd_dir, {}, false, "m", {})},
      {line({"getinfo", "--", "-5"}), command("regtest", {}, {}, false, "getinfo", {"-5"})},
      {line({"--", "--help", "-h", "--"}), command("regtest", {}, {}, false, "--help", {"-h", "--"})},
      {line({"getfoo", "[1,-2]", "{\"a\":-1}", "-", ""}),
       command("regtest", {}, {}, false, "getfoo", {"[1,-2]", "{\"a\":-1}", "-", ""})},
      {line({""}), command("regtest", {}, {}, false, "", {})},
      {line({"--snippet", "getreleasecheckpoint"}), command("regtest", {}, {}, true, "getreleasecheckpoint", {})},
      {line({"m", "caf\xC3\xA9"}), command("regtest", {}, {}, false, "m", {"caf\xC3\xA9"})},
  };
  for (const Accepted& c : cases) {
    auto result = parse_command_line(c.words);
    // Stops before the fields are read, since a failed result holds no command. The message is
    // evaluated only on failure, which is when error() may be called; at(1) needs each case to
    // have a word after the program name.
    ASSERT_TRUE(result) << platform::display_form(c.words.at(1)) << ": " << result.error().text;
    EXPECT_EQ(result->network, c.expected.network);
    // An empty optional equals only another empty one, so this also checks that an omitted option
    // stays unset.
    EXPECT_EQ(result->datadir, c.expected.datadir);
    EXPECT_EQ(result->rpc_port, c.expected.rpc_port);
    EXPECT_EQ(result->snippet, c.expected.snippet);
    EXPECT_EQ(result->method, c.expected.method);
    EXPECT_EQ(result->params, c.expected.params);
  }
}

struct Rejected {
  std::vector<NativeString> words;
  std::string text;
};

TEST(CommandLine, Rejected) {
  // A short group is reported by the first character that fails: "-12" as "-1", a multi-byte
  // character whole. How a value is attached matters: "--rpc-port -5" fails on "-5" as an unknown
  // switch, while "--rpc-port=-5" reaches the range check. An empty value counts as missing for
  // --datadir and as a bad integer for --rpc-port. A repeated --rpc-port is reported before its
  // second value, "abc", is checked.
  const Rejected cases[] = {
      // missing method: the short usage, listing the options already recognised
      {line({}), "error: the following required arguments were not provided:\n  <METHOD>\n\n"
                 "Usage: wdmr-cli <METHOD> [PARAMS]...\n" + kMore},
      {line({"--snippet", "--network", "x", "--"}),
       "error: the following required arguments were not provided:\n  <METHOD>\n\n"
       "Usage: wdmr-cli --network <NETWORK> --snippet <METHOD> [PARAMS]...\n" + kMore},
      // short groups and negative numbers
      {line({"getinfo", "-5"}), as_value("-5")},
      {line({"getfoo", "-12"}), as_value("-1")},
      {line({"getfoo", "-x"}), as_value("-x")},
      {line({"-=", "m"}), as_value("-=")},
      {line({"m", "-\xC3\xA9h"}), as_value("-\xC3\xA9")},
      {line({"m", "-\xF0\x9F\x98\x80"}), as_value("-\xF0\x9F\x98\x80")},  // two UTF-16 units on Windows
      // long names: exact, case counts, no abbreviations
      {line({"--datdir", "x", "getfoo"}), similar("--datdir", "--datadir")},
      {line({"--Network", "x", "m"}), similar("--Network", "--network")},
      {line({"--net", "x", "m"}), similar("--net", "--network")},
      {line({"--rpcport=1", "m"}), similar("--rpcport", "--rpc-port")},
      {line({"--hlp"}), similar("--hlp", "--help")},
      {line({"--version"}), as_value("--version")},
      {line({"m", "--x=1"}), as_value("--x")},
      {line({"--=x", "m"}), as_value("--")},
      // the port
      {line({"--rpc-port", "65536", "m"}), bad_port("65536", "65536 is not in 0..=65535")},
      {line({"--rpc-port", "abc", "m"}), bad_port("abc", "invalid digit found in string")},
      {line({"--rpc-port=", "m"}), bad_port("", "cannot parse integer from empty string")},
      {line({"--rpc-port", "", "m"}), bad_port("", "cannot parse integer from empty string")},
      {line({"--rpc-port", "-5", "m"}), as_value("-5")},
      {line({"--rpc-port=-5", "m"}), bad_port("-5", "-5 is not in 0..=65535")},
      {line({"--rpc-port", "99999999999999999999", "m"}),
       bad_port("99999999999999999999", "number too large to fit in target type")},
      {line({"--rpc-port=-99999999999999999999", "m"}),
       bad_port("-99999999999999999999", "number too small to fit in target type")},
      {line({"--rpc-port", " 80", "m"}), bad_port(" 80", "invalid digit found in string")},
      // an option whose value is missing
      {line({"--network", "--snippet", "getfoo"}), no_value("--network <NETWORK>")},
      {line({"getfoo", "--network"}), no_value("--network <NETWORK>")},
      {line({"--network", "--", "m"}), no_value("--network <NETWORK>")},
      {line({"--rpc-port", "--network=x", "m"}), no_value("--rpc-port <RPC_PORT>")},
      {line({"--datadir", "", "m"}), no_value("--datadir <DATADIR>")},
      {line({"--datadir=", "m"}), no_value("--datadir <DATADIR>")},
      // any long option in place of the value leaves the option without one
      {line({"--network", "--bogus", "m"}), no_value("--network <NETWORK>")},
      {line({"--network", "--snippet=1", "m"}), no_value("--network <NETWORK>")},
      {line({"--network", "-x", "m"}), as_value("-x")},
      {line({"--network", "-h", "m"}), no_value("--network <NETWORK>")},
      // repeats, even with the same value
      {line({"--network", "a", "--network", "a", "getfoo"}),
       with_usage("the argument '--network <NETWORK>' cannot be used multiple times")},
      {line({"--rpc-port=1", "m", "--rpc-port", "abc"}),
       with_usage("the argument '--rpc-port <RPC_PORT>' cannot be used multiple times")},
      {line({"--snippet", "m", "--snippet"}), with_usage("the argument '--snippet' cannot be used multiple times")},
      {line({"--network", "a", "m", "--network"}), no_value("--network <NETWORK>")},
      // values attached to switches
      {line({"--snippet=true", "getfoo"}),
       with_usage("unexpected value 'true' for '--snippet' found; no more were expected")},
      {line({"--snippet=", "getfoo"}), with_usage("unexpected value '' for '--snippet' found; no more were expected")},
      {line({"--help=1"}), with_usage("unexpected value '1' for '--help' found; no more were expected")},
      // the earliest error wins, help included
      {line({"--bogus", "-h"}), as_value("--bogus")},
      {line({"m", "-x", "--rpc-port", "abc"}), as_value("-x")},
      {line({"--rpc-port", "abc", "--bogus"}), bad_port("abc", "invalid digit found in string")},
      {line({"--rpc-port", "abc", "-h"}), bad_port("abc", "invalid digit found in string")},
      {line({"--network", "-h"}), no_value("--network <NETWORK>")},
      {line({"--network", "--help"}), no_value("--network <NETWORK>")},
      // text values and option names that are not Unicode (a data directory may be anything)
      {line_with({}, not_unicode("get")), kInvalidUtf8},
      {line_with({"m"}, not_unicode("x")), kInvalidUtf8},
      {line_with({"m", "--network"}, not_unicode("main")), kInvalidUtf8},
      {line_with({"m"}, not_unicode("--network=")), kInvalidUtf8},
      {line_with({"m"}, not_unicode("--rpc-port=8")), kInvalidUtf8},
      {line_with({"m"}, not_unicode("--net", "work=x")), kInvalidUtf8},
      {line_with({"m"}, not_unicode("-")), kInvalidUtf8},
  };
  for (const Rejected& c : cases) {
    auto result = parse_command_line(c.words);
    std::string shown;
    // Skips the program name. The brackets make empty words and blanks visible, as in
    // "[--rpc-port] [ 80] [m]".
    for (std::size_t i = 1; i < c.words.size(); ++i) shown += " [" + platform::display_form(c.words[i]) + "]";
    // error() may be read only when there is no value, so a line that parses by mistake must end
    // the test here.
    ASSERT_FALSE(result) << shown;
    // The kind decides the stream and exit status in print_parse_exit, so the right text alone is
    // not enough.
    EXPECT_EQ(result.error().kind, args::ParseExit::Kind::rejected) << shown;
    EXPECT_EQ(result.error().text, c.text) << shown;
  }
}

// Help ends parsing where it stands: what follows is not examined, while an error before it is
// still reported, as the rejected cases show.
TEST(CommandLine, HelpWhateverFollows) {
  // In "-hx" the h takes effect before x is looked at, and the second "--snippet" would be a
  // repeat if -h did not come first.
  const std::vector<NativeString> cases[] = {
      line({"-h"}),
      line({"--help"}),
      line({"getinfo", "1", "--help"}),
      line({"-h", "--bogus", "-5"}),
      line({"--network", "x", "-hx"}),
      line({"--snippet", "-h", "--snippet"}),
      line_with({"--help"}, not_unicode("")),
  };
  for (const auto& words : cases) {
    auto result = parse_command_line(words);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, args::ParseExit::Kind::help);
    // The screen shows the table's default, not the line's values: "--network x" still gives
    // "[default: regtest]".
    EXPECT_EQ(result.error().text, kHelp);
  }
}

// The name shown is the last part of the first word's path: directories are dropped, an extension
// stays.
TEST(CommandLine, ProgramNameFromTheFirstWord) {
  auto help = parse_command_line({platform::from_utf8("/opt/wendmoor/bin/wdmr-cli.exe"), platform::from_utf8("-h")});
  ASSERT_FALSE(help);
  EXPECT_NE(help.error().text.find("\nUsage: wdmr-cli.exe [OPTIONS] <METHOD> [PARAMS]...\n"), std::string::npos);

  // With no method this is a rejection, not help, so the usage is the short form without
  // [OPTIONS].
  auto bare = parse_command_line({platform::from_utf8("./wdmr")});
  ASSERT_FALSE(bare);
  EXPECT_NE(bare.error().text.find("\nUsage: wdmr <METHOD> [PARAMS]...\n"), std::string::npos);

  // no words at all, or a first word that is not Unicode: the command's own name
  auto none = parse_command_line({});
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().text.find("\nUsage: wdmr-cli <METHOD> [PARAMS]...\n"), std::string::npos);
  auto odd = parse_command_line({not_unicode("/bin/w"), platform::from_utf8("--help")});
  ASSERT_FALSE(odd);
  // Matching the whole screen shows that the fallback name is "wdmr-cli".
  EXPECT_EQ(odd.error().text, kHelp);
}

}  // namespace

}  // namespace cli
