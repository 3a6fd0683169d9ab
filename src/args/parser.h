#pragma once
// Reads a command line by a command table: the words left to right, each value checked as it is taken.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "args/command.h"
#include "platform/platform.h"

namespace args {

/// The arguments a command line gave, with the defaults of the options it left out.
class Matches {
 public:
  /// Whether the argument appeared on the command line (a default does not count).
  bool given(ArgId id) const;
  /// The argument's first value, given or default; nullopt when it has none of type T.
  template <class T>
  std::optional<T> value(ArgId id) const {
    for (const Value& v : values_of(id)) {
      if (const T* typed = std::get_if<T>(&v)) return *typed;
    }
    return std::nullopt;
  }
  /// Every value of the argument, in command-line order.
  template <class T>
  std::vector<T> values(ArgId id) const {
    std::vector<T> out;
    for (const Value& v : values_of(id)) {
      if (const T* typed = std::get_if<T>(&v)) out.push_back(*typed);
    }
    return out;
  }

 private:
  friend class Reader;
  struct Entry {
    ArgId id;
    bool given = false;
    std::vector<Value> values;
  };
  const std::vector<Value>& values_of(ArgId id) const;
  std::vector<Entry> entries_;
};

/// Why the reading ended without matches, with the complete text to show.
struct ParseExit {
  enum class Kind {
    help,      ///< the help screen, for standard output
    rejected,  ///< an error message with its tip and usage, for standard error
  };
  Kind kind;
  std::string text;
};

/// Reads `words`, the first of which names the program. The first error met, left to right, is the
/// one reported; a help switch ends the reading at once.
std::expected<Matches, ParseExit> parse(const Command& command, const std::vector<platform::NativeString>& words);

}  // namespace args
