#include "json/reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "json/test_print.h"
#include "json/writer.h"

namespace json {

namespace {

// Gives the message for a rejected text. A text that is wrongly accepted comes back as "accepted:
// " plus what was read, so the failed comparison shows the value instead of just a missing error.
std::string rejected(std::string_view text) {
  auto doc = read_json(text);
  if (doc) return "accepted: " + write_json(doc->root());
  // The position may equal the size, because an early end of text is reported after the last byte:
  // "[1," fails at column 3, its full length.
  EXPECT_LE(doc.error().position, text.size());
  return rejection_text(doc.error(), text);
}

// Reads and writes back in compact form. The "rejected: " prefix cannot begin a JSON text, so a
// failure is not mistaken for a document.
std::string compact(std::string_view text) {
  auto doc = read_json(text);
  if (!doc) return "rejected: " + rejection_text(doc.error(), text);
  return write_json(doc->root());
}

// Compares with the same arithmetic done in C++, so a more exact conversion would fail here
// although its result is nearer to the written number.
TEST(JsonReader, DoubleProcedureBits) {
  // The gathered significand is converted first and then scaled once: not always the double
  // nearest to the written number.
  auto doc = read_json("123456789012345678901");
  ASSERT_TRUE(doc);
  // The first 20 digits fit 64 bits and the 21st is dropped, leaving one multiplication by 10.
  // This rounds twice, once on conversion and once on scaling.
  EXPECT_EQ(doc->root().as_double(), 12345678901234567890.0 * 10);
  // The literal is rounded once from all 21 digits and lands on another double. This proves the
  // line above really tells the two procedures apart.
  EXPECT_NE(doc->root().as_double(), 123456789012345678901.0);

  doc = read_json("1e-320");
  ASSERT_TRUE(doc);
  // 1e320 is not a finite double, so the scaling goes in two divisions, by 1e308 and then by 1e12.
  // The result is subnormal, where the order and number of roundings can change the bits.
  EXPECT_EQ(doc->root().as_double(), 1.0 / 1e308 / 1e12);

  doc = read_json("-0");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(std::signbit(doc->root().as_double()));
}

// Strings are scanned 16 bytes and then 32 at a time: their end, an escape, a byte they cannot hold
// and the end of the text are each found wherever they fall, in keys and in values.
TEST(JsonReader, StringsEndWhereverTheScanStands) {
  // Lengths from 0 to 99 put the closing quote, the escape or the bad byte at every offset within
  // a 16-byte and a 32-byte step, and past several such steps.
  for (std::size_t n = 0; n < 100; ++n) {
    const std::string run(n, 'a');
    // The opening quote is byte 1 and the run takes n more, so a bad byte after it is at n + 2.
    // The unfinished text has a bracket, a quote and n bytes, so its end has the same column.
    const std::string column = " at line 1 column " + std::to_string(n + 2);
    EXPECT_EQ(compact("{\"" + run + "\":\"" + run + "\"}"), "{\"" + run + "\":\"" + run + "\"}") << n;
    // The second run makes the scan resume right after an escape, at a place that shifts with n.
    EXPECT_EQ(compact("[\"" + run + "\\\"" + run + "\\n\"]"), "[\"" + run + "\\\"" + run + "\\n\"]") << n;
    EXPECT_EQ(rejected("\"" + run + "\x1F\""), "control character (\\u0000-\\u001F) found while parsing a string" + column);
    // In a key, two bytes precede the run and the error is put on the letter after the backslash:
    // 2 + n + 2.
    EXPECT_EQ(rejected("{\"" + run + "\\q\":1}"), "invalid escape at line 1 column " + std::to_string(n + 4));
    EXPECT_EQ(rejected("[\"" + run), "EOF while parsing a string" + column);
  }
}

TEST(JsonReader, WhitespaceIsExactlyFourCharacters) {
  EXPECT_TRUE(read_json(" \t\r\n12 \t\r\n"));
  // A form feed, a vertical tab, a no-break space and a byte order mark count as blanks elsewhere
  // but not in JSON. Each is tried before and after the value, because the two places are handled
  // at different moments of reading.
  for (std::string ws : {"\f", "\v", "\xC2\xA0", "\xEF\xBB\xBF"}) {
    EXPECT_FALSE(read_json(ws + "1")) << ws;
    EXPECT_FALSE(read_json("1" + ws)) << ws;
  }
}

// The rows of rule_examples_test.cpp give small objects; this one takes the path of large ones.
TEST(JsonReader, LargeObjectsSortKeysAndKeepTheLastOfARepeatedKey) {
  std::string text = "{";
  for (int i = 99; i >= 0; --i) text += "\"k" + std::to_string(i % 50) + "\":" + std::to_string(i) + ",";
  text.back() = '}';
  auto doc = read_json(text);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->root().members().size(), 50u);
  for (const auto& m : doc->root().members()) {
    EXPECT_EQ(m.value().as_unsigned(), std::stoull(std::string(m.key().substr(1)))) << m.key();
  }
  EXPECT_TRUE(std::is_sorted(doc->root().members().begin(), doc->root().members().end(),
                             [](const JsonMember& a, const JsonMember& b) { return a.key() < b.key(); }));
}

// Containers settle in the reader's stack or are copied out of it, by their size against the live
// entries below them; both ways, and the frames around them, must keep every entry in its place.
TEST(JsonReader, EntriesKeepTheirPlaceWhereverTheirContainerSettles) {
  const std::pair<std::string, std::string> cases[] = {
      {"[0,[1,2,3,4,5]]", "[0,[1,2,3,4,5]]"},  // settles, moving the one entry below it
      {"[0,[1,2,3]]", "[0,[1,2,3]]"},          // copied out
      {R"({"k":[[1,2,3,4,5,6,7,8,9],{"z":0,"a":[1,2,3,4,5,6,7,8,9,10]},2],"j":[]})",
       R"({"j":[],"k":[[1,2,3,4,5,6,7,8,9],{"a":[1,2,3,4,5,6,7,8,9,10],"z":0},2]})"},
      {R"([{"b":1,"a":2,"b":3,"c":[],"c":[4],"b":5}])", R"([{"a":2,"b":5,"c":[4]}])"},
      {R"({"a":1,"a":{"x":[1,2,3,4,5,6]},"a":2,"b":0,"a":[3]})", R"({"a":[3],"b":0})"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(compact(text), expected) << text;

  // Text in the writer's own form (keys sorted and unique) reads back unchanged, whatever its shape.
  std::uint64_t seed = 42;
  // A linear congruential generator that relies on unsigned wraparound. The low bits of such a
  // generator repeat after short periods, so the result is taken from the upper 31.
  auto next = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return (seed >> 33) % n;
  };
  // The lambda gets itself as an argument because it cannot name itself while it is being defined.
  // Recursion also needs the return type written out.
  auto value = [&next](auto& self, int depth) -> std::string {
    // Below four nested containers just numbers are made, which bounds the recursion.
    const std::uint64_t pick = depth > 3 ? 0 : next(4);
    if (pick < 2) return std::to_string(next(1000));
    // About one container in eight may have up to 99 entries and the rest at most 5, so large and
    // small ones end up inside each other.
    const std::size_t n = next(8) == 0 ? next(100) : next(6);
    std::string out(1, pick == 2 ? '[' : '{');
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ',';
      // Starting at 1000 gives all keys four digits, so their byte order equals the order of i.
      // With plain numbers k10 would sort before k9 and the text would not come back unchanged.
      if (pick == 3) out += "\"k" + std::to_string(1000 + i) + "\":";
      out += self(self, depth + 1);
    }
    return out + (pick == 2 ? ']' : '}');
  };
  for (int round = 0; round < 200; ++round) {
    const std::string text = value(value, 0);
    ASSERT_EQ(compact(text), text);
  }
}

// The entry stack may start as small as one slot: it then grows, its live entries moving to a larger block
// while containers settled in the old one stay there, and a container that could settle in place is
// copied out instead when the stack has no room above it for the live entries below it. Whatever the
// start, the document is the same. Containers copied out that are larger than half the arena's next
// block take a block of their own, and the smaller ones after them go on filling the current block.
TEST(JsonReader, EveryStartOfTheEntryStackGivesTheSameDocument) {
  std::string many_members = "[0,{";
  // Twenty members share 17 keys: k2, k1 and k0 are written first with 19, 18 and 17 and again at
  // the end with 2, 1 and 0, so repeated keys must be resolved too.
  for (int i = 19; i >= 0; --i) many_members += "\"k" + std::to_string(i % 17) + "\":[" + std::to_string(i) + "],";
  many_members.back() = '}';
  many_members += ",1]";
  std::string large_copied_out = "[[1,2],";
  for (int i = 0; i < 120; ++i) large_copied_out += "0,";  // too many below to settle in place
  large_copied_out += "{";
  // The keys run from m1000 down to m801, so sorting has to move them.
  for (int i = 0; i < 200; ++i)
    large_copied_out += "\"m" + std::to_string(1000 - i) + "\":[" + std::to_string(i) + "],";
  large_copied_out.back() = '}';
  large_copied_out += ",[";
  for (int i = 0; i < 300; ++i) large_copied_out += std::to_string(i) + ",";
  large_copied_out += "[3,4]],[5,6]]";
  const std::string texts[] = {
      "[0,[1,2,3,4,5]]",
      "[[1,2,3,4,5,6,7,8],[9,10,11,12,13,14,15,16,17],[[18,19,20,21,22],23]]",
      R"({"k":[[1,2,3,4,5,6,7,8,9],{"z":0,"a":[1,2,3,4,5,6,7,8,9,10]},2],"j":[]})",
      R"([{"b":1,"a":2,"b":3,"c":[],"c":[4],"b":5},{"d":[6,7,8],"c":{"y":1,"x":2},"b":"\n","a":null}])",
      R"({"a":1,"a":{"x":[1,2,3,4,5,6]},"a":2,"b":0,"a":[3]})",
      R"([1,{"c":3,"b":2,"a":1},{"c":6,"b":5,"a":4},[{"f":1,"e":2,"d":3,"c":4,"b":5,"a":6}]])",
      many_members,
      large_copied_out,
  };
  for (const std::string& text : texts) {
    const std::string expected = compact(text);
    // A mistake in a test text would make compact return a rejection message; this stops before
    // that message is used as the expected document.
    ASSERT_EQ(expected.find("rejected"), std::string::npos) << text;
    // Going through every start from 1 to 64 makes the stack run out of room at different points
    // of the same text.
    for (std::size_t slots = 1; slots <= 64; ++slots) {
      auto doc = detail::read_json(text, slots);
      ASSERT_TRUE(doc) << text << " from " << slots << " slots";
      EXPECT_EQ(write_json(doc->root()), expected) << text << " from " << slots << " slots";
    }
  }
}

// A lookup that finds nothing, or is made on a value that is not an object, gives one shared null
// value, so lookups can be chained without checks. Absence is tested by address, because a member
// that is present may hold null as well, as "error" does here.
TEST(JsonReader, MemberLookup) {
  auto doc = read_json(R"({"error":null,"result":{"rust_snippet":"a\nb","h":5},"":0,"resul":1})");
  ASSERT_TRUE(doc);
  const JsonValue& root = doc->root();
  EXPECT_EQ(root.member("result").member("rust_snippet").as_string(), "a\nb");
  // This key is a prefix of "result", so a lookup that ignored the length could pick the wrong
  // member.
  EXPECT_EQ(root.member("resul").as_unsigned(), 1u);
  EXPECT_EQ(root.member("").as_unsigned(), 0u);
  EXPECT_TRUE(root.member("error").is_null());
  EXPECT_EQ(&root.member("results"), &JsonValue::null_value());
  EXPECT_EQ(&root.member("result").member("h").member("x"), &JsonValue::null_value());
  auto array = read_json("[1,2]");
  EXPECT_EQ(&array->root().member("result"), &JsonValue::null_value());
}

TEST(JsonReader, CopiesOutliveTheDocumentAndItsText) {
  // Declared outside the block, so that it is still there when the document and its text are gone.
  JsonValue copy;
  {
    std::string text = R"({"s":"plain","e":"esc\n","a":[1,-2,3.5,true,null,{}]})";
    auto doc = read_json(text);
    ASSERT_TRUE(doc);
    copy = doc->root();
    EXPECT_EQ(copy, doc->root());
    // Overwrites the bytes the document borrows from. A copy that still pointed into the text
    // would then show x's instead of its strings.
    text.assign(text.size(), 'x');
  }
  EXPECT_EQ(write_json(copy), R"({"a":[1,-2,3.5,true,null,{}],"e":"esc\n","s":"plain"})");
}

}  // namespace

}  // namespace json
