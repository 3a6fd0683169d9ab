/*
 * Checks read_reply_head against scripted byte streams. head_of runs one read over a
 * ScriptedSource, and failure_text reduces the result to its error message, since the exact
 * wording is part of what is tested. The cases cover how lines are split across reads, which
 * status lines pass, and both limits at their exact boundaries.
 */
#include "http/reply_head.h"

#include <gtest/gtest.h>

#include "http/scripted_source.h"

namespace http {
namespace {

// The source and reader live only for this call, so bytes left after the head are dropped with
// them.
std::expected<ReplyHead, HttpError> head_of(std::string bytes, std::size_t piece = SIZE_MAX,
                                            std::optional<platform::OsError> failure = std::nullopt) {
  ScriptedSource source(std::move(bytes), piece, std::move(failure));
  ByteReader reader(source);
  return read_reply_head(reader);
}

std::string failure_text(std::string bytes, std::optional<platform::OsError> failure = std::nullopt) {
  auto head = head_of(std::move(bytes), SIZE_MAX, std::move(failure));
  // A text that no expected message equals, so an unexpected success shows up as a plain mismatch.
  if (head) return "(no failure)";
  return head.error().text();
}

TEST(ReplyHead, ReadsStatusAndFields) {
  // Sizes 1 and 7 cut lines and their endings at arbitrary places; the parsed head must not depend
  // on it.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
    // "broken line" has no colon and "(bad)" is not a token, so two of the four lines become
    // fields. The "hello" after the empty line belongs to the body and must not disturb the head.
    auto head = head_of("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  b c \r\nbroken line\r\n(bad):x\r\n\r\nhello", piece);
    ASSERT_TRUE(head) << head.error().text();
    EXPECT_EQ(head->version, "HTTP/1.1");
    EXPECT_EQ(head->status, 200);
    ASSERT_EQ(head->fields.size(), 2u);
    EXPECT_EQ(head->field("content-length"), "5");
    EXPECT_EQ(head->field("X-A"), "b c");
    EXPECT_EQ(head->field("Missing"), std::nullopt);
  }
}

TEST(ReplyHead, StatusLineForms) {
  struct Case {
    const char* line;
    int status;  // 0: fails
  };
  // "+99" passes because the sign counts as one of the three characters. The code ends at the
  // first space after it, so a double space there is harmless, while a double space before it
  // leaves an empty code and fails.
  const Case cases[] = {
      {"HTTP/1.1 200", 200},       {"HTTP/1.0 404 Not Found", 404}, {"HTTP/2.0 301 x y z", 301},
      {"HTTP/1.1 +99 odd", 99},    {"HTTP/1.1 200 OK\r", 200},      {"HTTP/1.1 200  two spaces", 200},
      {"http/1.1 200 OK", 0},      {"HTTP/1.1", 0},                 {"HTTP/1.1  200 OK", 0},
  };
  for (const Case& c : cases) {
    // The first feed ends the status line and the second is the empty line that ends the head, so
    // bare feeds work without a CR.
    auto head = head_of(std::string(c.line) + "\n\n");
    if (c.status == 0) {
      EXPECT_FALSE(head) << c.line;
    } else {
      ASSERT_TRUE(head) << c.line << ": " << head.error().text();
      EXPECT_EQ(head->status, c.status) << c.line;
    }
  }
}

TEST(ReplyHead, FailureTexts) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // The checks run in a fixed order, and each bad line here reports the first one it breaks: "-20"
  // has the right length and fails only as a number, "20" and "2000" fail on length before that.
  // An end of stream lists the bytes of the unfinished line, so "A: b" becomes 65, 58, 32, 98.
  const Case cases[] = {
      {"", "Network Error: Unexpected EOF"},
      {"HTTP/1.1 200 OK\r\n", "Network Error: Unexpected EOF"},
      {"HT", "Network Error: Header field didn't end with \\n: [72, 84]"},
      {"HTTP/1.1 200 OK\r\nA: b", "Network Error: Header field didn't end with \\n: [65, 58, 32, 98]"},
      {"HTTP/1.1 200 \xc3\xa9\r\n\r\n", "Bad Status: Status line not ASCII"},
      {"HTTP/1.1\r\n\r\n", "Bad Status: Wrong number of tokens in status line"},
      {"ICY 200 OK\r\n\r\n", "Bad Status: HTTP version did not start with HTTP/"},
      {"HTTP/1.10 200 OK\r\n\r\n", "Bad Status: HTTP version was wrong length"},
      {"HTTP/x.y 200 OK\r\n\r\n", "Bad Status: HTTP version did not match format"},
      {"HTTP/1.1 2000 OK\r\n\r\n", "Bad Status: Status code was wrong length"},
      {"HTTP/1.1 20 OK\r\n\r\n", "Bad Status: Status code was wrong length"},
      {"HTTP/1.1 2x0 OK\r\n\r\n", "Bad Status: unable to parse status as u16 (2x0)"},
      {"HTTP/1.1 -20 OK\r\n\r\n", "Bad Status: unable to parse status as u16 (-20)"},
      {"HTTP/1.1 +-2 OK\r\n\r\n", "Bad Status: unable to parse status as u16 (+-2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_text(c.bytes), c.text) << c.bytes;
}

TEST(ReplyHead, SocketErrorsNameTheLine) {
  const platform::OsError reset{104, "Connection reset by peer"};
  // The partial status line is discarded: a socket error is reported as such and not as a missing
  // line feed.
  EXPECT_EQ(failure_text("HTTP/1.1 2", reset),
            "Network Error: Network Error: Error encountered in the status line: Connection reset by peer (os error 104)");
  // The field "A: b" is complete, so the error strikes while the next header line is awaited.
  EXPECT_EQ(failure_text("HTTP/1.1 200 OK\r\nA: b\r\n", reset),
            "Network Error: Network Error: Error encountered in a header: Connection reset by peer (os error 104)");
}

TEST(ReplyHead, LineLimitCountsTheLineFeed) {
  const std::string field = "X: ";
  // Builds a field line whose size, ending included, is exactly the given total. For 102400 and a
  // bare feed that is 3 bytes of "X: ", 102396 letters and the feed; with CR LF there is one
  // letter fewer.
  auto line_of = [&](std::size_t total_with_feed, const char* ending) {
    std::string ends = ending;
    return field + std::string(total_with_feed - field.size() - ends.size(), 'a') + ends;
  };
  EXPECT_TRUE(head_of("HTTP/1.1 200 OK\r\n" + line_of(kMaxHeadLine, "\n") + "\r\n"));
  EXPECT_TRUE(head_of("HTTP/1.1 200 OK\r\n" + line_of(kMaxHeadLine, "\r\n") + "\r\n"));
  const char* too_long = "Network Error: header field longer than 102400 bytes";
  // One byte past the limit fails with either ending, which shows that the CR counts too.
  EXPECT_EQ(failure_text("HTTP/1.1 200 OK\r\n" + line_of(kMaxHeadLine + 1, "\n") + "\r\n"), too_long);
  EXPECT_EQ(failure_text("HTTP/1.1 200 OK\r\n" + line_of(kMaxHeadLine + 1, "\r\n") + "\r\n"), too_long);
  // No line feed at all: the limit fails before the stream ends...
  EXPECT_EQ(failure_text(std::string(kMaxHeadLine + 1, 'a')), too_long);
  // ...and a shorter unfinished line reports its bytes.
  auto unfinished = failure_text(std::string(kMaxHeadLine, 'a'));
  // 97 is the letter 'a'. The full message lists 102400 bytes, so only its start is compared and a
  // failure prints just 80 characters.
  EXPECT_TRUE(unfinished.starts_with("Network Error: Header field didn't end with \\n: [97, 97")) << unfinished.substr(0, 80);
}

TEST(ReplyHead, FieldCountLimit) {
  // Puts the line that is no field last, so with 100 fields the reader has to go on past a full
  // list to reach the end of the head.
  auto reply_with = [](int fields) {
    std::string bytes = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < fields; ++i) bytes += "F" + std::to_string(i) + ": v\r\n";
    // Lines that are no field do not count.
    bytes += "no colon here\r\n";
    return bytes + "\r\n";
  };
  auto hundred = head_of(reply_with(100));
  ASSERT_TRUE(hundred);
  EXPECT_EQ(hundred->fields.size(), 100u);
  // The 101st field already ends the read, before the line without a colon is reached.
  EXPECT_EQ(failure_text(reply_with(101)), "Bad Header: more than 100 header fields in response");
}

}  // namespace
}  // namespace http
