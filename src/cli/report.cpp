/*
 * Lays out an error as text and sends it to standard error, past the buffer that holds standard
 * output. The layout is built as a plain string in report_text, which lets it be checked without
 * capturing a stream.
 */
#include "cli/report.h"

#include <cstdio>
#include <string_view>

#include "cli/console.h"

namespace cli {

namespace {

/// Appends `text` with every line after its first preceded by `indent`.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count down to what is left.
    out.append(text.substr(start, end - start));
    if (end == std::string_view::npos) return;
    out += '\n';
    out += indent;
    start = end + 1;
  }
}

}  // namespace

std::string report_text(const CliError& error) {
  std::string out = "Error: " + error.message;
  if (!error.causes.empty()) {
    out += "\n\nCaused by:";
    bool numbered = error.causes.size() > 1;
    // Seven blanks match the width of the number prefix, five for the index and two for ": ", so
    // continuation lines align.
    std::string_view indent = numbered ? "       " : "    ";
    for (std::size_t i = 0; i < error.causes.size(); ++i) {
      out += '\n';
      if (numbered) {
        char number[32];
        std::snprintf(number, sizeof number, "%5zu: ", i);
        out += number;
      } else {
        out += indent;
      }
      append_indented(out, error.causes[i], indent);
    }
  }
  if (error.trace) {
    std::string_view trace = *error.trace;
    std::size_t end = trace.find_last_not_of(" \t\r\n\v\f");
    out += "\n\nStack backtrace:\n";
    // A trace of nothing but blanks gives npos and appends nothing.
    out.append(trace.substr(0, end == std::string_view::npos ? 0 : end + 1));
  }
  out += '\n';
  return out;
}

void report_error(const CliError& error) { write_stderr(report_text(error)); }

void report_out_of_memory(std::string_view program_prefix) {
  // Without this, a later flush would still print the partial output.
  drop_stdout();
  write_stderr(program_prefix);
  write_stderr("out of memory\n");
}

void report_stdout_failure(const platform::OsError& error) {
  write_stderr("failed printing to stdout: " + error.describe() + "\n");
}

}  // namespace cli
