/*
 * Turns a command table into display text, returning strings and printing nothing. usage_name
 * gives an argument its one spelling, which the synopses, the help rows and the parser's messages
 * reuse. help_screen sorts the arguments into rows, and section lays out each group in two passes,
 * first measuring the names and then padding them. program_name stands apart: it works out the
 * name that the parser hands to the others as the program.
 */
#include "args/help.h"

#include <algorithm>

#include "platform/utf8.h"

namespace args {
namespace {

// Columns taken by UTF-8 text: one per code point.
std::size_t width(std::string_view text) {
  // decode_next has to report a length of at least one for non-empty text, or this loop would not
  // end.
  std::size_t columns = 0;
  for (; !text.empty(); ++columns) text.remove_prefix(platform::decode_next(text).length);
  return columns;
}

std::string positionals(const Command& command) {
  std::string out;
  for (const ArgDef& arg : command.args) {
    if (!is_option(arg)) out += " " + usage_name(arg);
  }
  return out;
}

// The text in the help column: the help, then the default.
std::string help_column(const ArgDef& arg) {
  std::string out = arg.help;
  if (arg.default_value) {
    // An argument without help still shows its default, then with no leading space.
    if (!out.empty()) out += ' ';
    out += "[default: " + *arg.default_value + "]";
  }
  return out;
}

// Lines of one section: each name, then its help text starting in the section's common column.
std::string section(std::string_view title, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t name_width = 0;
  // The widest name sets the column, so the subtraction below cannot go under zero. With
  // "<SOURCE>" (8) and "[DEST]" (6), the second gets 8 - 6 + 2 = 4 spaces before its help.
  for (const auto& row : rows) name_width = std::max(name_width, width(row.first));
  std::string out = std::string(title) + "\n";
  for (const auto& [name, help] : rows) {
    out += "  " + name;
    // A row without help gets no padding, so it ends with its name and not with blanks.
    if (!help.empty()) out += std::string(name_width - width(name) + 2, ' ') + help;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string usage_name(const ArgDef& arg) {
  switch (arg.kind) {
    case ArgKind::option:
      return "--" + arg.long_name + " <" + arg.value_name + ">";
    case ArgKind::flag:
    case ArgKind::help:
      return "--" + arg.long_name;
    case ArgKind::positional:
      return arg.required ? "<" + arg.value_name + ">" : "[" + arg.value_name + "]";
    case ArgKind::positional_list:
      return (arg.required ? "<" + arg.value_name + ">" : "[" + arg.value_name + "]") + "...";
  }
  return {};
}

std::string full_synopsis(const Command& command, std::string_view program) {
  std::string out(program);
  if (std::ranges::any_of(command.args, is_option)) out += " [OPTIONS]";
  return out + positionals(command);
}

std::string synopsis_with(const Command& command, std::string_view program, const std::vector<bool>& recognised) {
  std::string out(program);
  for (std::size_t i = 0; i < command.args.size(); ++i) {
    // A mark on a positional changes nothing, since positionals() adds them all below. The index
    // is not checked, so recognised must be at least as long as the table.
    if (recognised[i] && is_option(command.args[i])) out += " " + usage_name(command.args[i]);
  }
  return out + positionals(command);
}

std::string help_screen(const Command& command, std::string_view program) {
  std::vector<std::pair<std::string, std::string>> arguments;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::pair<std::string, std::string>> help_options;  // shown after the other options
  for (const ArgDef& arg : command.args) {
    if (!is_option(arg)) {
      arguments.emplace_back(usage_name(arg), help_column(arg));
      continue;
    }
    // Without a short name the row starts with four spaces, the width of "-v, ", so that the long
    // names line up.
    std::string name = arg.short_name ? std::string{'-', arg.short_name} + ", " : std::string(4, ' ');
    (arg.kind == ArgKind::help ? help_options : options).emplace_back(name + usage_name(arg), help_column(arg));
  }
  options.insert(options.end(), help_options.begin(), help_options.end());

  std::string out;
  if (!command.about.empty()) out += command.about + "\n\n";
  out += "Usage: " + full_synopsis(command, program) + "\n";
  if (!arguments.empty()) out += "\n" + section("Arguments:", arguments);
  if (!options.empty()) out += "\n" + section("Options:", options);
  return out;
}

std::string program_name(const Command& command, std::optional<platform::NativeStringView> first_word,
                         platform::PathStyle style) {
  if (!first_word) return command.name;
  auto word = platform::to_utf8(*first_word);
  if (!word) return command.name;
  const std::string_view separators = style == platform::PathStyle::windows ? "\\/" : "/";
  std::string_view path = *word;
  // A drive ("C:", as in the drive-relative "C:prog.exe") is no part of any component.
  if (style == platform::PathStyle::windows && path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.remove_prefix(2);
  while (!path.empty() && separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
  // Trailing separators are gone by now, so "/usr/bin/" yields "bin", while "/" has become empty
  // and falls through to the command's name.
  const std::size_t cut = path.find_last_of(separators);
  if (cut != std::string_view::npos) path.remove_prefix(cut + 1);
  if (path.empty() || path == "." || path == "..") return command.name;
  return std::string(path);
}

}  // namespace args
