// The fast engine against the reference on every file of the public JSON parsing suite (the rules'
// examples hold both engines in rule_examples_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "json/reference/compare_engines.h"

namespace json::reference {

namespace {

TEST(JsonReference, FastEngineAgreesOnTheParsingSuite) {
  const std::filesystem::path suite = WDMR_JSON_SUITE_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(suite)) << "the suite is missing: expected at " << suite.string();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(engine_difference(text.str()), "") << entry.path().filename().string();
    ++files;
  }
  EXPECT_GT(files, 300);
}

}  // namespace

}  // namespace json::reference
