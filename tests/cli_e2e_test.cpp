// The built program's streams and exit statuses, seen from outside.

#include <gtest/gtest.h>


#include "support/e2e.h"

namespace {

using test_support::Output;
using test_support::run_cli;
using test_support::RunOptions;

/// The name the program shows for itself when started by its full path.
const std::string kName = test_support::kWindows ? "wdmr-cli.exe" : "wdmr-cli";

// The help screen's bytes are checked by the command line's unit test; here, that the built program shows
// it whole, on its stream, under the name it was started by.
void expect_help_screen(const test_support::RunResult& result, const std::string& name) {
  EXPECT_EQ(result.status, 0);
  const std::string head = "Wendmoor node RPC client\n\nUsage: " + name + " [OPTIONS] <METHOD> [PARAMS]...\n";
  EXPECT_TRUE(result.out.starts_with(head)) << result.out;
  EXPECT_TRUE(result.out.ends_with("  -h, --help                 Print help\n")) << result.out;
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
  EXPECT_EQ(result.err, "");
}

/// No data folder can be found, so a run that gets past the command line fails without any node, even
/// beside a node running under this account's own folders (the Linux build also reads the XDG places).
RunOptions without_data_folder() {
  RunOptions options;
  options.env = {{"APPDATA", std::nullopt}, {"USERPROFILE", std::nullopt}, {"XDG_DATA_HOME", std::nullopt},
                 {"HOME", std::nullopt}};
  return options;
}

TEST(CliHelp, PrintsTheHelpScreenOnStdout) {
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    expect_help_screen(run_cli({"getblockcount", word, "--no-such-option"}), kName);
  }
}

TEST(CliHelp, NamesTheProgramByTheLastComponentOfItsFirstWord) {
  RunOptions options;
  options.argv0 = std::string("tools") + (test_support::kWindows ? "\\" : "/") + "node-client.bin";
  expect_help_screen(run_cli({"--help"}, options), "node-client.bin");
}

TEST(CliRejection, ExitsWithStatus2AndTheMessageOnStderr) {
  const std::string more = "\n\nFor more information, try '--help'.\n";
  struct Case {
    std::vector<std::string> args;
    std::string begins;  // the message's start; every rejection ends with `more`
  };
  const Case cases[] = {
      {{}, "error: the following required arguments were not provided:\n  <METHOD>\n\nUsage: " + kName + " "},
      {{"getfoo", "-12"}, "error: unexpected argument '-1' found\n\n  tip: to pass '-1' as a value, use '-- -1'\n\n"
                          "Usage: " + kName + " "},
      {{"--rpc-port", "65536", "getfoo"},
       "error: invalid value '65536' for '--rpc-port <RPC_PORT>': 65536 is not in 0..=65535" + more},
      {{"--network", "a", "--network", "a", "getfoo"},
       "error: the argument '--network <NETWORK>' cannot be used multiple times\n\nUsage: " + kName + " "},
      // Encoded surrogates: not Unicode as UTF-8 bytes on POSIX, an unpaired UTF-16 surrogate on Windows.
      {{"getfoo", "--network", "\xED\xA0\x80"},
       "error: invalid UTF-8 was detected in one or more arguments\n\nUsage: " + kName + " "},
      {{"\xED\xA0\x80"}, "error: invalid UTF-8 was detected in one or more arguments\n\nUsage: " + kName + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto result = run_cli(c.args, without_data_folder());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, c.begins.size()), c.begins);
    EXPECT_TRUE(result.err.ends_with(more)) << result.err;
  }
}

TEST(CliRunFailure, ReportsTheErrorWithStatus1) {
  auto result = run_cli({"getblockcount"}, without_data_folder());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Error: ") && result.err.ends_with("\n")) << result.err;
}

TEST(CliRunFailure, AddsAStackBacktraceOnlyWhenAskedFor) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false}, {"0", false}, {"", false}, {"1", true}, {"full", true}};
  for (const auto& [value, traced] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    RunOptions options = without_data_folder();
    options.env.push_back({"WDMR_BACKTRACE", value});
    auto result = run_cli({"getblockcount"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find("\n\nStack backtrace:\n   0: ") != std::string::npos, traced) << result.err;
    // Frames are a module's file name and an offset in it, on both platforms; the first may be in a
    // sanitizer's runtime.
    EXPECT_EQ(result.err.find(": wdmr-cli") != std::string::npos, traced) << result.err;
    EXPECT_EQ(result.err.find("+0x") != std::string::npos, traced) << result.err;
    EXPECT_FALSE(result.err.ends_with(" \n") || result.err.ends_with("\n\n")) << result.err;
  }
}

TEST(CliStreams, AFailedStdoutWriteIsAnInternalFault) {
  // An open stdout that refuses writes is not a missing one.
  for (Output out : {Output::closed_pipe, Output::read_only}) {
    SCOPED_TRACE(static_cast<int>(out));
    RunOptions options;
    options.out = out;
    auto result = run_cli({"--help"}, options);
    EXPECT_EQ(result.status, 101);
    const std::string prefix = "failed printing to stdout: ";
    ASSERT_TRUE(result.err.starts_with(prefix) && result.err.ends_with("\n")) << result.err;
    EXPECT_TRUE(
        test_support::is_os_error_text(result.err.substr(prefix.size(), result.err.size() - prefix.size() - 1)))
        << result.err;
  }
}

TEST(CliStreams, NoStderrHandleKeepsTheStatus) {
  RunOptions options = without_data_folder();
  options.err = Output::none;
  auto failed = run_cli({"getblockcount"}, options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  auto rejected = run_cli({"getfoo", "--bogus"}, options);
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.out, "");
}

TEST(CliStreams, NoStdoutHandleDropsTheOutput) {
  RunOptions options;
  options.out = Output::none;
  auto result = run_cli({"--help"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
