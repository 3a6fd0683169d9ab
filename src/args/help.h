#pragma once
// What the user is shown of a command table: the names of its arguments, the usage line, the help screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/command.h"
#include "platform/platform.h"

namespace args {

/// How an argument is named to the user: "--name <VALUE>", "--flag", "<ONE>", "[OPTIONAL]", "[MANY]...".
std::string usage_name(const ArgDef& arg);

/// The synopsis after "Usage: ": the program, "[OPTIONS]" when there are options, then the positionals.
std::string full_synopsis(const Command& command, std::string_view program);
/// The shorter synopsis: the options marked in `recognised` (one mark per argument of the table),
/// in table order, in place of "[OPTIONS]".
std::string synopsis_with(const Command& command, std::string_view program, const std::vector<bool>& recognised);

/// The help screen, ending with a line break. Help texts are never wrapped.
std::string help_screen(const Command& command, std::string_view program);

/// The name the program was invoked by: the last path component of the first word, unchanged (a Windows
/// drive such as "C:" is none); the command's own name when there is no first word, or it is not Unicode,
/// or it names no file.
std::string program_name(const Command& command, std::optional<platform::NativeStringView> first_word,
                         platform::PathStyle style = platform::kPathStyle);

}  // namespace args
