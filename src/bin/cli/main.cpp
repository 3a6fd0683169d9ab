// wdmr-cli: one JSON-RPC call to the local node per invocation.

#include <new>

#include "bin/cli/command_line.h"
#include "bin/cli/run.h"
#include "cli/cli_error.h"
#include "cli/exit_status.h"
#include "cli/parse_exit.h"
#include "cli/report.h"
#include "platform/platform.h"

namespace {

cli::ExitStatus run_program(int argc, char** argv) {
  auto command = cli::parse_command_line(platform::command_line_words(argc, argv));
  if (!command) return cli::print_parse_exit(command.error());
  if (auto ran = cli::run(*command); !ran) {
    cli::report_error(ran.error());
    return cli::ExitStatus::failure;
  }
  return cli::ExitStatus::success;
}

}  // namespace

int main(int argc, char** argv) {
  platform::init_process();
  // The standard library's containers report memory running out only by throwing; by the time it is
  // caught here, the run's memory has been given back. Reading the environment allocates too (on Windows
  // its names are made wide), and so does the report of a failed write to standard output.
  try {
    cli::read_backtrace_switch();
    return static_cast<int>(cli::finish(run_program(argc, argv)));
  } catch (const std::bad_alloc&) {
    cli::report_out_of_memory("Error: ");
  }
  return static_cast<int>(cli::ExitStatus::failure);
}
