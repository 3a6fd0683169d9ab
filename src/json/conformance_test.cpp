// The public JSON parsing suite: y_ files must be accepted, n_ files rejected, and i_ files as
// the rules of this reader decide (listed below with each verdict).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"

namespace json {

namespace {

const std::filesystem::path kSuite = WDMR_JSON_SUITE_DIR;

// i_ files: true when accepted.
const std::map<std::string, bool> kImplementationDefined = {
    // Numbers: a magnitude beyond 64 bits becomes a double; a result too small becomes zero; too large is
    // out of range.
    {"i_number_double_huge_neg_exp.json", true},
    {"i_number_real_underflow.json", true},
    {"i_number_too_big_neg_int.json", true},
    {"i_number_too_big_pos_int.json", true},
    {"i_number_very_big_negative_int.json", true},
    {"i_number_huge_exp.json", false},
    {"i_number_neg_int_huge_exp.json", false},
    {"i_number_pos_double_huge_exp.json", false},
    {"i_number_real_neg_overflow.json", false},
    {"i_number_real_pos_overflow.json", false},
    // \u escapes must form whole characters: lone, inverted or cut-off surrogates are rejected.
    {"i_object_key_lone_2nd_surrogate.json", false},
    {"i_string_1st_surrogate_but_2nd_missing.json", false},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", false},
    {"i_string_incomplete_surrogate_and_escape_valid.json", false},
    {"i_string_incomplete_surrogate_pair.json", false},
    {"i_string_incomplete_surrogates_escape_valid.json", false},
    {"i_string_invalid_lonely_surrogate.json", false},
    {"i_string_invalid_surrogate.json", false},
    {"i_string_inverted_surrogates_U+1D11E.json", false},
    {"i_string_lone_second_surrogate.json", false},
    // Raw bytes from 0x20 up stand as they are: the reader's input is already valid UTF-8 (the transport
    // replaces invalid sequences and command-line words are checked), so it does not check again.
    {"i_string_UTF-8_invalid_sequence.json", true},
    {"i_string_UTF8_surrogate_U+D800.json", true},
    {"i_string_invalid_utf-8.json", true},
    {"i_string_iso_latin_1.json", true},
    {"i_string_lone_utf8_continuation_byte.json", true},
    {"i_string_not_in_unicode_range.json", true},
    {"i_string_overlong_sequence_2_bytes.json", true},
    {"i_string_overlong_sequence_6_bytes.json", true},
    {"i_string_overlong_sequence_6_bytes_null.json", true},
    {"i_string_truncated-utf-8.json", true},
    // Only UTF-8 text without a byte-order mark is JSON here.
    {"i_string_UTF-16LE_with_BOM.json", false},
    {"i_string_utf16BE_no_BOM.json", false},
    {"i_string_utf16LE_no_BOM.json", false},
    {"i_structure_UTF-8_BOM_empty_object.json", false},
    // 500 open arrays exceed the nesting budget of 127.
    {"i_structure_500_nested_arrays.json", false},
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(JsonConformance, TestSuite) {
  // The suite is part of the tree: without it the checkout is broken.
  ASSERT_TRUE(std::filesystem::is_directory(kSuite)) << "the suite is missing: expected at " << kSuite.string();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string text = contents(entry.path());
    const auto doc = read_json(text);
    if (!doc) {
      EXPECT_LE(doc.error().position, text.size()) << name;
    }
    bool expected;
    if (name.starts_with("i_")) {
      auto it = kImplementationDefined.find(name);
      if (it == kImplementationDefined.end()) {
        ADD_FAILURE() << "no verdict for " << name << " (reader says " << (doc ? "accepted" : "rejected") << ")";
        continue;
      }
      expected = it->second;
    } else {
      expected = name.starts_with("y_");
    }
    EXPECT_EQ(doc.has_value(), expected)
        << name << ": " << (doc ? write_json(doc->root()) : rejection_text(doc.error(), text));
  }
  EXPECT_GT(files, 300);
}

}  // namespace

}  // namespace json
