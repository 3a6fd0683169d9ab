#include "args/completion.h"

#include <string_view>
#include <vector>

namespace args {
namespace {

bool takes_value(const ArgDef& arg) { return arg.kind == ArgKind::option; }

// Every name of an option as typed: "--long", then "-s" when there is a short name.
std::vector<std::string> typed_names(const ArgDef& arg) {
  std::vector<std::string> names{"--" + arg.long_name};
  if (arg.short_name) names.push_back(std::string{'-', arg.short_name});
  return names;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

// Single-quoted for POSIX shells and zsh: a quote ends the quoting, is escaped, and starts it again.
std::string sh_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Single-quoted for fish, where backslash and quote are escaped inside the quotes.
std::string fish_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Shell function names allow letters, digits and underscores only.
std::string function_name(std::string_view command_name) {
  std::string out = "_";
  for (char c : command_name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out += plain ? c : '_';
  }
  return out;
}

std::string header(std::string_view shell, const Command& command) {
  return "# " + std::string(shell) + " completion for " + command.name + ", generated from its argument table.\n";
}

std::string bash_value_case(const ArgDef& arg) {
  std::string out = "        " + joined(typed_names(arg), "|") + ")\n";
  if (!arg.possible_values.empty()) {
    out += "            mapfile -t COMPREPLY < <(compgen -W " + sh_quoted(joined(arg.possible_values, " ")) +
           " -- \"$cur\")\n";
  } else if (arg.value_hint == ValueHint::directory) {
    out += "            compopt -o filenames 2>/dev/null\n";
    out += "            mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n";
  }
  return out + "            return 0 ;;\n";
}

// One case of the loop over the words before the cursor: a name of the option drops all its names from
// the offers, as it may be given once.
std::string bash_used_case(const ArgDef& arg) {
  const std::vector<std::string> names = typed_names(arg);
  return "            " + joined(names, "|") + ") options=${options/ " + joined(names, " ") + " / } ;;\n";
}

std::string bash_script(const Command& command) {
  std::vector<std::string> options;
  std::string value_cases;
  std::string used_cases;
  for (const ArgDef& arg : command.args) {
    if (!is_option(arg)) continue;
    for (std::string& name : typed_names(arg)) options.push_back(std::move(name));
    if (takes_value(arg)) value_cases += bash_value_case(arg);
    used_cases += bash_used_case(arg);
  }
  const std::string function = function_name(command.name);
  std::string out = header("bash", command);
  out += function + "() {\n";
  out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} split= word\n";
  out += "    local options=" + sh_quoted(" " + joined(options, " ") + " ") + "\n";
  out += "    COMPREPLY=()\n";
  out += "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n";
  out += "        case $word in\n";
  out += "            --) return 0 ;;\n";
  out += used_cases;
  out += "        esac\n";
  out += "    done\n";
  out += "    # bash splits --option=value into three words at the '='.\n";
  out += "    if [[ $cur == = ]]; then\n";
  out += "        cur= split=1\n";
  out += "    elif [[ $prev == = ]]; then\n";
  out += "        prev=${COMP_WORDS[COMP_CWORD-2]} split=1\n";
  out += "    fi\n";
  out += "    case $prev in\n" + value_cases + "    esac\n";
  out += "    # Elsewhere a word is the method or a parameter, unless it starts as an option.\n";
  out += "    [[ -z $split && $cur == -* ]] || return 0\n";
  out += "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n";
  out += "}\n";
  out += "complete -F " + function + " " + command.name + "\n";
  return out;
}

// zsh reads backslash escapes in the parts of an _arguments entry; these characters end a part.
std::string zsh_escaped(std::string_view text, std::string_view specials) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || specials.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string zsh_action(const ArgDef& arg) {
  if (!arg.possible_values.empty()) return "(" + joined(arg.possible_values, " ") + ")";
  if (arg.value_hint == ValueHint::directory) return "_files -/";
  return " ";  // a message and no matches
}

std::string zsh_option_entry(const ArgDef& arg) {
  std::vector<std::string> names = typed_names(arg);
  std::string description = arg.help.empty() ? "" : "[" + zsh_escaped(arg.help, "[]:") + "]";
  std::string value = takes_value(arg) ? ":" + zsh_escaped(arg.value_name, ":") + ":" + zsh_action(arg) : "";
  if (names.size() == 1) return sh_quoted(names[0] + (takes_value(arg) ? "=" : "") + description + value);
  // Either name of a switch excludes the other.
  std::string exclusion = "(" + joined(names, " ") + ")";
  std::string braces = "{" + joined(names, ",") + "}";
  return sh_quoted(exclusion) + braces + sh_quoted(description + value);
}

std::string zsh_script(const Command& command) {
  std::vector<std::string> entries;
  for (const ArgDef& arg : command.args) {
    if (is_option(arg)) entries.push_back(zsh_option_entry(arg));
  }
  for (const ArgDef& arg : command.args) {
    const std::string message = zsh_escaped(arg.value_name, ":");
    if (arg.kind == ArgKind::positional) entries.push_back(sh_quoted(":" + message + ": "));
    if (arg.kind == ArgKind::positional_list) entries.push_back(sh_quoted("*:" + message + ": "));
  }
  // -S: "--" ends the options.
  return "#compdef " + command.name + "\n" + header("zsh", command) + "_arguments -S \\\n  " +
         joined(entries, " \\\n  ") + "\n";
}

std::string fish_script(const Command& command) {
  const std::string prefix = "complete -c " + command.name;
  const std::string unused = function_name(command.name) + "_unused";
  std::string out = header("fish", command);
  // fish applies an entry's condition to its values too: an option just before the cursor waits for its
  // value there, and is not given twice yet.
  out += "function " + unused + " --argument-names names takes_value\n";
  out += "    set -l words (commandline -opc)\n";
  out += "    contains -- -- $words; and return 1\n";
  out += "    test -n \"$takes_value\"; and string match -qr -- \"^($names)\\$\" $words[-1]; and set -e words[-1]\n";
  out += "    not string match -qr -- \"^($names)(=.*)?\\$\" $words\n";
  out += "end\n";
  out += prefix + " -f\n";
  for (const ArgDef& arg : command.args) {
    if (!is_option(arg)) continue;
    const std::string condition =
        unused + " " + fish_quoted(joined(typed_names(arg), "|")) + (takes_value(arg) ? " value" : "");
    out += prefix + " -n " + fish_quoted(condition);
    if (arg.short_name) out += " -s " + std::string(1, arg.short_name);
    out += " -l " + arg.long_name;
    if (takes_value(arg)) {
      out += " -x";
      if (!arg.possible_values.empty()) out += " -a " + fish_quoted(joined(arg.possible_values, " "));
      // fish puts "--option=" back in front of each offer itself.
      if (arg.value_hint == ValueHint::directory) {
        out += " -a " +
               fish_quoted("(__fish_complete_directories (string replace -r -- '^--[^=]*=' '' (commandline -ct)))");
      }
    }
    // fish shows a description beside each option; a value name says at least what follows.
    const std::string& description = arg.help.empty() ? arg.value_name : arg.help;
    if (!description.empty()) out += " -d " + fish_quoted(description);
    out += "\n";
  }
  return out;
}

}  // namespace

std::string completion_script(const Command& command, Shell shell) {
  switch (shell) {
    case Shell::bash:
      return bash_script(command);
    case Shell::zsh:
      return zsh_script(command);
    case Shell::fish:
      return fish_script(command);
  }
  return {};
}

}  // namespace args
