#include "bin/cli/run.h"

std::expected<void, CliError> run(const CliCommand& command) {
  return std::unexpected(
      CliError("`" + command.method + "` cannot be called yet: this build does not talk to the node"));
}
