// wdmr-cli: one JSON-RPC call to the local node per invocation.

#include "bin/cli/run.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/report.h"
#include "platform/platform.h"

namespace {

constexpr int kStatusSuccess = 0;
constexpr int kStatusRunFailed = 1;
constexpr int kStatusStdoutFailed = 101;

/// Writes out standard output; a failure there overrides the status.
int finish(int status) {
  if (auto flushed = flush_stdout(); !flushed) {
    report_stdout_failure(flushed.error());
    return kStatusStdoutFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::init_process();
  auto command = parse_command_line(platform::command_line_words(argc, argv));
  if (!command) {
    const CommandLineExit& exit = command.error();
    if (exit.stream == platform::StdStream::out) {
      write_stdout(exit.text);
    } else {
      write_stderr(exit.text);
    }
    return finish(exit.status);
  }
  if (auto ran = run(*command); !ran) {
    report_error(ran.error());
    return finish(kStatusRunFailed);
  }
  return finish(kStatusSuccess);
}
