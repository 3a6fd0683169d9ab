/*
 * Flushes standard output last, so that even an earlier failed write changes the exit status.
 */
#include "cli/exit_status.h"

#include "cli/console.h"
#include "cli/report.h"

namespace cli {

ExitStatus finish(ExitStatus status) {
  if (auto flushed = flush_stdout(); !flushed) {
    report_stdout_failure(flushed.error());
    return ExitStatus::stdout_failed;
  }
  return status;
}

}  // namespace cli
