#pragma once
// The program's command line: one method, its parameter words, three options, the snippet switch and help.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "args/command.h"
#include "args/parser.h"
#include "platform/platform.h"

namespace cli {

/// One parsed invocation, read against command_table().
struct CliCommand {
  std::string network = "regtest";
  std::optional<platform::NativeString> datadir;
  std::optional<std::uint16_t> rpc_port;
  bool snippet = false;
  std::string method;
  std::vector<std::string> params;
};

/// The ids of command_table()'s rows.
enum class CliArg { network, datadir, rpc_port, snippet, method, params, help };

/// The program's argument table, which the parser, the help screen and the shell completions follow.
const args::Command& command_table();

/// Reads the process's words (the first names the program). Writes nothing: help or a rejection is the
/// parser's exit, for print_parse_exit.
std::expected<CliCommand, args::ParseExit> parse_command_line(const std::vector<platform::NativeString>& words);

}  // namespace cli
