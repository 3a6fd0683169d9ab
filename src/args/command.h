#pragma once
// A command described as data: its name, about text and a table of argument definitions. The parser,
// the help screen, the usage line and the error messages are all produced from this one table.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace args {

/// A value kept in the platform's own form (a path, which need not be Unicode).
struct NativeText {
  platform::NativeString text;
  bool operator==(const NativeText&) const = default;
};

/// What a value check made of one word.
using Value = std::variant<std::string, NativeText, std::int64_t>;

/// Why a value check refused a word.
struct ValueError {
  enum class Kind {
    invalid_utf8,  ///< the word is not valid Unicode
    empty,         ///< reported as if no value had been supplied
    invalid,       ///< reported with `reason`
  };
  Kind kind;
  std::string reason;
};

/// Checks one word and converts it to its value.
using ValueCheck = std::function<std::expected<Value, ValueError>(platform::NativeStringView)>;

enum class ArgKind {
  option,           ///< --name VALUE or --name=VALUE
  flag,             ///< --name, takes no value
  help,             ///< --name, shows the help screen and ends the reading
  positional,       ///< one word
  positional_list,  ///< every remaining positional word
};

/// What shell completion offers for an option's value when it has no possible values.
enum class ValueHint {
  none,       ///< nothing
  directory,  ///< the directories on the way
};

/// An argument's id: an enumerator of the table owner's own enum, so that a misspelt id fails to compile
/// while the parser knows nothing of the enum.
class ArgId {
 public:
  // Implicit, so that rows read `.id = Arg::name` and lookups `given(Arg::name)`.
  template <class Enum>
    requires std::is_enum_v<Enum>
  constexpr ArgId(Enum id) : value_(static_cast<int>(id)) {}
  bool operator==(const ArgId&) const = default;

 private:
  int value_;
};

struct ArgDef {
  ArgId id;
  ArgKind kind{};
  std::string long_name{};   ///< options only; without the dashes
  char short_name = 0;       ///< flags and help only; 0 when there is none
  std::string value_name{};  ///< options and positionals
  bool required = false;
  std::optional<std::string> default_value{};  ///< options only; run through `check` when the option is absent
  std::string help{};
  ValueCheck check{};  ///< options and positionals
  std::vector<std::string> possible_values{};  ///< options only; offered by shell completion, plain words
  ValueHint value_hint = ValueHint::none;      ///< options only; for completion without possible values
};

/// Options, flags and help switches: the arguments named by a dash.
inline bool is_option(const ArgDef& arg) {
  return arg.kind == ArgKind::option || arg.kind == ArgKind::flag || arg.kind == ArgKind::help;
}

/// A command's table: its name, purpose and arguments, which parsing reads; not a parsed command line.
struct Command {
  std::string name;  ///< shown when the program's own name cannot be told
  std::string about;
  std::vector<ArgDef> args;
};

}  // namespace args
