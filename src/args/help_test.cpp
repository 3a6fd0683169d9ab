/*
 * Compares text built from command tables, character by character, with expectations written out
 * in full: help screens, argument names, usage synopses and program names. Most tests share the
 * copier table and address its rows by index, so a row added or moved there shifts what they look
 * at. A second table holding nothing but a help switch shows what is dropped when there is nothing
 * to print.
 */
#include "args/help.h"

#include <gtest/gtest.h>

#include "args/testing.h"

namespace {

using args::ArgKind;
using args::testing::copier;

enum class Arg { help, x };

// The widest name sets the column, plus two spaces: "--level <LEVEL>" has 15 characters, so
// "--mode <MODE>" with 13 is followed by four. A row without help text ends at its name, with no
// padding.
TEST(HelpScreen, ColumnsFollowTheWidestNameOfEachSection) {
  EXPECT_EQ(args::help_screen(copier(), "copier.exe"),
            "Copies things\n"
            "\n"
            "Usage: copier.exe [OPTIONS] <SOURCE> [DEST]\n"
            "\n"
            "Arguments:\n"
            "  <SOURCE>  What to copy\n"
            "  [DEST]    Where to\n"
            "\n"
            "Options:\n"
            "      --mode <MODE>    How to copy [default: fast]\n"
            "      --level <LEVEL>\n"
            "  -v, --verbose        Say more\n"
            "  -q, --quiet\n"
            "  -h, --help           Print help\n");
}

// An empty about text takes its blank line with it, and a help switch alone is enough for
// "[OPTIONS]" to appear.
TEST(HelpScreen, LeavesOutEmptySections) {
  const args::Command bare{.name = "bare",
                           .about = "",
                           .args = {{.id = Arg::help, .kind = ArgKind::help, .long_name = "help", .help = "Help"}}};
  EXPECT_EQ(args::help_screen(bare, "bare"),
            "Usage: bare [OPTIONS]\n"
            "\n"
            "Options:\n"
            "      --help  Help\n");
}

TEST(UsageName, NamesEachKind) {
  const args::ArgDef list_required{.id = Arg::x, .kind = ArgKind::positional_list, .value_name = "X", .required = true};
  const args::ArgDef list_optional{.id = Arg::x, .kind = ArgKind::positional_list, .value_name = "X"};
  EXPECT_EQ(args::usage_name(list_required), "<X>...");
  EXPECT_EQ(args::usage_name(list_optional), "[X]...");
  // Rows 0, 2, 5 and 6 are mode, verbose, source and dest.
  const args::Command table = copier();
  EXPECT_EQ(args::usage_name(table.args[0]), "--mode <MODE>");
  EXPECT_EQ(args::usage_name(table.args[2]), "--verbose");
  EXPECT_EQ(args::usage_name(table.args[5]), "<SOURCE>");
  EXPECT_EQ(args::usage_name(table.args[6]), "[DEST]");
}

TEST(Synopsis, ShortFormListsRecognisedOptionsInTableOrder) {
  const args::Command table = copier();
  std::vector<bool> recognised(table.args.size(), false);
  EXPECT_EQ(args::synopsis_with(table, "copier", recognised), "copier <SOURCE> [DEST]");
  // Rows 4 and 0 are quiet and mode. The positionals are printed although their marks stay false.
  recognised[4] = recognised[0] = true;
  EXPECT_EQ(args::synopsis_with(table, "copier", recognised), "copier --mode <MODE> --quiet <SOURCE> [DEST]");
  EXPECT_EQ(args::full_synopsis(table, "copier"), "copier [OPTIONS] <SOURCE> [DEST]");
}

TEST(ProgramName, LastPathComponentOfTheFirstWord) {
  using platform::PathStyle;
  struct Case {
    std::optional<std::string> word;
    PathStyle style;
    const char* expected;
  };
  // Trailing separators are skipped, ".." names no file, and a backslash or drive prefix is
  // ordinary text under the posix style.
  const Case cases[] = {
      {std::nullopt, PathStyle::posix, "copier"},
      {"", PathStyle::posix, "copier"},
      {"copier", PathStyle::posix, "copier"},
      {"/usr/bin/wdmr-cli", PathStyle::posix, "wdmr-cli"},
      {"./tools/run.sh", PathStyle::posix, "run.sh"},
      {"/usr/bin/", PathStyle::posix, "bin"},
      {"dir\\prog.exe", PathStyle::posix, "dir\\prog.exe"},
      {"C:\\Program Files\\Wendmoor\\wdmr-cli.exe", PathStyle::windows, "wdmr-cli.exe"},
      {"C:/tools\\wdmr-cli.EXE", PathStyle::windows, "wdmr-cli.EXE"},
      {"..\\x\\..", PathStyle::windows, "copier"},
      {"C:wdmr-cli.exe", PathStyle::windows, "wdmr-cli.exe"},
      {"z:..\\wdmr-cli", PathStyle::windows, "wdmr-cli"},
      {"C:", PathStyle::windows, "copier"},
      {"C:\\", PathStyle::windows, "copier"},
      {"C:wdmr-cli", PathStyle::posix, "C:wdmr-cli"},
      {"/", PathStyle::posix, "copier"},
  };
  for (const Case& c : cases) {
    // Holds the converted word outside the call, because program_name is given only a view into
    // it.
    std::optional<platform::NativeString> native;
    if (c.word) native = platform::from_utf8(*c.word);
    EXPECT_EQ(args::program_name(copier(), native ? std::optional<platform::NativeStringView>(*native) : std::nullopt,
                                 c.style),
              c.expected)
        << c.word.value_or("(none)");
  }
}

}  // namespace
