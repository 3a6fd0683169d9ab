#include "node/data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace node {
namespace {

using platform::NativeString;

struct Case {
  const char* what;
  std::optional<std::string> appdata;
  std::optional<std::string> userprofile;
  Network network;
  std::optional<std::string> expected;
};

const std::vector<Case> kWindowsCases = {
    {"appdata", "C:\\Users\\ann\\AppData\\Roaming", std::nullopt, Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata wins", "D:\\roam", "C:\\Users\\ann", Network::mainnet, "D:\\roam\\Wendmoor\\node\\mainnet"},
    {"appdata ends in a separator", "D:\\roam\\", std::nullopt, Network::testnet, "D:\\roam\\Wendmoor\\node\\testnet"},
    {"appdata ends in a slash", "D:/roam/", std::nullopt, Network::regtest, "D:/roam/Wendmoor\\node\\regtest"},
    {"appdata a share", "\\\\srv\\home", std::nullopt, Network::regtest, "\\\\srv\\home\\Wendmoor\\node\\regtest"},
    {"appdata unset", std::nullopt, "C:\\Users\\ann", Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata empty", "", "C:\\Users\\ann", Network::testnet, "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\testnet"},
    {"appdata relative", "AppData\\Roaming", "C:\\Users\\ann", Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata drive-relative", "C:Roaming", "C:\\Users\\ann\\", Network::regtest,
     "C:\\Users\\ann\\AppData\\Roaming\\Wendmoor\\node\\regtest"},
    {"appdata drive-relative, no profile", "C:Roaming", std::nullopt, Network::regtest, std::nullopt},
    {"appdata rooted, profile relative", "\\Roaming", "ann", Network::regtest, std::nullopt},
    {"profile empty", std::nullopt, "", Network::regtest, std::nullopt},
    {"nothing set", std::nullopt, std::nullopt, Network::mainnet, std::nullopt},
    {"posix-style appdata", "/home/ann", std::nullopt, Network::regtest, std::nullopt},
};

const std::vector<Case> kPosixCases = {
    {"appdata", "/home/ann/.appdata", std::nullopt, Network::regtest, "/home/ann/.appdata/Wendmoor/node/regtest"},
    {"appdata wins", "/roam", "/home/ann", Network::mainnet, "/roam/Wendmoor/node/mainnet"},
    {"appdata ends in a separator", "/roam/", std::nullopt, Network::testnet, "/roam/Wendmoor/node/testnet"},
    {"appdata root", "/", std::nullopt, Network::regtest, "/Wendmoor/node/regtest"},
    {"appdata unset", std::nullopt, "/home/ann", Network::regtest, "/home/ann/AppData/Roaming/Wendmoor/node/regtest"},
    {"appdata empty", "", "/home/ann/", Network::testnet, "/home/ann/AppData/Roaming/Wendmoor/node/testnet"},
    {"appdata relative", "roam", "/home/ann", Network::regtest, "/home/ann/AppData/Roaming/Wendmoor/node/regtest"},
    {"appdata relative, no profile", "roam", std::nullopt, Network::regtest, std::nullopt},
    {"profile relative", std::nullopt, "ann", Network::regtest, std::nullopt},
    {"nothing set", std::nullopt, std::nullopt, Network::mainnet, std::nullopt},
    {"windows-style appdata", "C:\\Users", std::nullopt, Network::regtest, std::nullopt},
};

std::optional<NativeString> native(const std::optional<std::string>& utf8) {
  if (!utf8) return std::nullopt;
  return platform::from_utf8(*utf8);
}

TEST(DefaultDataDir, FromAppDataThenUserProfile) {
  const auto& cases = platform::kPathStyle == platform::PathStyle::windows ? kWindowsCases : kPosixCases;
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    EnvLookup env = [&](std::string_view name) -> std::optional<NativeString> {
      asked.emplace_back(name);
      if (name == "APPDATA") return native(c.appdata);
      if (name == "USERPROFILE") return native(c.userprofile);
      return std::nullopt;
    };
    EXPECT_EQ(default_data_dir(c.network, env), native(c.expected)) << c.what;
    // A usable APPDATA is the end of it: USERPROFILE is not even read.
    bool from_appdata = c.expected && c.appdata && !c.appdata->empty() && c.expected->starts_with(*c.appdata);
    if (from_appdata) {
      EXPECT_EQ(asked, std::vector<std::string>{"APPDATA"}) << c.what;
    }
  }
}

TEST(ResolveDataDir, DatadirOptionIsTakenUntouched) {
  for (std::string given : {"relative", "", "C:x", "/tmp/x/", "data\\regtest"}) {
    auto resolved = resolve_data_dir(platform::from_utf8(given), Network::mainnet);
    ASSERT_TRUE(resolved.has_value()) << given;
    EXPECT_EQ(*resolved, platform::from_utf8(given));
  }
}

}  // namespace
}  // namespace node
