// The comparer itself: two readings that differ in exactly one place are reported, with the place.

#include "json/reference/compare_engines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "json/reader.h"
#include "json/reference/reference_reader.h"

namespace json::reference {

namespace {

// One case of the test below: the reference reader takes one text, the fast reader the other, and
// both must accept theirs so that the comparison reaches the trees.
struct Pair {
  std::string reference_text;
  // Makes trees that no text gives, such as members out of key order, which the reference reader's
  // map would sort.
  std::function<void(RefValue&)> change;  ///< made to the reference tree after it is read; may be empty
  std::string fast_text;
  std::string difference;
};

// Each pair is reported by the first tree comparison, so the lookups and writers never meet a
// changed reference tree, whose members may be unsorted.
TEST(CompareEngines, ReportsEachSingleDifferenceWithItsPlace) {
  // Members are compared by position and the path names the reference's key: after the swap, "b"
  // meets the fast reader's "a" at index 0, giving $["b"]. Zeros of opposite sign are equal under
  // ==, so only the comparison of bits tells them apart.
  const Pair pairs[] = {
      {"[1]", {}, R"(["1"])", "documents differ at $[0]: reference has a unsigned integer, fast a string"},
      {"[1]", {}, "[1.0]", "documents differ at $[0]: reference has a unsigned integer, fast a double"},
      {"-1", {}, "-1.0", "documents differ at $: reference has a signed integer, fast a double"},
      {"[-1]", {}, "[-2]", "documents differ at $[0]: signed integers differ"},
      {"[7]", {}, "[8]", "documents differ at $[0]: unsigned integers differ"},
      {"[true]", {}, "[false]", "documents differ at $[0]: booleans differ"},
      {"0.1", [](RefValue& v) { v.floating = std::nextafter(v.floating, 1.0); }, "0.1",
       "documents differ at $: doubles differ: reference 0.10000000000000002, fast 0.1"},
      {"0.0", {}, "-0.0", "documents differ at $: doubles differ: reference 0.0, fast -0.0"},
      {R"({"a":{"b":"xyz"}})", {}, R"({"a":{"b":"xyw"}})", R"(documents differ at $["a"]["b"]: strings differ)"},
      {R"({"a":1,"c":2})", {}, R"({"a":1,"b":2})", R"(documents differ at $["c"]: the fast reader has another key here)"},
      {R"({"a":1,"b":1})", [](RefValue& v) { std::swap(v.members[0], v.members[1]); }, R"({"a":1,"b":1})",
       R"(documents differ at $["b"]: the fast reader has another key here)"},
      {"[[1,2]]", {}, "[[1,2,3]]", "documents differ at $[0]: reference has 2 items, fast 3"},
      {R"([{"a":1}])", {}, R"([{"a":1,"b":2}])", "documents differ at $[0]: reference has 1 members, fast 2"},
  };
  for (const Pair& pair : pairs) {
    auto reference = read_json(pair.reference_text);
    // Stops before a rejected reading is dereferenced below.
    ASSERT_TRUE(reference) << pair.reference_text;
    if (pair.change) pair.change(*reference);
    // The text passed must be the fast reader's, since it is read again from a one-slot stack.
    EXPECT_EQ(readings_difference(pair.fast_text, reference, json::read_json(pair.fast_text)), pair.difference)
        << pair.reference_text << " against " << pair.fast_text;
  }
}

// The rejections are made by hand so that reason and position can each vary alone.
TEST(CompareEngines, ReportsRejectionsThatDiffer) {
  using R = JsonRejectReason;
  const std::string text = "[1,]";
  const auto rejected = [](R reason, std::size_t position) { return std::unexpected(JsonRejection{reason, position}); };
  // Positions count the rejected byte itself: the bracket at offset 3 of "[1,]" gives 4, shown as
  // column 4.
  const ReferenceReading trailing_comma = rejected(R::trailing_comma, 4);
  EXPECT_EQ(readings_difference(text, trailing_comma, rejected(R::trailing_comma, 4)), "");
  EXPECT_EQ(readings_difference(text, trailing_comma, rejected(R::expected_value, 4)),
            "readers differ: reference trailing comma at line 1 column 4, fast expected value at line 1 column 4");
  EXPECT_EQ(readings_difference(text, trailing_comma, rejected(R::trailing_comma, 3)),
            "readers differ: reference trailing comma at line 1 column 4, fast trailing comma at line 1 column 3");
  EXPECT_EQ(readings_difference("[1]", read_json("[1]"), rejected(R::trailing_comma, 3)),
            "readers differ: reference accepted, fast trailing comma at line 1 column 3");
  EXPECT_EQ(readings_difference("[1]", rejected(R::eof_list, 2), json::read_json("[1]")),
            "readers differ: reference EOF while parsing a list at line 1 column 2, fast accepted");
}

TEST(CompareEngines, SameReadingsHaveNoDifference) {
  // The second text holds every kind, an empty key and keys out of order; the last is rejected by
  // both readers at position 4, which also counts as agreement.
  for (const std::string text : {"[]", R"({"b":[1,-2,3.5,"x\n"],"a":{"":null,"c":true}})", "[1,2"}) {
    EXPECT_EQ(engine_difference(text), "") << text;
  }
}

}  // namespace

}  // namespace json::reference
