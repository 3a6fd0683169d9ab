#pragma once
// One call to the node, from the parsed command line to the printed result.

#include <expected>

#include "cli/cli_error.h"
#include "bin/cli/command_line.h"

namespace cli {

/// Locates the node, makes the call and writes its output to standard output; the first failure ends it.
std::expected<void, CliError> run(const CliCommand& command);

}  // namespace cli
