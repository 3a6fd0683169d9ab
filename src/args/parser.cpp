/*
 * Turns the words of a command line into checked values by matching them against a command table.
 * The main loop sorts each word into escape, long option, short group or plain word, finds the
 * table row it belongs to, and records the outcome in the entry with the same index as that row.
 * Required arguments are looked for only after the last word, and defaults are filled in after
 * that. A step that fails hands back a finished ParseExit, which ends the loop at once, so later
 * words are not examined.
 */
#include "args/parser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "args/help.h"
#include "args/jaro.h"

namespace args {

using platform::NativeChar;
using platform::NativeStringView;

namespace {

// A similar long name is offered only above this Jaro similarity.
constexpr double kSimilarEnough = 0.7;
// The largest index value, which no table row can have, stands for "no option is waiting".
constexpr std::size_t kNoArg = static_cast<std::size_t>(-1);

// The three tests exclude one another. A lone "-" passes none of them and so counts as a plain
// word, while "-5" counts as a short group.
bool is_escape(NativeStringView word) { return word.size() == 2 && word[0] == '-' && word[1] == '-'; }
bool is_long(NativeStringView word) { return word.size() > 2 && word[0] == '-' && word[1] == '-'; }
bool is_short_group(NativeStringView word) { return word.size() > 1 && word[0] == '-' && word[1] != '-'; }

// The first character of native text as UTF-8, and how many native units it takes; nullopt when the
// text does not start with a valid character. Only that character is examined, not the whole text.
std::optional<std::pair<std::string, std::size_t>> first_char(NativeStringView text) {
  // A UTF-8 character takes at most four bytes, so longer prefixes need no try. For a two-byte
  // letter the first prefix fails and the second succeeds; empty text skips the loop and gives
  // nullopt.
  for (std::size_t units = 1; units <= std::min<std::size_t>(4, text.size()); ++units) {
    if (auto utf8 = platform::to_utf8(text.substr(0, units))) return std::pair{std::move(*utf8), units};
  }
  return std::nullopt;
}

}  // namespace

// The result is a reference, so an id that is not in the table needs an empty vector that outlives
// the call, hence the static one.
const std::vector<Value>& Matches::values_of(ArgId id) const {
  static const std::vector<Value> kNone;
  for (const Entry& entry : entries_) {
    if (entry.id == id) return entry.values;
  }
  return kNone;
}

// An entry exists for every table row, even one the user left out, so finding the id is not enough
// and the mark must be checked too.
bool Matches::given(ArgId id) const {
  return std::ranges::any_of(entries_, [&](const Entry& entry) { return entry.id == id && entry.given; });
}

/// One pass over the words. Every rejection is built here, so that each carries the same usage block.
class Reader {
 public:
  Reader(const Command& command, const std::vector<platform::NativeString>& words)
      : command_(command),
        words_(words),
        program_(program_name(command, words.empty() ? std::nullopt
                                                     : std::optional<NativeStringView>(words.front()))) {
    // One entry per row, in table order: the methods below use a single index for both
    // command_.args and matches_.entries_, so neither may be reordered or filtered alone.
    for (const ArgDef& arg : command.args) matches_.entries_.push_back({arg.id, false, {}});
  }

  // May be called once per Reader, since success moves matches_ out.
  std::expected<Matches, ParseExit> run() {
    std::size_t pending = kNoArg;  // an option still waiting for its value
    bool escaped = false;          // after "--" every word is positional
    for (std::size_t w = 1; w < words_.size(); ++w) {
      const NativeStringView word = words_[w];
      const bool option_like = !escaped && (is_escape(word) || is_long(word) || is_short_group(word));
      // Must come before the other branches, so that in "--level 3" the 3 becomes the value and
      // not a positional.
      if (pending != kNoArg) {
        if (!option_like) {
          if (auto error = take_value(pending, word)) return std::unexpected(*error);
          pending = kNoArg;
          continue;
        }
        // A word like a negative number in the value's place is reported itself: the user meant it as the value.
        if (is_short_group(word)) {
          // After "--level -5" the unknown "-5" is reported. After "--level -v" the letter is
          // known, so the complaint is that --level lacks its value.
          if (auto target = read_short(word.substr(1)); !target) return std::unexpected(target.error());
        }
        return std::unexpected(value_required(pending));
      }

      if (!escaped && is_escape(word)) {
        escaped = true;
      } else if (option_like && is_long(word)) {
        auto target = read_long(word);
        if (!target) return std::unexpected(target.error());
        const ArgDef& arg = command_.args[target->arg];
        // Leaves before the check for required arguments, so help can be had without supplying
        // them.
        if (arg.kind == ArgKind::help) return std::unexpected(help());
        if (arg.kind == ArgKind::flag) {
          if (auto error = set_flag(target->arg)) return std::unexpected(*error);
        } else if (target->attached) {
          if (auto error = take_value(target->arg, *target->attached)) return std::unexpected(*error);
        } else {
          // Nothing is recorded yet; the next turn of the loop supplies the value, or the check
          // after the loop reports that none came.
          pending = target->arg;
        }
      } else if (option_like) {
        // Each letter takes effect before the next is decoded. In "-qhx" the q is set, h ends the
        // reading, and x is never looked at.
        for (NativeStringView rest = word.substr(1); !rest.empty();) {
          auto target = read_short(rest);
          if (!target) return std::unexpected(target.error());
          if (command_.args[target->arg].kind == ArgKind::help) return std::unexpected(help());
          if (auto error = set_flag(target->arg)) return std::unexpected(*error);
          rest.remove_prefix(target->units);
        }
      } else if (auto error = take_positional(word)) {
        return std::unexpected(*error);
      }
    }
    // Reached when the line ends in something like "--level"; this is reported ahead of missing
    // required arguments.
    if (pending != kNoArg) return std::unexpected(value_required(pending));
    if (auto error = missing_required()) return std::unexpected(*error);
    // Comes last because defaults do not set the given mark: a required argument with a default
    // would still have been reported as missing.
    apply_defaults();
    return std::move(matches_);
  }

