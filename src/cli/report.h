#pragma once
// The report of a CliError on standard error.

#include <string>

#include "cli/cli_error.h"
#include "platform/platform.h"

namespace cli {

/// The whole report: "Error: " and the message, the "Caused by:" block, the stack backtrace, a line break.
std::string report_text(const CliError& error);
/// Writes report_text to standard error; a failure to write is ignored.
void report_error(const CliError& error);
/// The internal-fault message for a failed write to standard output, written to standard error.
void report_stdout_failure(const platform::OsError& error);

}  // namespace cli
