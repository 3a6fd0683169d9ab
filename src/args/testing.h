#pragma once
// Command tables for the tests, unlike the program's own so that the parser is seen to be generic.

#include "args/command.h"
#include "args/value_checks.h"

namespace args::testing {

/// The ids of copier()'s rows.
enum class CopierArg { mode, level, verbose, help, quiet, source, dest };

// A table unlike the program's: other widths, shorts on switches, two single positionals, no list.
inline args::Command copier() {
  return {.name = "copier",
          .about = "Copies things",
          .args = {
              {.id = CopierArg::mode, .kind = args::ArgKind::option, .long_name = "mode", .value_name = "MODE",
               .default_value = "fast", .help = "How to copy", .check = args::text()},
              {.id = CopierArg::level, .kind = args::ArgKind::option, .long_name = "level", .value_name = "LEVEL",
               .check = args::integer_in(1, 9)},
              {.id = CopierArg::verbose, .kind = args::ArgKind::flag, .long_name = "verbose", .short_name = 'v',
               .help = "Say more"},
              {.id = CopierArg::help, .kind = args::ArgKind::help, .long_name = "help", .short_name = 'h',
               .help = "Print help"},
              {.id = CopierArg::quiet, .kind = args::ArgKind::flag, .long_name = "quiet", .short_name = 'q'},
              {.id = CopierArg::source, .kind = args::ArgKind::positional, .value_name = "SOURCE", .required = true,
               .help = "What to copy", .check = args::text()},
              {.id = CopierArg::dest, .kind = args::ArgKind::positional, .value_name = "DEST", .help = "Where to",
               .check = args::text()},
          }};
}

/// Words of a command line, given as UTF-8.
inline std::vector<platform::NativeString> words(std::initializer_list<std::string_view> utf8) {
  std::vector<platform::NativeString> out;
  for (std::string_view word : utf8) out.push_back(platform::from_utf8(word));
  return out;
}

/// A word that is not valid Unicode: `before`, one unit that cannot be decoded, `after`.
inline platform::NativeString not_unicode(std::string_view before, std::string_view after = {}) {
  constexpr auto kBroken = sizeof(platform::NativeChar) == 1 ? platform::NativeChar(0xFF)   // no UTF-8 byte
                                                             : platform::NativeChar(0xD800);  // lone surrogate
  return platform::from_utf8(before) + kBroken + platform::from_utf8(after);
}

}  // namespace args::testing
