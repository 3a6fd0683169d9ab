#pragma once
// How a command line that gives no run ends, the same for every program of the project.

#include "args/parser.h"
#include "cli/exit_status.h"

namespace cli {

/// Writes the help screen to standard output or the rejection to standard error; the status to end with,
/// success or usage.
ExitStatus print_parse_exit(const args::ParseExit& exit);

}  // namespace cli
