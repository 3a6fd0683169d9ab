#include "json/reference/compare_engines.h"

#include <algorithm>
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

/// A member's step in a path: ["key"].
std::string key_step(const std::string& key) {
  RefValue text;
  text.kind = JsonKind::string;
  text.string = key;
  return "[" + write_json(text) + "]";
}

/// The first place where the fast reader's tree differs from the reference's: the path below this value
/// ("[2][\"a\"]"), a colon and what differs; empty when the trees are the same. The path is made only on
/// the way back from a difference.
std::string tree_difference(const RefValue& want, const JsonValue& got) {
  if (want.kind != got.kind()) {
    return std::string(": reference has a ") + kind_name(want.kind) + ", fast a " + kind_name(got.kind());
  }
  if (want.kind == JsonKind::array) {
    if (want.items.size() != got.items().size()) {
      return ": reference has " + std::to_string(want.items.size()) + " items, fast " +
             std::to_string(got.items().size());
    }
    for (std::size_t i = 0; i < want.items.size(); ++i) {
      std::string difference = tree_difference(want.items[i], got.items()[i]);
      if (!difference.empty()) return "[" + std::to_string(i) + "]" + difference;
    }
    return {};
  }
  if (want.kind == JsonKind::object) {
    if (want.members.size() != got.members().size()) {
      return ": reference has " + std::to_string(want.members.size()) + " members, fast " +
             std::to_string(got.members().size());
    }
    for (std::size_t i = 0; i < want.members.size(); ++i) {
      std::string difference;
      if (want.members[i].key != got.members()[i].key()) {
        difference = ": the fast reader has another key here";
      } else {
        difference = tree_difference(want.members[i].value, got.members()[i].value());
      }
      if (!difference.empty()) return key_step(want.members[i].key) + difference;
    }
    return {};
  }
  std::string difference = scalar_difference(want, got);
  return difference.empty() ? difference : ": " + difference;
}

/// Keys an object may or may not hold, near `key` in byte order: itself, longer and shorter by a byte,
/// and of its length with its last byte one step either way.
std::vector<std::string> keys_near(const std::string& key) {
  std::vector<std::string> near = {key, key + '\0', key + '\xff'};
  if (!key.empty()) {
    near.push_back(key.substr(0, key.size() - 1));
    for (const int step : {-1, 1}) {
      std::string other = key;
      other.back() = static_cast<char>(other.back() + step);
      near.push_back(std::move(other));
    }
  }
  return near;
}

/// The first place where JsonValue::member finds in the fast tree another value than the reference tree
/// holds under that key (the shared null for a key it lacks); the trees are known to be the same.
std::string lookup_difference(const RefValue& want, const JsonValue& got) {
  if (want.kind == JsonKind::array) {
    for (std::size_t i = 0; i < want.items.size(); ++i) {
      std::string difference = lookup_difference(want.items[i], got.items()[i]);
      if (!difference.empty()) return "[" + std::to_string(i) + "]" + difference;
    }
  }
  if (want.kind != JsonKind::object) {
    return &got.member("") == &JsonValue::null_value() ? std::string() : ": a lookup in a non-object finds a value";
  }
  const auto& members = want.members;
  const auto held = [&](const std::string& key) -> const JsonValue* {
    const auto it = std::lower_bound(members.begin(), members.end(), key,
                                     [](const RefMember& m, const std::string& k) { return m.key < k; });
    if (it == members.end() || it->key != key) return &JsonValue::null_value();
    return &got.members()[static_cast<std::size_t>(it - members.begin())].value();
  };
  if (members.empty() && &got.member("") != &JsonValue::null_value()) return ": an empty object finds \"\"";
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (const std::string& key : keys_near(members[i].key)) {
      if (&got.member(key) != held(key)) return ": looking up " + key_step(key) + " finds another value";
    }
    std::string difference = lookup_difference(members[i].value, got.members()[i].value());
    if (!difference.empty()) return key_step(members[i].key) + difference;
  }
  return {};
}

/// The same tree built through JsonValue's factories, so the fast writers also meet owned values. An
/// object's members go to its factory last key first, each after a stand-in under the same key: the
/// factory must sort them and keep the last value of a key.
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
      for (const RefValue& item : value.items) items.push_back(built_value(item));
      return JsonValue::array(std::move(items));
    }
    case JsonKind::object: {
      std::vector<JsonMember> members;
      for (auto it = value.members.rbegin(); it != value.members.rend(); ++it) {
        members.emplace_back(it->key, JsonValue::string("stand-in"));
        members.emplace_back(it->key, built_value(it->value));
      }
      return JsonValue::object(std::move(members));
    }
  }
  return JsonValue();
}

}  // namespace

std::string engine_difference(std::string_view text) {
  return readings_difference(text, read_json(text), json::read_json(text));
}

std::string readings_difference(std::string_view text, const ReferenceReading& reference, const FastReading& fast) {
  if (!fast || !reference) {
    if (!fast && !reference && fast.error() == reference.error()) return {};
    const std::string fast_says = fast ? "accepted" : rejection_text(fast.error(), text);
    const std::string reference_says = reference ? "accepted" : rejection_text(reference.error(), text);
    return "readers differ: reference " + reference_says + ", fast " + fast_says;
  }
  std::string difference = tree_difference(*reference, fast->root());
  if (!difference.empty()) return "documents differ at $" + difference;
  // From one slot the stack grows at once and often, and no container settles in place at first.
  const auto from_one_slot = json::detail::read_json(text, 1);
  if (!from_one_slot) return "the fast reader from a one-slot stack rejects: " + rejection_text(from_one_slot.error(), text);
  difference = tree_difference(*reference, from_one_slot->root());
  if (!difference.empty()) return "documents from a one-slot stack differ at $" + difference;
  difference = lookup_difference(*reference, fast->root());
  if (!difference.empty()) return "lookups differ at $" + difference;

  const std::string compact = write_json(*reference);
  const std::string pretty = write_json_pretty(*reference);
  const JsonValue built = built_value(*reference);
  if (!(built == fast->root())) return "the built value and the read one are not equal";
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
    json::write_json_pretty(source.value, [&pieces](std::string_view piece) { pieces.append(piece); });
    if (pieces != pretty) return std::string("indented text in pieces of the ") + source.name + " value differs";
  }
  return {};
}

}  // namespace json::reference