 private:
  // How much usage text reject adds: nothing, the synopsis with "[OPTIONS]", or the one naming the
  // options given so far.
  enum class Usage { none, full, recognised };

  struct LongTarget {
    std::size_t arg;
    // A view into the word. "--level=" gives an empty view, whereas "--level" gives nullopt and
    // lets the next word be the value.
    std::optional<NativeStringView> attached;
  };
  struct ShortTarget {
    std::size_t arg;
    // Native units taken up by the letter, which the caller drops to reach the next one.
    std::size_t units;
  };

  // A long option word by itself: which argument it names and its attached value.
  std::expected<LongTarget, ParseExit> read_long(NativeStringView word) const {
    const NativeStringView body = word.substr(2);
    // Only the first "=" separates: "--mode=a=b" is the name "mode" with the value "a=b". Without
    // one, npos makes the whole body the name.
    const std::size_t equals = body.find(NativeChar('='));
    auto name = platform::to_utf8(body.substr(0, equals));
    if (!name) return std::unexpected(invalid_utf8());
    std::optional<NativeStringView> attached;
    if (equals != NativeStringView::npos) attached = body.substr(equals + 1);

    for (std::size_t i = 0; i < command_.args.size(); ++i) {
      const ArgDef& arg = command_.args[i];
      // The is_option test also matters for "--=x", whose empty name would otherwise equal that of
      // a positional with no long name.
      if (!is_option(arg) || arg.long_name != *name) continue;
      if (arg.kind != ArgKind::option && attached) {
        return std::unexpected(reject("unexpected value '" + platform::display_form(*attached) + "' for '" +
                                          usage_name(arg) + "' found; no more were expected",
                                      std::nullopt, Usage::full));
      }
      return LongTarget{i, attached};
    }
    return std::unexpected(unknown_long(*name));
  }

  // The first letter of a short group.
  std::expected<ShortTarget, ParseExit> read_short(NativeStringView letters) const {
    auto letter = first_char(letters);
    if (!letter) return std::unexpected(invalid_utf8());
    for (std::size_t i = 0; i < command_.args.size(); ++i) {
      const ArgDef& arg = command_.args[i];
      // A short name of 0 means the row has none. The comparison is against a single byte, so a
      // letter of several bytes matches no row.
      if (arg.short_name != 0 && letter->first == std::string_view(&arg.short_name, 1)) {
        return ShortTarget{i, letter->second};
      }
    }
    const std::string named = "-" + letter->first;
    return std::unexpected(reject("unexpected argument '" + named + "' found", as_value_tip(named), Usage::full));
  }

  std::optional<ParseExit> set_flag(std::size_t index) {
    // In "-vv" the second v finds the mark left by the first.
    if (auto error = repeated(index)) return error;
    matches_.entries_[index].given = true;
    return std::nullopt;
  }

  // Repetition is tested before the value, so a second "--level" is reported as repeated even if
  // its value is bad too. The entry changes only once the check has passed.
  std::optional<ParseExit> take_value(std::size_t index, NativeStringView word) {
    if (auto error = repeated(index)) return error;
    const ArgDef& arg = command_.args[index];
    auto value = arg.check(word);
    if (!value) {
      switch (value.error().kind) {
        case ValueError::Kind::invalid_utf8:
          return invalid_utf8();
        case ValueError::Kind::empty:
          return value_required(index);
        case ValueError::Kind::invalid:
          return reject("invalid value '" + platform::display_form(word) + "' for '" + usage_name(arg) +
                            "': " + value.error().reason,
                        std::nullopt, Usage::none);
      }
    }
    Matches::Entry& entry = matches_.entries_[index];
    entry.given = true;
    entry.values.push_back(std::move(*value));
    return std::nullopt;
  }

  // Gives the word to the first row with room. A single positional is full after one word, but a
  // list never fills up, so rows placed after a list receive nothing. With copier, "a b c" fills
  // source and dest, and c is refused.
  std::optional<ParseExit> take_positional(NativeStringView word) {
    for (std::size_t i = 0; i < command_.args.size(); ++i) {
      const ArgDef& arg = command_.args[i];
      const bool open = arg.kind == ArgKind::positional_list ||
                        (arg.kind == ArgKind::positional && !matches_.entries_[i].given);
      if (open) return take_value(i, word);
    }
    return reject("unexpected argument '" + platform::display_form(word) + "' found", std::nullopt, Usage::full);
  }

