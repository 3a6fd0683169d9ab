/*
 * Checks the exact report text against a table of errors, from a bare message to causes followed
 * by a trace. Each row is built by the helper below, formatted by report_text and compared whole,
 * so blanks and line breaks count too.
 */
#include "cli/report.h"

#include <gtest/gtest.h>

namespace cli {

namespace {

// Builds an error with chosen parts. Causes and trace are assigned after construction, which
// replaces whatever trace the constructor captured and keeps the expected texts independent of the
// backtrace switch.
CliError with(std::string message, std::vector<std::string> causes, std::optional<std::string> trace = {}) {
  CliError error(std::move(message));
  error.causes = std::move(causes);
  error.trace = std::move(trace);
  return error;
}

TEST(ReportText, LaysOutMessageCausesAndTrace) {
  struct Case {
    const char* name;
    CliError error;
    std::string text;
  };
  // The rows cover the points where the layout changes: one cause is unnumbered, two are numbered
  // from 0, and the eleventh has index 10, whose second digit takes up one leading blank.
  const Case cases[] = {
      {"message alone", with("unknown network `foo`", {}), "Error: unknown network `foo`\n"},
      {"message of two lines", with("first\nsecond", {}), "Error: first\nsecond\n"},
      {"one cause",
       with("node sent a malformed reply", {"expected value at line 1 column 1"}),
       "Error: node sent a malformed reply\n\nCaused by:\n    expected value at line 1 column 1\n"},
      {"one cause of three lines, one empty",
       with("m", {"a\n\nc"}),
       "Error: m\n\nCaused by:\n    a\n    \n    c\n"},
      {"two causes",
       with("m", {"near", "far"}),
       "Error: m\n\nCaused by:\n    0: near\n    1: far\n"},
      {"numbered cause of two lines",
       with("m", {"near\nnext", "far"}),
       "Error: m\n\nCaused by:\n    0: near\n       next\n    1: far\n"},
      {"eleven causes",
       with("m", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
       "Error: m\n\nCaused by:\n    0: 0\n    1: 1\n    2: 2\n    3: 3\n    4: 4\n    5: 5\n    6: 6\n"
       "    7: 7\n    8: 8\n    9: 9\n   10: 10\n"},
      {"trace with trailing blanks",
       with("m", {}, "   0: main\n   1: start \n\n"),
       "Error: m\n\nStack backtrace:\n   0: main\n   1: start\n"},
      {"cause then trace",
       with("m", {"c"}, "   0: f\n"),
       "Error: m\n\nCaused by:\n    c\n\nStack backtrace:\n   0: f\n"},
      {"empty message", with("", {}), "Error: \n"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the rows share one assertion.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(report_text(c.error), c.text);
  }
}

}  // namespace

}  // namespace cli
