#include "args/jaro.h"

#include <gtest/gtest.h>

namespace {

struct JaroCase {
  const char* a;
  const char* b;
  double expected;
};

TEST(JaroSimilarity, KnownValues) {
  const JaroCase cases[] = {
      {"", "", 1.0},
      {"", "help", 0.0},
      {"help", "", 0.0},
      {"network", "network", 1.0},
      {"MARTHA", "MARHTA", 0.9444444444444445},
      {"DIXON", "DICKSONX", 0.7666666666666666},
      {"JELLYFISH", "SMELLYFISH", 0.8962962962962964},
      {"datdir", "datadir", 0.9523809523809524},
      {"netwrk", "network", 0.9523809523809524},
      {"rpcport", "rpc-port", 0.9583333333333334},
      {"h", "help", 0.75},
      // three matched characters out of order: the count of transpositions is halved and rounded down
      {"abcdef", "abcefd", 0.9444444444444445},
      // matches only within the window: the shared letters are too far apart
      {"abc", "bca", 0.0},
      // compared by character, not by byte
      {"h\xC3\xA9llo", "hello", 0.8666666666666667},
      {"version", "network", 0.5238095238095238},
      {"version", "datadir", 0.42857142857142855},
      {"version", "rpc-port", 0.5119047619047619},
      {"version", "snippet", 0.42857142857142855},
      {"version", "help", 0.46428571428571425},
  };
  for (const JaroCase& c : cases) {
    EXPECT_NEAR(args::jaro_similarity(c.a, c.b), c.expected, 1e-12) << c.a << " / " << c.b;
    EXPECT_NEAR(args::jaro_similarity(c.b, c.a), c.expected, 1e-12) << c.b << " / " << c.a;
  }
}

}  // namespace
