#include "support/e2e.h"

namespace test_support {

std::filesystem::path cli_path() { return own_folder() / WDMR_CLI_NAME; }

RunResult run_cli(const std::vector<std::string>& args, const RunOptions& options) {
  return run_program(cli_path(), args, options);
}

}  // namespace test_support