  std::optional<ParseExit> repeated(std::size_t index) const {
    const ArgDef& arg = command_.args[index];
    // Positionals are exempt, since a list takes many words through the same path.
    if (!is_option(arg) || !matches_.entries_[index].given) return std::nullopt;
    return reject("the argument '" + usage_name(arg) + "' cannot be used multiple times", std::nullopt,
                  Usage::full);
  }

  // Gathers every missing argument into one message, each on its own line, so the user sees them
  // together.
  std::optional<ParseExit> missing_required() const {
    std::string missing;
    for (std::size_t i = 0; i < command_.args.size(); ++i) {
      if (command_.args[i].required && !matches_.entries_[i].given) {
        missing += "\n  " + usage_name(command_.args[i]);
      }
    }
    if (missing.empty()) return std::nullopt;
    return reject("the following required arguments were not provided:" + missing, std::nullopt, Usage::recognised);
  }

  void apply_defaults() {
    for (std::size_t i = 0; i < command_.args.size(); ++i) {
      const ArgDef& arg = command_.args[i];
      Matches::Entry& entry = matches_.entries_[i];
      if (entry.given || !arg.default_value) continue;
      // The default passes through the same check as a typed word, so callers find the same value
      // type either way. The given mark stays false.
      auto value = arg.check(platform::from_utf8(*arg.default_value));
      if (!value) {
        // A mistake in the table, not in the command line: no user could get past it.
        std::fprintf(stderr, "the default '%s' of '%s' fails its own check\n", arg.default_value->c_str(),
                     arg.long_name.c_str());
        std::abort();
      }
      entry.values.push_back(std::move(*value));
    }
  }

  ParseExit unknown_long(const std::string& name) const {
    const std::string named = "--" + name;
    // The most similar name wins; of equally similar ones, the later.
    std::optional<std::string> similar;
    // Starting at the threshold lets ">=" prefer a later equal match, while the separate ">" still
    // refuses exactly 0.7. For "mod" against "mode" the similarity is (3/3 + 3/4 + 1) / 3, about
    // 0.92, so "--mode" is suggested.
    double best = kSimilarEnough;
    for (const ArgDef& arg : command_.args) {
      if (!is_option(arg)) continue;
      const double similarity = jaro_similarity(name, arg.long_name);
      if (similarity > kSimilarEnough && similarity >= best) {
        best = similarity;
        similar = arg.long_name;
      }
    }
    std::optional<std::string> tip =
        similar ? std::optional("  tip: a similar argument exists: '--" + *similar + "'") : as_value_tip(named);
    return reject("unexpected argument '" + named + "' found", tip, Usage::full);
  }

  std::optional<std::string> as_value_tip(const std::string& named) const {
    // With no positional in the table, a word after "--" would be refused as well, so the tip is
    // left out.
    if (std::ranges::all_of(command_.args, is_option)) return std::nullopt;
    return "  tip: to pass '" + named + "' as a value, use '-- " + named + "'";
  }

  ParseExit value_required(std::size_t index) const {
    return reject("a value is required for '" + usage_name(command_.args[index]) + "' but none was supplied",
                  std::nullopt, Usage::none);
  }

  ParseExit invalid_utf8() const {
    return reject("invalid UTF-8 was detected in one or more arguments", std::nullopt, Usage::full);
  }

  ParseExit help() const { return {ParseExit::Kind::help, help_screen(command_, program_)}; }

  // Each block after the first line begins with a line break, which makes the blank line between
  // blocks whichever of them are present.
  ParseExit reject(const std::string& message, const std::optional<std::string>& tip, Usage usage) const {
    std::string text = "error: " + message + "\n";
    if (tip) text += "\n" + *tip + "\n";
    if (usage == Usage::full) text += "\nUsage: " + full_synopsis(command_, program_) + "\n";
    if (usage == Usage::recognised) {
      std::vector<bool> recognised;
      // Entries follow table order, so the marks line up with the rows as synopsis_with expects.
      for (const Matches::Entry& entry : matches_.entries_) recognised.push_back(entry.given);
      text += "\nUsage: " + synopsis_with(command_, program_, recognised) + "\n";
    }
    // A table without a help switch simply gets no closing hint.
    for (const ArgDef& arg : command_.args) {
      if (arg.kind == ArgKind::help) text += "\nFor more information, try '--" + arg.long_name + "'.\n";
    }
    return {ParseExit::Kind::rejected, std::move(text)};
  }

  // Both references must outlive the Reader.
  const Command& command_;
  const std::vector<platform::NativeString>& words_;
  const std::string program_;
  Matches matches_;
};

std::expected<Matches, ParseExit> parse(const Command& command, const std::vector<platform::NativeString>& words) {
  return Reader(command, words).run();
}

}  // namespace args
