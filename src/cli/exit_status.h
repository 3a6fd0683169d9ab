#pragma once
// The statuses wdmr-cli and the dev node end with, and the last write before either ends.

namespace cli {

enum class ExitStatus {
  success = 0,          ///< also after help
  failure = 1,          ///< the run failed; the report is on standard error
  usage = 2,            ///< the command line was rejected
  stdout_failed = 101,  ///< a write to standard output failed
};

/// Writes out standard output. A failure there is reported on standard error and overrides `status`.
ExitStatus finish(ExitStatus status);

}  // namespace cli
