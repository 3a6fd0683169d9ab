/*
 * Runs one text through the fast reader and writers and through the reference ones, and describes
 * the first disagreement in words; an empty string means they agree. The readers are compared
 * first, then the two trees, and finally the written texts, since equal trees do not prove equal
 * output. The writers are tried on the tree as it was read and on one rebuilt from the reference,
 * because the two hold their data differently.
 */
#include "json/reference/compare_engines.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "json/reader.h"
#include "json/reference/reference_reader.h"
#include "json/reference/reference_writer.h"
#include "json/writer.h"

namespace json::reference {

namespace {

const char* kind_name(JsonKind kind) {
  switch (kind) {
    case JsonKind::null:
      return "null";
    case JsonKind::boolean:
      return "boolean";
    case JsonKind::unsigned_integer:
      return "unsigned integer";
    case JsonKind::signed_integer:
      return "signed integer";
    case JsonKind::floating:
      return "double";
    case JsonKind::string:
      return "string";
    case JsonKind::array:
      return "array";
    case JsonKind::object:
      return "object";
  }
  // Reached just for a value outside the enumeration. With no default label, compilers can warn
  // when a new kind is left out of the switch.
  return "?";
}

// The caller has already found the kinds equal, so the accessor chosen by the reference's kind
// suits the other value too. Null has no content to compare, and arrays and objects are dealt with
// before this call.
std::string scalar_difference(const RefValue& want, const JsonValue& got) {
  switch (want.kind) {
    case JsonKind::boolean:
      if (want.boolean != got.as_bool()) return "booleans differ";
      break;
    case JsonKind::unsigned_integer:
      if (want.unsigned_integer != got.as_unsigned()) return "unsigned integers differ";
      break;
    case JsonKind::signed_integer:
      if (want.signed_integer != got.as_signed()) return "signed integers differ";
      break;
    case JsonKind::floating:
      // Compares bits because == takes 0.0 and -0.0 as equal, and the sign of zero is part of what
      // the reader must deliver.
      if (std::bit_cast<std::uint64_t>(want.floating) != std::bit_cast<std::uint64_t>(got.as_double())) {
        return "doubles differ: reference " + double_text(want.floating) + ", fast " + double_text(got.as_double());
      }
      break;
    case JsonKind::string:
      if (want.string != got.as_string()) return "strings differ";
      break;
    default:
      break;
  }
  return {};
}

/// The first place where the fast reader's tree differs from the reference's: the path below this value
/// ("[2][\"a\"]"), a colon and what differs; empty when the trees are the same. The path is made only on
/// the way back from a difference.
std::string tree_difference(const RefValue& want, const JsonValue& got) {
  // The kind comes first, since everything below reads both values by the reference's kind.
  if (want.kind != got.kind()) {
    return std::string(": reference has a ") + kind_name(want.kind) + ", fast a " + kind_name(got.kind());
  }
  if (want.kind == JsonKind::array) {
    // Equal sizes are settled before the loop, which then uses one index for both sides.
    if (want.items.size() != got.items().size()) {
      return ": reference has " + std::to_string(want.items.size()) + " items, fast " +
             std::to_string(got.items().size());
    }
    for (std::size_t i = 0; i < want.items.size(); ++i) {
      std::string difference = tree_difference(want.items[i], got.items()[i]);
      // Each level puts its own step in front of what came from below. A wrong boolean under key a
      // in item 2 starts as ": booleans differ", becomes ["a"]: booleans differ, and then
      // [2]["a"]: booleans differ.
      if (!difference.empty()) return "[" + std::to_string(i) + "]" + difference;
    }
    return {};
  }
  if (want.kind == JsonKind::object) {
    if (want.members.size() != got.members().size()) {
      return ": reference has " + std::to_string(want.members.size()) + " members, fast " +
             std::to_string(got.members().size());
    }
    // Members are paired by position, not looked up by key, so a wrong order or a repeated key
    // that was kept is found as well.
    for (std::size_t i = 0; i < want.members.size(); ++i) {
      std::string difference;
      if (want.members[i].key != got.members()[i].key()) {
        difference = ": the fast reader has another key here";
      } else {
        difference = tree_difference(want.members[i].value, got.members()[i].value());
      }
      if (!difference.empty()) {
        // The key goes through the reference writer to be quoted and escaped, which keeps the path
        // readable when a key holds quotes or control characters.
        RefValue key;
        key.kind = JsonKind::string;
        key.string = want.members[i].key;
        return "[" + write_json(key) + "]" + difference;
      }
    }
    return {};
  }
  std::string difference = scalar_difference(want, got);
  return difference.empty() ? difference : ": " + difference;
}

/// The same tree built through JsonValue's factories, so the fast writers also meet owned values.
JsonValue built_value(const RefValue& value) {
  switch (value.kind) {
    case JsonKind::null:
      return JsonValue();
    case JsonKind::boolean:
      return JsonValue::boolean(value.boolean);
    case JsonKind::unsigned_integer:
      return JsonValue::unsigned_integer(value.unsigned_integer);
    case JsonKind::signed_integer:
      return JsonValue::signed_integer(value.signed_integer);
    case JsonKind::floating:
      return JsonValue::floating(value.floating);
    case JsonKind::string:
      return JsonValue::string(value.string);
    case JsonKind::array: {
      std::vector<JsonValue> items;
      // Children are built before their container, which then takes over the finished vector.
      for (const RefValue& item : value.items) items.push_back(built_value(item));
      return JsonValue::array(std::move(items));
    }
    case JsonKind::object: {
      std::vector<JsonMember> members;
      for (const auto& [key, member] : value.members) members.emplace_back(key, built_value(member));
      return JsonValue::object(std::move(members));
    }
  }
  return JsonValue();
}

}  // namespace

std::string engine_difference(std::string_view text) {
  const auto fast = json::read_json(text);
  // Unqualified names here mean the reference engine, as the inner namespace hides the outer one;
  // the fast engine needs the json:: prefix.
  const auto reference = read_json(text);
  if (!fast || !reference) {
    // Two rejections agree when the errors are equal, so failing for another reason or at another
    // place is a difference too.
    if (!fast && !reference && fast.error() == reference.error()) return {};
    const std::string fast_says = fast ? "accepted" : rejection_text(fast.error(), text);
    const std::string reference_says = reference ? "accepted" : rejection_text(reference.error(), text);
    return "readers differ: reference " + reference_says + ", fast " + fast_says;
  }
  std::string difference = tree_difference(*reference, fast->root());
  if (!difference.empty()) return "documents differ at $" + difference;

  const std::string compact = write_json(*reference);
  const std::string pretty = write_json_pretty(*reference);
  const JsonValue built = built_value(*reference);
  // The sources are held by reference so that the writers meet the read tree itself, still
  // borrowing from the text; a copy would no longer depend on it.
  const struct {
    const JsonValue& value;
    const char* name;
  } sources[] = {{fast->root(), "read"}, {built, "built"}};
  for (const auto& source : sources) {
    if (json::write_json(source.value) != compact) {
      return std::string("compact texts of the ") + source.name + " value differ: reference " + compact + ", fast " +
             json::write_json(source.value);
    }
    if (json::write_json_pretty(source.value) != pretty) {
      return std::string("indented texts of the ") + source.name + " value differ: reference\n" + pretty + "\nfast\n" +
             json::write_json_pretty(source.value);
    }
    std::string pieces;
    // This overload hands out its text in pieces. Where it cuts does not matter, but the pieces
    // joined in order must equal the whole.
    json::write_json_pretty(source.value, [&pieces](std::string_view piece) { pieces.append(piece); });
    if (pieces != pretty) return std::string("indented text in pieces of the ") + source.name + " value differs";
  }
  return {};
}

}  // namespace json::reference
