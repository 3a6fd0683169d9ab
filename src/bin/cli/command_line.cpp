/*
 * Builds the argument table once and turns the words matched against it into a CliCommand. The
 * parser does the checking: it applies each row's check and returns help or a rejection as a
 * ParseExit, which passes through unchanged. The field-by-field copy therefore runs only on
 * accepted values and has no failures of its own.
 */
#include "bin/cli/command_line.h"

#include "args/command.h"
#include "args/parser.h"
#include "args/value_checks.h"

namespace cli {

using args::ArgKind;

// The argument record: one row per CliCommand field, in field order, then the help switch.
const args::Command& command_table() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const args::Command table{
      .name = "wdmr-cli",
      .about = "Wendmoor node RPC client",
      .args = {
          {.id = CliArg::network, .kind = ArgKind::option, .long_name = "network", .value_name = "NETWORK",
           .default_value = "regtest", .check = args::text()},
          {.id = CliArg::datadir, .kind = ArgKind::option, .long_name = "datadir", .value_name = "DATADIR",
           .help = "Data directory of the node to talk to. Defaults to the node's own default: this account's "
                   "application data folder (see wdmr-node --help)",
           .check = args::non_empty_native(), .value_hint = args::ValueHint::directory},
          {.id = CliArg::rpc_port, .kind = ArgKind::option, .long_name = "rpc-port", .value_name = "RPC_PORT",
           .check = args::integer_in(0, 65535)},
          {.id = CliArg::snippet, .kind = ArgKind::flag, .long_name = "snippet",
           .help = "With getreleasecheckpoint: print only its params snippet, as plain text ready to paste"},
          {.id = CliArg::method, .kind = ArgKind::positional, .value_name = "METHOD", .required = true,
           .check = args::text()},
          {.id = CliArg::params, .kind = ArgKind::positional_list, .value_name = "PARAMS",
           .help = "Numbers, true/false and JSON are passed as such; anything else as text", .check = args::text()},
          {.id = CliArg::help, .kind = ArgKind::help, .long_name = "help", .short_name = 'h', .help = "Print help"},
      }};
  return table;
}

std::expected<CliCommand, args::ParseExit> parse_command_line(const std::vector<platform::NativeString>& words) {
  auto matches = args::parse(command_table(), words);
  if (!matches) return std::unexpected(std::move(matches.error()));

  CliCommand command;
  command.network = matches->value<std::string>(CliArg::network).value_or(command.network);
  // Left empty when the option is absent; run reads that as the node's own default directory.
  if (auto datadir = matches->value<args::NativeText>(CliArg::datadir)) command.datadir = std::move(datadir->text);
  // The row's check limits the value to 0 through 65535, so the cast loses nothing. Widening that
  // range would make it wrap.
  if (auto port = matches->value<std::int64_t>(CliArg::rpc_port)) command.rpc_port = static_cast<std::uint16_t>(*port);
  command.snippet = matches->given(CliArg::snippet);
  // The row is required, so a successful parse has a method, though it may be an empty word.
  command.method = matches->value<std::string>(CliArg::method).value_or("");
  command.params = matches->values<std::string>(CliArg::params);
  return command;
}

}  // namespace cli
