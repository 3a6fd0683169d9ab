/*
 * Checks which folder is chosen as the node's data directory. Two tables of made-up environments,
 * one for Windows path rules and one for POSIX, go through the same lookup, which also records the
 * variables asked for. Because the path style is a parameter, both tables run on either platform.
 * The remaining tests cover wide text, the platform's own rules and an explicit --datadir, and
 * none depends on the variables of the account running them.
 */
#include "node/data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace node {
namespace {

using platform::NativeString;
using platform::PathStyle;

using Env = std::map<std::string, std::string, std::less<>>;

// One environment and the folder it must lead to. A variable absent from `env` counts as unset,
// which is distinct from one set to an empty string, though both make the search move on.
struct Case {
  const char* what;
  Env env;
  Network network;
  // No value means that no variable gave a usable base.
  std::optional<std::string> expected;
};

// A base must be absolute by Windows rules: a drive with a separator or a network share.
// "C:Roaming" and "\Roaming" still depend on the current directory or drive, so they are passed
// over. The base is kept as written, which is why "D:/roam/" gives "D:/roam/Wendmoor\node\regtest"
// with mixed separators and none doubled.
const std::vector<Case> kWindowsCases = {
    {"appdata", {{"APPDATA", "C:\\Users\\ann\\AppData\\Roaming"}}, Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata wins", {{"APPDATA", "D:\\roam"}, {"USERPROFILE", "C:\\Users\\ann"}}, Network::mainnet,
     "D:\\roam\\Wendmoor\\node\\mainnet"},
    {"appdata ends in a separator", {{"APPDATA", "D:\\roam\\"}}, Network::testnet, "D:\\roam\\Wendmoor\\node\\testnet"},
    {"appdata ends in a slash", {{"APPDATA", "D:/roam/"}}, Network::regtest, "D:/roam/Wendmoor\\node\\regtest"},
    {"appdata a share", {{"APPDATA", "\\\\srv\\home"}}, Network::regtest, "\\\\srv\\home\\Wendmoor\\node\\regtest"},
    {"appdata unset", {{"USERPROFILE", "C:\\Users\\ann"}}, Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata empty", {{"APPDATA", ""}, {"USERPROFILE", "C:\\Users\\ann"}}, Network::testnet,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\testnet"},
    {"appdata relative", {{"APPDATA", "AppData\\Roaming"}, {"USERPROFILE", "C:\\Users\\ann"}}, Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata drive-relative", {{"APPDATA", "C:Roaming"}, {"USERPROFILE", "C:\\Users\\ann\\"}}, Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata drive-relative, no profile", {{"APPDATA", "C:Roaming"}}, Network::regtest, std::nullopt},
    {"appdata rooted, profile relative", {{"APPDATA", "\\Roaming"}, {"USERPROFILE", "ann"}}, Network::regtest,
     std::nullopt},
    {"profile empty", {{"USERPROFILE", ""}}, Network::regtest, std::nullopt},
    {"nothing set", {}, Network::mainnet, std::nullopt},
    {"posix-style appdata", {{"APPDATA", "/home/ann"}}, Network::regtest, std::nullopt},
    {"the XDG places are not Windows places", {{"XDG_DATA_HOME", "C:\\data"}, {"HOME", "C:\\Users\\ann"}},
     Network::regtest, std::nullopt},
};

// All four variables count here, in the order APPDATA, USERPROFILE, XDG_DATA_HOME, HOME, and a
// base must start with "/". An unusable value is skipped without ending the search: with "roam",
// "ann" and "/home/ann" in the first, second and last, the result comes from HOME. A base of "/"
// must not lead to a doubled separator.
const std::vector<Case> kPosixCases = {
    {"appdata", {{"APPDATA", "/home/ann/.appdata"}}, Network::regtest, "/home/ann/.appdata/Wendmoor/node/regtest"},
    {"appdata wins", {{"APPDATA", "/roam"}, {"USERPROFILE", "/home/ann"}, {"HOME", "/home/ann"}}, Network::mainnet,
     "/roam/Wendmoor/node/mainnet"},
    {"appdata ends in a separator", {{"APPDATA", "/roam/"}}, Network::testnet, "/roam/Wendmoor/node/testnet"},
    {"appdata root", {{"APPDATA", "/"}}, Network::regtest, "/Wendmoor/node/regtest"},
    {"appdata unset", {{"USERPROFILE", "/home/ann"}}, Network::regtest,
     "/home/ann/AppData/Roaming/Wendmoor/node/regtest"},
    {"appdata empty", {{"APPDATA", ""}, {"USERPROFILE", "/home/ann/"}}, Network::testnet,
     "/home/ann/AppData/Roaming/Wendmoor/node/testnet"},
    {"appdata relative", {{"APPDATA", "roam"}, {"USERPROFILE", "/home/ann"}}, Network::regtest,
     "/home/ann/AppData/Roaming/Wendmoor/node/regtest"},
    {"profile wins over the XDG places", {{"USERPROFILE", "/p"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
     Network::regtest, "/p/AppData/Roaming/Wendmoor/node/regtest"},
    {"xdg data home", {{"XDG_DATA_HOME", "/home/ann/.data"}, {"HOME", "/home/ann"}}, Network::regtest,
     "/home/ann/.data/Wendmoor/node/regtest"},
    {"xdg data home ends in a separator", {{"XDG_DATA_HOME", "/d/"}}, Network::mainnet, "/d/Wendmoor/node/mainnet"},
    {"home only", {{"HOME", "/home/ann"}}, Network::regtest, "/home/ann/.local/share/Wendmoor/node/regtest"},
    {"home is the root", {{"HOME", "/"}}, Network::testnet, "/.local/share/Wendmoor/node/testnet"},
    {"xdg data home relative", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann/"}}, Network::regtest,
     "/home/ann/.local/share/Wendmoor/node/regtest"},
    {"xdg data home empty", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}, Network::regtest,
     "/home/ann/.local/share/Wendmoor/node/regtest"},
    {"unusable windows places, then home",
     {{"APPDATA", "roam"}, {"USERPROFILE", "ann"}, {"HOME", "/home/ann"}}, Network::regtest,
     "/home/ann/.local/share/Wendmoor/node/regtest"},
    {"xdg data home relative, no home", {{"XDG_DATA_HOME", "data"}}, Network::regtest, std::nullopt},
    {"home relative", {{"HOME", "ann"}}, Network::regtest, std::nullopt},
    {"home empty", {{"HOME", ""}}, Network::regtest, std::nullopt},
    {"profile relative", {{"USERPROFILE", "ann"}}, Network::regtest, std::nullopt},
    {"nothing set", {}, Network::mainnet, std::nullopt},
    {"windows-style appdata", {{"APPDATA", "C:\\Users"}}, Network::regtest, std::nullopt},
};

// Runs the rule over a table's environment, recording which variables it read.
std::optional<std::string> rule(PathStyle style, const Case& c, std::vector<std::string>& asked) {
  EnvLookupOf<char> env = [&](std::string_view name) -> std::optional<std::string> {
    // Recorded before the lookup, so that variables found unset are listed too.
    asked.emplace_back(name);
    // The map's transparent comparison lets a string_view be looked up without building a string
    // first.
    auto found = c.env.find(name);
    if (found == c.env.end()) return std::nullopt;
    return found->second;
  };
  return default_data_dir<char>(style, c.network, env);
}

TEST(DefaultDataDir, FirstUsablePlaceByEachRuleSet) {
  // The pairs hold pointers, so the tables are not copied.
  for (auto [style, cases] : {std::pair{PathStyle::windows, &kWindowsCases}, {PathStyle::posix, &kPosixCases}}) {
    for (const Case& c : *cases) {
      std::vector<std::string> asked;
      EXPECT_EQ(rule(style, c, asked), c.expected) << c.what;
      // The search ends at the first usable place: nothing after it is read.
      if (c.expected) {
        // The last variable read must be the one that gave the base. In "appdata wins" by Windows
        // rules, reading on to USERPROFILE would leave "C:\Users\ann" here, which is no prefix of
        // "D:\roam\Wendmoor\node\mainnet". The prefix test works because the base is never
        // rewritten, even when it ends in a separator.
        auto last = c.env.find(asked.back());
        // This stops the test before the end iterator would be dereferenced below.
        ASSERT_NE(last, c.env.end()) << c.what;
        EXPECT_TRUE(c.expected->starts_with(last->second)) << c.what << ": last read " << asked.back();
      }
    }
  }
}

TEST(DefaultDataDir, WideTextFollowsTheSameRule) {
  EnvLookupOf<wchar_t> env = [](std::string_view name) -> std::optional<std::wstring> {
    // A letter outside ASCII must come through unchanged. APPDATA is unset here, so the path also
    // gains the AppData and Roaming components.
    if (name == "USERPROFILE") return L"C:\\Users\\\u00E5sa";
    return std::nullopt;
  };
  EXPECT_EQ(default_data_dir<wchar_t>(PathStyle::windows, Network::testnet, env),
            L"C:\\Users\\\u00E5sa\\AppData\\Roaming\\Wendmoor\\node\\testnet");
}

TEST(DefaultDataDir, ThisPlatformUsesItsOwnRules) {
  EnvLookup env = [](std::string_view name) -> std::optional<NativeString> {
    // HOME alone tells the two rule sets apart: it is the last source by POSIX rules and is not
    // consulted by Windows rules.
    if (name == "HOME") return platform::from_utf8("/home/ann");
    return std::nullopt;
  };
  // Stays empty on Windows, where the lookup must find nothing.
  std::optional<NativeString> expected;
  if (platform::kPathStyle == PathStyle::posix) {
    expected = platform::from_utf8("/home/ann/.local/share/Wendmoor/node/regtest");
  }
  EXPECT_EQ(default_data_dir(Network::regtest, env), expected);
}

TEST(ResolveDataDir, DatadirOptionIsTakenUntouched) {
  // Several of these would be refused as a base from the environment, yet the option is returned
  // as given, with no network name added. The empty string matters most: it is a present option,
  // so it must not fall through to the default directory.
  for (std::string given : {"relative", "", "C:x", "/tmp/x/", "data\\regtest"}) {
    auto resolved = resolve_data_dir(platform::from_utf8(given), Network::mainnet);
    ASSERT_TRUE(resolved.has_value()) << given;
    EXPECT_EQ(*resolved, platform::from_utf8(given));
  }
}

}  // namespace
}  // namespace node
