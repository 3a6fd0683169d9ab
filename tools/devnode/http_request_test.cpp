/*
 * Checks scan_request() on whole, partial and malformed requests held in memory, and the exact
 * text of reply_head(). The scan cases turn on the line between incomplete, where more bytes may
 * still help, and malformed, where they cannot.
 */
#include "http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devnode {

namespace {

TEST(ScanRequest, FindsOneWholeRequest) {
  // The lower-case header name and the blanks around its value are deliberate: names match in any
  // case and values come back trimmed.
  const std::string bytes =
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:39332\r\nauthorization:  Bearer abc \r\nContent-Length: 5\r\n\r\nhello";
  RequestScan scan = scan_request(bytes);
  ASSERT_EQ(scan.status, ScanStatus::complete) << scan.problem;
  EXPECT_EQ(scan.request.method, "POST");
  EXPECT_EQ(scan.request.target, "/");
  EXPECT_EQ(scan.request.authorization, "Bearer abc");
  EXPECT_EQ(scan.request.body, "hello");
}

TEST(ScanRequest, EveryShorterPrefixIsIncomplete) {
  const std::string bytes = "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // The prefix is a temporary string, so only the status may be read from this scan; its views
    // would dangle afterwards.
    EXPECT_EQ(scan_request(bytes.substr(0, n)).status, ScanStatus::incomplete) << n;
  }
  EXPECT_EQ(scan_request(bytes).status, ScanStatus::complete);
}

TEST(ScanRequest, BareLineFeedsAndNoBody) {
  RequestScan scan = scan_request("GET /x HTTP/1.0\n\n");
  ASSERT_EQ(scan.status, ScanStatus::complete);
  EXPECT_EQ(scan.request.method, "GET");
  EXPECT_FALSE(scan.request.authorization.has_value());
  EXPECT_EQ(scan.request.body, "");
}

TEST(ScanRequest, RejectsWhatItCannotRead) {
  // Each entry has a complete head and no body, so the head alone must settle the result. "PO ST /
  // HTTP/1.1" fails on its version: the target becomes "ST" and the rest is "/ HTTP/1.1". The last
  // entry does end, but past the head limit, a different check from the one for a head without an
  // end.
  const std::vector<std::string> heads = {
      "\r\n\r\n",
      "POST /\r\n\r\n",
      "POST / SPDY/3\r\n\r\n",
      "PO ST / HTTP/1.1\r\n\r\n",
      "POST / HTTP/1.1\r\nno colon here\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n",
      "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
      "POST / HTTP/1.1\r\nAuthorization: Bearer a\r\nAuthorization: Bearer b\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(kMaxRequestBody + 1) + "\r\n\r\n",
      "POST / HTTP/1.1\r\nX: " + std::string(kMaxRequestHead, 'a') + "\r\n\r\n",
  };
  for (const auto& head : heads) {
    RequestScan scan = scan_request(head);
    EXPECT_EQ(scan.status, ScanStatus::malformed) << head.substr(0, 80);
    EXPECT_FALSE(scan.problem.empty());
  }
  // A head that never ends is turned down once it is longer than the limit.
  EXPECT_EQ(scan_request(std::string(kMaxRequestHead, 'a')).status, ScanStatus::incomplete);
  EXPECT_EQ(scan_request(std::string(kMaxRequestHead + 1, 'a')).status, ScanStatus::malformed);
}

TEST(ReplyHead, NamesStatusLengthAndClose) {
  // The whole head is compared, so header order and the closing empty line are fixed as well.
  EXPECT_EQ(reply_head(401, 12),
            "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: 12\r\n"
            "Connection: close\r\n\r\n");
}

}  // namespace

}  // namespace devnode
