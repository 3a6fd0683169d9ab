#pragma once
// Shell completion scripts made from a command table, so that completion follows the table as it changes.

#include <string>

#include "args/command.h"

namespace args {

enum class Shell { bash, zsh, fish };

/// The script that completes the command, named by command.name, in the shell: its options where the
/// word starts with "-", each until it is given (every option may be given once), each value from its
/// possible values or value hint; nothing for positionals and nothing after "--".
/// Option names and possible values are taken to be plain words; help texts may hold any character.
std::string completion_script(const Command& command, Shell shell);

}  // namespace args
