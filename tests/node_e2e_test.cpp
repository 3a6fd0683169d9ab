// Finding the node from outside: the data directory from the environment or --datadir, the cookie, and the
// exact report and status of each way that fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

using test_support::EnvChange;
using test_support::fresh_temp_dir;
using test_support::run_cli;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::utf8;

// Runs the client in a controlled environment and compares its error report with one built here
// from the expected path. The fixture gives each test a fresh folder, and run() starts the client
// in its cwd subfolder with APPDATA and USERPROFILE as the test chooses. No node is started: the
// path named in the failure shows which folder the client picked. write_file puts a cookie where a
// test needs one, and expect_os_cookie_report checks the reports whose cause comes from the
// system.
const std::string kSep = test_support::kWindows ? "\\" : "/";
const std::string kQuestion = " (is the node running with this data directory?)";
const std::string kNoFolder =
    "Error: no home or application data folder for this account; give the node's with --datadir\n";

// Adds a separator only where one is missing, so a base of "/a/" with "b" gives "/a/b", and an
// empty base gets none. The result has to equal the path in the report character by character.
std::string joined(const std::string& base, const std::vector<std::string>& components) {
  std::string path = base;
  for (const std::string& component : components) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kSep;
    path += component;
  }
  return path;
}

// The folders are made first because ofstream does not create them; binary mode keeps line endings
// and bytes that are not UTF-8 as given.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The cookie report with one cause from the OS, whose words are the system's own.
void expect_os_cookie_report(const RunResult& result, const std::string& cookie_path, const std::string& hint = "") {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string head = "Error: reading " + cookie_path + kQuestion + hint + "\n\nCaused by:\n    ";
  // A failed ASSERT leaves only this helper, before substr can go wrong; the calling test goes on.
  ASSERT_TRUE(result.err.starts_with(head) && result.err.ends_with("\n")) << result.err;
  // The head ends in spaces and the text in a line feed, so at least one character follows the
  // head and this length cannot wrap round.
  EXPECT_TRUE(test_support::is_os_error_text(result.err.substr(head.size(), result.err.size() - head.size() - 1)))
      << result.err;
}

class NodeE2e : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fresh_temp_dir("wdmr-node-e2e-");
    fs::create_directories(root_ / "cwd");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Only names the place. Nothing is created, so a client sent there finds no cookie unless the
  // test wrote one.
  std::string path(const std::string& name) const { return utf8(root_ / name); }

  // Runs in an empty working directory of our own, with the given variables set or removed; the Linux
  // build's later places (XDG_DATA_HOME, HOME) are removed so that these two alone decide.
  RunResult run(const std::vector<std::string>& args, std::optional<std::string> appdata,
                std::optional<std::string> userprofile) const {
    RunOptions options;
    // An empty string sets the variable to nothing, while nullopt takes it away; the tables below
    // try both.
    options.env = {EnvChange{"APPDATA", std::move(appdata)}, EnvChange{"USERPROFILE", std::move(userprofile)},
                   EnvChange{"XDG_DATA_HOME", std::nullopt}, EnvChange{"HOME", std::nullopt}};
    options.cwd = root_ / "cwd";
    return run_cli(args, options);
  }

  fs::path root_;
};

