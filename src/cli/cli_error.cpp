/*
 * Builds the error values and decides whether they carry a stack trace. The public ways of making
 * one all end in the private two-argument constructor, so the switch is tested in a single place.
 */
#include "cli/cli_error.h"

#include "platform/platform.h"

namespace cli {

namespace {

bool g_capture_backtrace = false;

}  // namespace

void read_backtrace_switch() {
  auto value = platform::get_env("WDMR_BACKTRACE");
  auto text = value ? platform::to_utf8(*value) : std::nullopt;
  // An unset variable, or one that cannot be converted to UTF-8, leaves the switch off.
  g_capture_backtrace = text && (*text == "1" || *text == "full");
}

CliError::CliError(std::string text, std::vector<std::string> lower)
    : message(std::move(text)), causes(std::move(lower)) {
  if (g_capture_backtrace) trace = platform::capture_backtrace();
}

CliError::CliError(std::string text) : CliError(std::move(text), {}) {}

CliError CliError::over(std::string message, std::string failure_text,
                        std::vector<std::string> failure_causes) {
  // The causes stay nearest first: "near" placed over {"far"} gives {"near", "far"}.
  failure_causes.insert(failure_causes.begin(), std::move(failure_text));
  return CliError(std::move(message), std::move(failure_causes));
}

CliError CliError::from_failure(std::string failure_text, std::vector<std::string> failure_causes) {
  return CliError(std::move(failure_text), std::move(failure_causes));
}

}  // namespace cli
