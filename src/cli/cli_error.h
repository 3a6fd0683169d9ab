#pragma once
// The program's one error value: what went wrong, why (nearest cause first), and where, when asked for.

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct CliError {
  std::string message;
  std::vector<std::string> causes;
  std::optional<std::string> trace;  ///< captured only when read_backtrace_switch found it on

  /// From a message alone.
  explicit CliError(std::string message);
  /// A message placed over a lower failure: the failure's text becomes the first cause,
  /// its own causes follow.
  static CliError over(std::string message, std::string failure_text,
                       std::vector<std::string> failure_causes = {});
  /// A lower failure alone: its text becomes the message, its causes the causes.
  static CliError from_failure(std::string failure_text, std::vector<std::string> failure_causes = {});

 private:
  CliError(std::string message, std::vector<std::string> causes);
};

/// Reads the environment's switch once, at start: errors made afterwards capture a stack trace when
/// WDMR_BACKTRACE is "1" or "full".
void read_backtrace_switch();

}  // namespace cli