TEST_F(NodeE2e, DefaultDataDirectoryFromTheEnvironment) {
  const std::string relative = test_support::kWindows ? "AppData\\Roaming" : "AppData/Roaming";
  const std::string appdata = path("roaming");
  const std::string profile = path("profile");
  // The profile is only a starting point, with AppData and Roaming added below it, whereas APPDATA
  // is used as it is.
  const std::string via_profile = joined(profile, {"AppData", "Roaming"});
  // base is where the search should start, and network names the folder below it. Where the input
  // ends in a separator, base does not, so the report must show one separator and not two. The
  // rows with an unusable APPDATA also give a profile, so the fallback shows in the path.
  struct {
    const char* what;
    std::optional<std::string> appdata;
    std::optional<std::string> userprofile;
    std::string network;
    std::string base;
  } const cases[] = {
      {"appdata", appdata, std::nullopt, "regtest", appdata},
      {"appdata wins over the profile", appdata, profile, "mainnet", appdata},
      {"appdata ending in a separator", appdata + kSep, std::nullopt, "testnet", appdata},
      {"appdata unset", std::nullopt, profile, "regtest", via_profile},
      {"appdata empty", "", profile, "testnet", via_profile},
      {"appdata relative", relative, profile, "regtest", via_profile},
      {"appdata drive-relative", "C:Roaming", profile, "regtest", via_profile},
      {"profile ending in a separator", std::nullopt, profile + kSep, "mainnet", via_profile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = run({"--network", c.network, "getblockcount"}, c.appdata, c.userprofile);
    expect_os_cookie_report(result, joined(c.base, {"Wendmoor", "node", c.network, ".cookie"}));
  }
}

TEST_F(NodeE2e, NoUsableBaseAsksForDatadir) {
  // In each row neither variable gives an absolute folder. On Windows a path such as \Roaming
  // still depends on the current drive, so it does not count as absolute.
  struct {
    const char* what;
    std::optional<std::string> appdata;
    std::optional<std::string> userprofile;
  } const cases[] = {
      {"nothing set", std::nullopt, std::nullopt},
      {"both empty", "", ""},
      {"appdata drive-relative, no profile", "C:x", std::nullopt},
      {"appdata rooted without a drive, no profile", test_support::kWindows ? "\\Roaming" : "Roaming", std::nullopt},
      {"appdata relative, profile relative", "roaming", "profile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = run({"getblockcount"}, c.appdata, c.userprofile);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kNoFolder);
  }
}

TEST_F(NodeE2e, UnknownNetworkIsReportedBeforeTheDataDirectory) {
  // Names must match exactly: a capital letter, an empty name, a trailing space and a shortened
  // mainnet are all unknown. With both variables removed the data directory would fail as well, so
  // the report shows which check comes first.
  for (std::string name : {"Regtest", "", "regtest ", "main"}) {
    SCOPED_TRACE(name);
    auto result = run({"--network", name, "getblockcount"}, std::nullopt, std::nullopt);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: unknown network `" + name + "`\n");
  }
}

TEST_F(NodeE2e, DatadirIsUsedAsGivenWithoutNetworkFolderOrHint) {
  // This cookie lies where the client would look for a hint. As --datadir is given, the report
  // must not mention it.
  write_file(root_ / "cwd" / "data" / "testnet" / ".cookie", "token\n");
  const std::string datadir = path("given");
  auto result = run({"--network", "testnet", "--datadir", datadir, "getblockcount"}, path("roaming"), std::nullopt);
  expect_os_cookie_report(result, joined(datadir, {".cookie"}));
}

TEST_F(NodeE2e, HintNamesTheWorkingDirectoryFolderOfTheChosenNetwork) {
  write_file(root_ / "cwd" / "data" / "regtest" / ".cookie", "token\n");
  const std::string folder = "data" + kSep + "regtest";
  const std::string hint = "; a node is using " + folder + ": add --datadir " + folder;
  const std::string appdata = path("roaming");

  // No --network is given, and the expected path still names regtest: that is the default.
  auto hinted = run({"getblockcount"}, appdata, std::nullopt);
  expect_os_cookie_report(hinted, joined(appdata, {"Wendmoor", "node", "regtest", ".cookie"}), hint);

  // The only cookie in the working directory belongs to regtest, so a run for mainnet must get no
  // hint.
  auto other_network = run({"--network", "mainnet", "getblockcount"}, appdata, std::nullopt);
  expect_os_cookie_report(other_network, joined(appdata, {"Wendmoor", "node", "mainnet", ".cookie"}));
}

TEST_F(NodeE2e, PathThatIsNotUnicodeIsShownWithReplacementCharacters) {
  // An unpaired surrogate on Windows, a byte that is not UTF-8 elsewhere.
  const std::string not_unicode = test_support::kWindows ? "\xED\xA0\x80" : "\xFF";
  auto result = run({"--datadir", path("x") + not_unicode + "y", "getblockcount"}, std::nullopt, std::nullopt);
  // EF BF BD is U+FFFD. The whole surrogate, or the single bad byte, becomes one such character,
  // and the x and y around it stay.
  expect_os_cookie_report(result, joined(path("x") + "\xEF\xBF\xBDy", {".cookie"}));
}

TEST_F(NodeE2e, CookieNotUtf8) {
  // The literal is split because a hex escape takes in all hex digits that follow it, and the e of
  // "en" is one.
  write_file(root_ / "given" / ".cookie", "tok\xFF" "en\n");
  auto result = run({"--datadir", path("given"), "getblockcount"}, std::nullopt, std::nullopt);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // This cause is worded by the program and not by the system, so the whole report can be
  // compared.
  EXPECT_EQ(result.err, "Error: reading " + joined(path("given"), {".cookie"}) + kQuestion +
                            "\n\nCaused by:\n    stream did not contain valid UTF-8\n");
}

TEST_F(NodeE2e, CookieFolderIsAReadFailure) {
  // A folder bears the cookie's name, so the path exists but cannot be read as a file. The report
  // must have the same form as for a missing cookie.
  fs::create_directories(root_ / "given" / ".cookie");
  auto result = run({"--datadir", path("given"), "getblockcount"}, std::nullopt, std::nullopt);
  expect_os_cookie_report(result, joined(path("given"), {".cookie"}));
}

// With a readable cookie the run goes on to the port; the token shows nowhere.
TEST_F(NodeE2e, ReadableCookieLeadsToTheNodeAndStaysSecret) {
  const std::string token = "5ecret-c00kie-t0ken";
  write_file(root_ / "roaming" / "Wendmoor" / "node" / "testnet" / ".cookie", token + "\r\n");
  // The test needs port 1 to have no listener: failing to connect shows that the cookie was found
  // and accepted.
  auto result = run({"--network", "testnet", "--rpc-port", "1", "getblockcount"}, path("roaming"), std::nullopt);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Error: could not reach the node on port 1: ")) << result.err;
  EXPECT_EQ(result.err.find(token), std::string::npos);
}

}  // namespace
