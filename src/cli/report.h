#pragma once
// The report of a CliError on standard error.

#include <string>
#include <string_view>

#include "cli/cli_error.h"
#include "platform/platform.h"

namespace cli {

/// The whole report: "Error: " and the message, the "Caused by:" block, the stack backtrace, a line break.
std::string report_text(const CliError& error);
/// Writes report_text to standard error; a failure to write is ignored.
void report_error(const CliError& error);
/// What a run ends with when memory runs out: the queued output dropped, so that standard output stays
/// empty, and `program_prefix` ("Error: " for wdmr-cli) with "out of memory" on standard error. Allocates
/// nothing.
void report_out_of_memory(std::string_view program_prefix);
/// The internal-fault message for a failed write to standard output, written to standard error.
void report_stdout_failure(const platform::OsError& error);

}  // namespace cli
