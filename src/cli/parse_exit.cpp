/*
 * Picks stream and status by the exit's kind; help is only queued, so finish must still run.
 */
#include "cli/parse_exit.h"

#include "cli/console.h"

namespace cli {

ExitStatus print_parse_exit(const args::ParseExit& exit) {
  if (exit.kind == args::ParseExit::Kind::help) {
    write_stdout(exit.text);
    return ExitStatus::success;
  }
  write_stderr(exit.text);
  return ExitStatus::usage;
}

}  // namespace cli
