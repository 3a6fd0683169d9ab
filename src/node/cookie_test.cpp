/*
 * Runs read_cookie_token against real files in a temporary folder and checks both outcomes: the
 * trimmed token, or the exact message with its single cause. The fixture makes that folder the
 * working directory, because the hint is looked up relative to it. Tests that expect no hint
 * either pass datadir_option or leave no regular cookie file for the chosen network.
 */
#include "node/cookie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace node {
namespace {

namespace fs = std::filesystem;

constexpr bool kWindows = platform::kPathStyle == platform::PathStyle::windows;
const std::string kSep = kWindows ? "\\" : "/";
const std::string kSuffix = " (is the node running with this data directory?)";

// "{system text} (os error {code})": the words are the system's own, so only the form is checked.
bool is_os_error_text(const std::string& text) {
  const std::string open = " (os error ";
  // The last match is taken, so the system's own words may contain the same phrase; a match at 0
  // would mean there were no words at all.
  std::size_t at = text.rfind(open);
  if (at == std::string::npos || at == 0 || !text.ends_with(')')) return false;
  // For "No such file (os error 2)", at is 12, the opening is 11 long and the text 25, so 25 - 12
  // - 11 - 1 leaves one character, "2".
  std::string code = text.substr(at + open.size(), text.size() - at - open.size() - 1);
  return !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps "\n" and "\r\n" as given on Windows. The temporary stream closes at the end
  // of the statement, so the bytes are in the file before the test reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder per test, also the working directory while the test runs, so that `data/<net>` is ours.
class CookieTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("wdmr-cookie-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    // Saved before the switch below, so that TearDown can go back.
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // Leave the folder first: Windows refuses to delete a process's working directory.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  platform::NativeString dir(const std::string& name) const { return (root_ / name).native(); }
  std::string shown(const std::string& name) const { return platform::display_form(dir(name)); }

  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(CookieTest, TokenIsTheTrimmedContent) {
  // The last two rows mark the limits of trimming: a leading U+FEFF is not white space and stays,
  // while U+3000 and U+2029 go from the ends and the inner space and U+00A0 remain. The literals
  // are split because a following a, b or c would be read as part of the hex escape.
  struct {
    std::string content;
    std::string token;
  } const cases[] = {
      {"abc123", "abc123"},
      {"abc123\n", "abc123"},
      {"abc123\r\n", "abc123"},
      {" \t\r\n", ""},
      {"", ""},
      {"\xEF\xBB\xBF" "abc\n", "\xEF\xBB\xBF" "abc"},
      {"\xE3\x80\x80" "a b\xC2\xA0" "c\xE2\x80\xA9", "a b\xC2\xA0" "c"},
  };
  for (const auto& c : cases) {
    write_file(root_ / "node" / ".cookie", c.content);
    auto token = read_cookie_token(dir("node"), DataDirSource::datadir_option, Network::regtest);
    ASSERT_TRUE(token.has_value()) << c.content;
    EXPECT_EQ(*token, c.token);
  }
}

TEST_F(CookieTest, MissingCookieNamesThePathWithTheOsErrorAsCause) {
  // One folder does not exist and the other exists without a cookie; both must give the same form
  // of error.
  for (std::string folder : {"absent", "empty"}) {
    fs::create_directories(root_ / "empty");
    auto token = read_cookie_token(dir(folder), DataDirSource::datadir_option, Network::regtest);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().message, "reading " + shown(folder) + kSep + ".cookie" + kSuffix);
    ASSERT_EQ(token.error().causes.size(), 1u);
    EXPECT_TRUE(is_os_error_text(token.error().causes[0])) << token.error().causes[0];
  }
}

TEST_F(CookieTest, DataDirEndingInSeparatorGetsNoSecondOne) {
  // The path already ends in a separator, yet the expected message has just one before `.cookie`.
  auto token =
      read_cookie_token(dir("absent") + platform::from_utf8(kSep), DataDirSource::datadir_option, Network::regtest);
  ASSERT_FALSE(token.has_value());
  EXPECT_EQ(token.error().message, "reading " + shown("absent") + kSep + ".cookie" + kSuffix);
}

TEST_F(CookieTest, FolderNamedCookieFailsWithOsError) {
  // The path exists here but is a folder, so the failure has to come from the read itself.
  fs::create_directories(root_ / "node" / ".cookie");
  auto token = read_cookie_token(dir("node"), DataDirSource::datadir_option, Network::regtest);
  ASSERT_FALSE(token.has_value());
  ASSERT_EQ(token.error().causes.size(), 1u);
  EXPECT_TRUE(is_os_error_text(token.error().causes[0])) << token.error().causes[0];
}

TEST_F(CookieTest, ContentNotUtf8FailsWithoutShowingIt) {
  const std::string secret = "s3cr3t";
  // In turn: a byte UTF-8 never uses, a lead byte without its continuation, the surrogate U+D800,
  // an overlong "/", and U+110000, one past the last code point.
  for (std::string bad : {"\xFF", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    write_file(root_ / "node" / ".cookie", secret + bad + "\n");
    auto token = read_cookie_token(dir("node"), DataDirSource::datadir_option, Network::regtest);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().message, "reading " + shown("node") + kSep + ".cookie" + kSuffix);
    EXPECT_EQ(token.error().causes, std::vector<std::string>{"stream did not contain valid UTF-8"});
  }
}

TEST_F(CookieTest, HintOnlyForTheChosenNetworksWorkingDirectoryCookie) {
  // The hint shows a relative path, since the folder is built from "data" and not from the full
  // working directory.
  const std::string hint = "; a node is using data" + kSep + "regtest: add --datadir data" + kSep + "regtest";
  write_file(root_ / "data" / "regtest" / ".cookie", "tok\n");
  fs::create_directories(root_ / "data" / "testnet" / ".cookie");  // a folder does not count
  write_file(root_ / "bad" / ".cookie", "\xFF");

  // The mainnet row has no folder under data at all, so the regtest cookie beside it must not be
  // offered for another network.
  struct {
    std::string folder;
    DataDirSource source;
    Network network;
    bool hinted;
  } const cases[] = {
      {"absent", DataDirSource::node_default, Network::regtest, true},
      {"bad", DataDirSource::node_default, Network::regtest, true},  // whatever the reason the read failed
      {"absent", DataDirSource::datadir_option, Network::regtest, false},
      {"absent", DataDirSource::node_default, Network::mainnet, false},
      {"absent", DataDirSource::node_default, Network::testnet, false},
  };
  for (const auto& c : cases) {
    auto token = read_cookie_token(dir(c.folder), c.source, c.network);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().message,
              "reading " + shown(c.folder) + kSep + ".cookie" + kSuffix + (c.hinted ? hint : ""))
        << c.folder << " " << static_cast<int>(c.source) << " " << network_name(c.network);
    EXPECT_EQ(token.error().causes.size(), 1u);
  }
}

TEST_F(CookieTest, TokenNeverAppearsInTheError) {
  const std::string secret = "0123456789abcdef-secret";
  // The secret sits in both files the call may touch: the one that fails to decode and the one the
  // hint finds. With node_default both paths run, so a leak from either would show up in the
  // message or the causes.
  write_file(root_ / "data" / "regtest" / ".cookie", secret + "\n");
  write_file(root_ / "bad" / ".cookie", secret + "\xFE");
  auto token = read_cookie_token(dir("bad"), DataDirSource::node_default, Network::regtest);
  ASSERT_FALSE(token.has_value());
  EXPECT_EQ(token.error().message.find(secret), std::string::npos);
  for (const std::string& cause : token.error().causes) EXPECT_EQ(cause.find(secret), std::string::npos);
}

}  // namespace
}  // namespace node
