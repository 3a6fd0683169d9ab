// The public JSON parsing suite: y_ files must be accepted, n_ files rejected, and i_ files as
// the rules of this reader decide (listed below with each verdict).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace {

const std::filesystem::path kSuite = WDMR_SOURCE_DIR "/../shared/testdata/JSONTestSuite/test_parsing";

// Files whose verdict differs from their prefix, each with the reason.
const std::map<std::string, std::string> kDiffers = {
};

// i_ files: true when accepted.
const std::map<std::string, bool> kImplementationDefined = {
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(JsonConformance, TestSuite) {
  if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << "no suite at " << kSuite.string();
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
      if (kDiffers.contains(name)) expected = !expected;
    }
    EXPECT_EQ(doc.has_value(), expected)
        << name << ": " << (doc ? write_json(doc->root()) : rejection_text(doc.error(), text));
  }
  EXPECT_GT(files, 300);
}

}  // namespace
