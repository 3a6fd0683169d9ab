// Prints wdmr-cli's completion script for one shell, made from the program's argument table.

#include <string_view>

#include "args/completion.h"
#include "bin/cli/command_line.h"
#include "node/network.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const std::string_view shell = argc == 2 ? argv[1] : "";
  args::Shell chosen;
  if (shell == "bash") {
    chosen = args::Shell::bash;
  } else if (shell == "zsh") {
    chosen = args::Shell::zsh;
  } else if (shell == "fish") {
    chosen = args::Shell::fish;
  } else {
    (void)platform::write_std_stream(platform::StdStream::err, "usage: wdmr-completions bash|zsh|fish\n");
    return 2;
  }
  // The table checks a network by name only later, so its names join the table here.
  args::Command command = cli::command_table();
  const auto networks = node::network_names();
  for (args::ArgDef& arg : command.args) {
    if (arg.id == cli::CliArg::network) arg.possible_values.assign(networks.begin(), networks.end());
  }
  return platform::write_std_stream(platform::StdStream::out, args::completion_script(command, chosen)) ? 0 : 1;
}
