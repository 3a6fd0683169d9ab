/*
 * Checks how a reply's body is framed, read, held to the size limit and turned into text, with
 * scripted bytes in place of a connection. A head comes from head_with, body_of plays the bytes
 * through a ScriptedSource and a ByteReader into read_reply_body, and outcome flattens the result
 * into one string to compare. A test chooses the size of the pieces and the error that ends the
 * stream, so read boundaries and socket failures repeat exactly. The last test passes a Recorder
 * to see what is reported while the body is still growing.
 */
#include "http/reply_body.h"

#include <gtest/gtest.h>

#include "http/scripted_source.h"

namespace http {
namespace {

ReplyHead head_with(std::vector<std::pair<std::string, std::string>> fields, std::uint16_t status = 200,
                    std::string version = "HTTP/1.1") {
  return ReplyHead{std::move(version), status, std::move(fields)};
}

// With the default `piece` a read gets as much as its buffer takes. A `failure` comes only once
// the bytes have run out, in place of the end of the stream.
std::expected<platform::LargeString, BodyError> body_of(const ReplyHead& head, std::string bytes,
                                                        std::size_t piece = SIZE_MAX,
                                                        std::optional<platform::OsError> failure = std::nullopt) {
  ScriptedSource source(std::move(bytes), piece, std::move(failure));
  ByteReader reader(source);
  return read_reply_body(reader, head);
}

// The prefix keeps an empty body ("ok:") apart from a failure, so one table can hold both.
std::string outcome(const std::expected<platform::LargeString, BodyError>& body) {
  return body ? "ok:" + std::string(*body) : "error:" + body.error().text;
}

TEST(BodyFraming, ChoosesTheMode) {
  struct Case {
    ReplyHead head;
    BodyMode mode;
    std::uint64_t length;
  };
  // Transfer-Encoding counts by being non-empty after trimming, so "gzip" selects chunked while
  // blanks fall through to Content-Length. The two 20-digit lengths straddle the overflow check:
  // before the last digit the value is 1844674407370955161, which equals (UINT64_MAX - 5) / 10 and
  // passes, but exceeds (UINT64_MAX - 6) / 10. A length that cannot be parsed is treated as
  // absent, not as an error.
  const Case cases[] = {
      {head_with({{"Content-Length", "5"}}, 204), BodyMode::none, 0},
      {head_with({{"Transfer-Encoding", "chunked"}}, 304), BodyMode::none, 0},
      {head_with({{"Transfer-Encoding", "chunked"}, {"Content-Length", "5"}}), BodyMode::chunked, 0},
      {head_with({{"transfer-encoding", "gzip"}}), BodyMode::chunked, 0},
      {head_with({{"Transfer-Encoding", "  "}, {"Content-Length", "5"}}), BodyMode::length, 5},
      {head_with({{"Transfer-Encoding", "chunked"}, {"Content-Length", "5"}}, 200, "HTTP/1.0"), BodyMode::length, 5},
      {head_with({{"Transfer-Encoding", "chunked"}}, 200, "http/1.0"), BodyMode::until_close, 0},
      {head_with({{"Content-Length", " +12 "}}), BodyMode::length, 12},
      {head_with({{"content-length", "0"}}), BodyMode::length, 0},
      {head_with({{"Content-Length", "18446744073709551615"}}), BodyMode::length, UINT64_MAX},
      {head_with({{"Content-Length", "18446744073709551616"}}), BodyMode::until_close, 0},
      {head_with({{"Content-Length", "-1"}}), BodyMode::until_close, 0},
      {head_with({{"Content-Length", "1 2"}}), BodyMode::until_close, 0},
      {head_with({{"Content-Length", "0x10"}}), BodyMode::until_close, 0},
      {head_with({{"Content-Length", "+"}}), BodyMode::until_close, 0},
      {head_with({}), BodyMode::until_close, 0},
  };
  for (const Case& c : cases) {
    BodyFraming framing = body_framing(c.head);
    EXPECT_EQ(framing.mode, c.mode) << testing::PrintToString(c.head.fields);
    EXPECT_EQ(framing.length, c.length) << testing::PrintToString(c.head.fields);
  }
}

TEST(ReplyBody, ReadsEachFraming) {
  const ReplyHead chunked = head_with({{"Transfer-Encoding", "chunked"}});
  struct Case {
    ReplyHead head;
    std::string bytes;
    std::string expected;
  };
  // Bytes after a stated length are left unread, and a stream that ends early fails unless closing
  // is what ends the body. The chunk size 10000000000000000 is 2^64 in hex: before its last digit
  // the value is 2^60, just above UINT64_MAX >> 4, so it is refused before the shift can overflow.
  const Case cases[] = {
      {head_with({{"Content-Length", "5"}}), "helloEXTRA", "ok:hello"},
      {head_with({{"Content-Length", "20"}}), "twenty bytes exactly", "ok:twenty bytes exactly"},
      {head_with({{"Content-Length", "5"}}), "hel", "error:response body closed before all bytes were read"},
      {head_with({{"Content-Length", "0"}}), "ignored", "ok:"},
      {head_with({}, 204), "ignored", "ok:"},
      {head_with({}), "all of it", "ok:all of it"},
      {head_with({}), "", "ok:"},
      {chunked, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "ok:hello world"},
      {chunked, "A;name=value\r\n0123456789\r\n0\r\n\r\n", "ok:0123456789"},
      {chunked, "a \r\n0123456789\r\n+0\r\nTrailer: x\r\n\r\n", "ok:0123456789"},
      {chunked, "0\r\n\r\n", "ok:"},
      {chunked, "5\r\nhello\r\n", "error:Error while decoding chunks"},
      {chunked, "5\r\nhel", "error:Error while decoding chunks"},
      {chunked, "5\r\nhelloXY0\r\n\r\n", "error:Error while decoding chunks"},
      {chunked, "5\nhello\r\n0\r\n\r\n", "error:Error while decoding chunks"},
      {chunked, "zz\r\nhello\r\n0\r\n\r\n", "error:Error while decoding chunks"},
      {chunked, "\r\n", "error:Error while decoding chunks"},
      {chunked, "10000000000000000\r\n", "error:Error while decoding chunks"},
      {chunked, "0\r\n", "error:Error while decoding chunks"},
      {chunked, "", "error:Error while decoding chunks"},
  };
  for (const Case& c : cases) {
    // One byte a read puts a boundary between any two bytes, even inside a CRLF or a chunk size;
    // the outcome must not depend on it.
    for (std::size_t piece : {std::size_t{1}, SIZE_MAX}) {
      EXPECT_EQ(outcome(body_of(c.head, c.bytes, piece)), c.expected) << testing::PrintToString(c.bytes);
    }
  }
}

// The system's error must win over the framing's own: without it, the first body would be reported
// as closed early and the second would succeed. In the chunked case the three data bytes are
// complete, and the failure surfaces while the CRLF after them is awaited.
TEST(ReplyBody, SocketErrorIsTheSystemText) {
  const platform::OsError reset{104, "Connection reset by peer"};
  const char* expected = "error:Connection reset by peer (os error 104)";
  EXPECT_EQ(outcome(body_of(head_with({{"Content-Length", "9"}}), "abc", SIZE_MAX, reset)), expected);
  EXPECT_EQ(outcome(body_of(head_with({}), "abc", SIZE_MAX, reset)), expected);
  EXPECT_EQ(outcome(body_of(head_with({{"Transfer-Encoding", "chunked"}}), "3\r\nabc", SIZE_MAX, reset)), expected);
}

TEST(ReplyBody, SizeLimitAppliesToEveryFraming) {
  const std::string fits(kMaxBody, 'x');
  const std::string over(kMaxBody + 1, 'x');
  const char* too_big = "error:response too big for into_string";
  // For kMaxBody bytes both size lines read 500000; with one byte more the second reads 500001.
  auto chunked_form = [](const std::string& data) {
    // Two chunks, so the limit is met inside the second one.
    std::size_t half = data.size() / 2;
    char size_line[64];
    std::string out;
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", half);
    out += size_line + data.substr(0, half) + "\r\n";
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", data.size() - half);
    out += size_line + data.substr(half) + "\r\n0\r\n\r\n";
    return out;
  };
  const ReplyHead until_close = head_with({});
  const ReplyHead chunked = head_with({{"Transfer-Encoding", "chunked"}});
  // Comparing sizes keeps a mismatch from printing ten megabytes of text.
  EXPECT_EQ(body_of(until_close, fits)->size(), kMaxBody);
  EXPECT_EQ(outcome(body_of(until_close, over)), too_big);
  EXPECT_EQ(body_of(head_with({{"Content-Length", std::to_string(kMaxBody)}}), fits)->size(), kMaxBody);
  EXPECT_EQ(outcome(body_of(head_with({{"Content-Length", std::to_string(kMaxBody + 1)}}), over)), too_big);
  // A huge declared length is read only up to the limit.
  EXPECT_EQ(outcome(body_of(head_with({{"Content-Length", "99999999999"}}), over)), too_big);
  EXPECT_EQ(body_of(chunked, chunked_form(fits))->size(), kMaxBody);
  EXPECT_EQ(outcome(body_of(chunked, chunked_form(over))), too_big);
}

TEST(LossyUtf8, OneReplacementPerMaximalSubpart) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The literal "a\xff" "b" is split because b is a hex digit and would otherwise be taken into
  // the escape. The first two rows are valid and must come back unchanged.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"a\xff" "b", "a" + r + "b"},
      {"\xc3", r},
      {"\xe2\x82", r},                        // a cut-off sequence is one subpart
      {"\xf0\x9f\x98", r},
      {"\xc0\xaf", r + r},                    // overlong lead: each byte alone
      {"\xed\xa0\x80", r + r + r},            // surrogate: E0..9F is not a valid second byte after ED
      {"\xf4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
      {"\xe2\x82x\xe2\x82\xac", r + "x\xe2\x82\xac"},
      {"\x80\x80", r + r},
      {"\xf8\x88\x80\x80\x80", r + r + r + r + r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(lossy_utf8(platform::LargeString(c.bytes))), c.text) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace http

namespace http {
namespace {

// Keeps what it was told: each time, the body so far and the stated length.
struct Recorder final : BodyWatcher {
  void arrived(std::string_view so_far, std::optional<std::uint64_t> stated) override {
    // The first call has no earlier address to compare with. Once set, the flag stays set, so a
    // single move at any point is caught.
    if (!told.empty() && so_far.data() != at) moved = true;
    at = so_far.data();
    // Copies the text: the view points into the body, which is gone by the time the test compares.
    told.emplace_back(so_far);
    length = stated;
  }
  std::vector<std::string> told;
  // Only compared, not read through.
  const char* at = nullptr;
  bool moved = false;
  std::optional<std::uint64_t> length;
};

// The chunked row relies on the source being cut as "2\r\n", "ab\r", "\n4\r", "\ncd", "ef\r": the
// second chunk arrives as "cd" and then "ef", and each report repeats the body from its start,
// without the chunk lines.
TEST(ReplyBody, TheWatcherIsToldOfEachPieceAsItArrives) {
  const struct {
    ReplyHead head;
    std::string bytes;
    std::vector<std::string> told;
    std::optional<std::uint64_t> length;
  } cases[] = {
      {head_with({{"Content-Length", "7"}}), "abcdefg", {"abc", "abcdef", "abcdefg"}, 7},
      {head_with({{"Transfer-Encoding", "chunked"}}), "2\r\nab\r\n4\r\ncdef\r\n0\r\n\r\n", {"ab", "abcd", "abcdef"}, {}},
      {head_with({}, 200, "HTTP/1.0"), "abcd", {"abc", "abcd"}, {}},
  };
  for (const auto& c : cases) {
    // Three bytes a read from the source, and what the chunk lines leave of them in the buffer.
    ScriptedSource source(c.bytes, 3);
    ByteReader reader(source);
    Recorder recorder;
    ASSERT_TRUE(read_reply_body(reader, c.head, &recorder)) << c.bytes;
    EXPECT_EQ(recorder.told, c.told) << c.bytes;
    // Holds the rule that lets a watcher keep pointers into the body between calls: growing it
    // must not change its address.
    EXPECT_FALSE(recorder.moved) << c.bytes;
    EXPECT_EQ(recorder.length, c.length) << c.bytes;
  }
}

}  // namespace
}  // namespace http
