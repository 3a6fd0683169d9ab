/*
 * Sends whole command lines through the parser with the copier table and checks either the values
 * and given marks or the complete text shown to the user. Refused lines go through one helper that
 * returns their message, and the shared endings for usage and help hint are appended to each
 * expectation. A change of wording or blank lines in the parser therefore fails many cases here at
 * once. The last test alters the table itself instead of the command line.
 */
#include "args/parser.h"

#include <gtest/gtest.h>

#include "args/help.h"
#include "args/testing.h"

namespace {

using args::testing::copier;
using args::testing::CopierArg;
using args::testing::not_unicode;
using args::testing::words;

// Both endings start with the line break that forms the blank line before them. They are plain
// character arrays, so an expectation that joins them needs a std::string on one side of the first
// plus.
const char kMore[] = "\nFor more information, try '--help'.\n";
const char kUsage[] = "\nUsage: copier [OPTIONS] <SOURCE> [DEST]\n";

// An accepted line comes back as "(accepted)", which differs from every expected message and so
// shows up as an ordinary mismatch. A help exit is caught by the check on the kind.
std::string rejection(const std::vector<platform::NativeString>& line) {
  auto result = args::parse(copier(), line);
  if (result) return "(accepted)";
  EXPECT_EQ(result.error().kind, args::ParseExit::Kind::rejected);
  return result.error().text;
}

TEST(Parse, ReadsValuesFlagsAndPositionals) {
  // Covers a group of two flags, an attached value at the upper limit of 1 to 9, and an option
  // standing between two positionals.
  auto result = args::parse(copier(), words({"copier", "-vq", "a", "--level=9", "b"}));
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_TRUE(result->given(CopierArg::verbose));
  EXPECT_TRUE(result->given(CopierArg::quiet));
  // The type has to be the one the check produced; asking for another would give nullopt.
  EXPECT_EQ(result->value<std::int64_t>(CopierArg::level), 9);
  EXPECT_EQ(result->value<std::string>(CopierArg::source), "a");
  EXPECT_EQ(result->value<std::string>(CopierArg::dest), "b");
  // a default is a value, not a given argument
  EXPECT_FALSE(result->given(CopierArg::mode));
  EXPECT_EQ(result->value<std::string>(CopierArg::mode), "fast");
  EXPECT_EQ(result->values<std::string>(CopierArg::source), std::vector<std::string>{"a"});
}

// The level option has no default, so leaving it out gives no value at all, unlike mode.
TEST(Parse, OptionalPositionalAndAbsentOptionHaveNoValue) {
  auto result = args::parse(copier(), words({"copier", "a"}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value<std::string>(CopierArg::dest), std::nullopt);
  EXPECT_EQ(result->value<std::int64_t>(CopierArg::level), std::nullopt);
  EXPECT_FALSE(result->given(CopierArg::verbose));
}

TEST(Parse, HelpInAShortGroupEndsTheReading) {
  // What follows the help switch is bad in the first two lines, and the required source is absent
  // from all three, yet none of this is reported.
  for (const auto& line : {words({"copier", "-vh", "--bogus"}), words({"copier", "-qhx"}),
                           words({"copier", "--level", "3", "--help"})}) {
    auto result = args::parse(copier(), line);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, args::ParseExit::Kind::help);
    EXPECT_EQ(result.error().text, args::help_screen(copier(), "copier"));
  }
}

TEST(Parse, Rejections) {
  // Texts are compared whole, so the cases also fix which blocks appear: the value out of range
  // has the help hint but no usage line, and "--mod" gets the similar name in place of the "--
  // --mod" tip.
  const std::pair<std::vector<platform::NativeString>, std::string> cases[] = {
      // a flag repeated inside one group or across words
      {words({"copier", "-vv", "a"}),
       std::string("error: the argument '--verbose' cannot be used multiple times\n") + kUsage + kMore},
      {words({"copier", "-v", "--verbose", "a"}),
       std::string("error: the argument '--verbose' cannot be used multiple times\n") + kUsage + kMore},
      // the first unknown letter of a group is named
      {words({"copier", "-vxq", "a"}),
       std::string("error: unexpected argument '-x' found\n\n  tip: to pass '-x' as a value, use '-- -x'\n") +
           kUsage + kMore},
      // more positional words than the table has places for
      {words({"copier", "a", "b", "c"}), std::string("error: unexpected argument 'c' found\n") + kUsage + kMore},
      // missing required: the shorter usage names the options already recognised, in table order
      {words({"copier", "-q", "--mode", "x"}),
       std::string("error: the following required arguments were not provided:\n  <SOURCE>\n"
                   "\nUsage: copier --mode <MODE> --quiet <SOURCE> [DEST]\n") +
           kMore},
      {words({"copier", "--level", "10", "a"}),
       std::string("error: invalid value '10' for '--level <LEVEL>': 10 is not in 1..=9\n") + kMore},
      {words({"copier", "--mod", "x"}),
       std::string("error: unexpected argument '--mod' found\n\n  tip: a similar argument exists: '--mode'\n") +
           kUsage + kMore},
      {words({"copier", "--quiet=", "a"}),
       std::string("error: unexpected value '' for '--quiet' found; no more were expected\n") + kUsage + kMore},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(rejection(line), expected);
}

TEST(Parse, WordsThatAreNotUnicode) {
  const std::string invalid =
      std::string("error: invalid UTF-8 was detected in one or more arguments\n") + kUsage + kMore;
  // a bad text value, a bad option name, a bad letter in a group
  EXPECT_EQ(rejection({platform::from_utf8("copier"), not_unicode("a")}), invalid);
  // The broken unit falls between the two parts, inside the name and ahead of the "=".
  EXPECT_EQ(rejection({platform::from_utf8("copier"), not_unicode("--mo", "de=x")}), invalid);
  // Here v is accepted as a flag first, and the broken unit is then read as the second letter.
  EXPECT_EQ(rejection({platform::from_utf8("copier"), not_unicode("-v")}), invalid);
  // the letters before the bad one are still read: a help switch there wins
  auto help = args::parse(copier(), {platform::from_utf8("copier"), not_unicode("-h")});
  ASSERT_FALSE(help);
  EXPECT_EQ(help.error().kind, args::ParseExit::Kind::help);
  // a value after the name that is not Unicode does not hide an unknown name
  EXPECT_EQ(rejection({platform::from_utf8("copier"), not_unicode("--bogus=")}),
            std::string("error: unexpected argument '--bogus' found\n\n"
                        "  tip: to pass '--bogus' as a value, use '-- --bogus'\n") +
                kUsage + kMore);
}

TEST(Parse, ProgramNameNotUnicodeFallsBackToTheCommandName) {
  // The first word cannot be decoded, so the usage line shows the table's own name, which is what
  // kUsage contains.
  EXPECT_EQ(rejection({not_unicode("/bin/copier"), platform::from_utf8("-x")}),
            std::string("error: unexpected argument '-x' found\n\n  tip: to pass '-x' as a value, use '-- -x'\n") +
                kUsage + kMore);
  // A readable first word wins over the table's name, so kUsage does not fit and the usage line is
  // spelled out with cp2.
  EXPECT_EQ(rejection(words({"/opt/bin/cp2", "-x"})),
            "error: unexpected argument '-x' found\n\n  tip: to pass '-x' as a value, use '-- -x'\n\n"
            "Usage: cp2 [OPTIONS] <SOURCE> [DEST]\n" +
                std::string(kMore));
}

TEST(ParseDeathTest, ADefaultThatFailsItsOwnCheckStopsTheProgram) {
  args::Command table = copier();
  // Row 1 is level. The bad default is checked only because the line leaves that option out;
  // giving "--level" would skip it.
  table.args[1].default_value = "10";  // --level takes 1 to 9
  // The call runs in a child process, and the pattern is matched against what that process writes
  // to standard error.
  EXPECT_DEATH((void)args::parse(table, words({"copier", "a"})), "the default '10' of 'level' fails its own check");
}

}  // namespace
