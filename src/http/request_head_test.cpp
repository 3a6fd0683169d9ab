/*
 * Compares whole request heads byte for byte, so order, spacing and line endings are all fixed,
 * and checks which header fields are refused.
 */
#include "http/request_head.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(RequestHead, LinesInTheirOrder) {
  // 39332 is not the default port of http, so it has to appear in the Host line.
  const Url url{"http", "127.0.0.1", 39332, "/"};
  const Header auth{"Authorization", "Bearer T"};
  EXPECT_EQ(write_request_head("POST", url, "agent/1.0", std::span(&auth, 1), 38),
            "POST / HTTP/1.1\r\n"
            "Host: 127.0.0.1:39332\r\n"
            "User-Agent: agent/1.0\r\n"
            "Accept: */*\r\n"
            "Authorization: Bearer T\r\n"
            "Content-Length: 38\r\n"
            "\r\n");
}

TEST(RequestHead, DefaultPortBlankValuesAndNoLength) {
  const Url url{"http", "127.0.0.1", 80, "/x?y"};
  // The tab and spaces at both ends go, leaving just "Bearer"; port 80 is likewise dropped from
  // Host.
  const Header auth{"Authorization", " \tBearer \t"};
  EXPECT_EQ(write_request_head("GET", url, "agent/1.0", std::span(&auth, 1), std::nullopt),
            "GET /x?y HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\n"
            "User-Agent: agent/1.0\r\n"
            "Accept: */*\r\n"
            "Authorization: Bearer\r\n"
            "\r\n");
}

TEST(RequestHead, CheckNamesTheFieldNeverTheValue) {
  struct Case {
    Header header;
    bool ok;
  };
  // The explicit length 8 keeps the zero byte, which a plain literal would lose by ending the
  // string there. The other refused values hold non-ASCII bytes, line breaks or DEL.
  const Case cases[] = {
      {{"Authorization", "Bearer abc~!\t "}, true},
      {{"Authorization", "Bearer "}, true},
      {{"Authorization", "\xef\xbb\xbf" "secret"}, false},
      {{"Authorization", "Bearer sec\nret"}, false},
      {{"Authorization", "Bearer sec\rret"}, false},
      {{"Authorization", std::string("Bearer \0", 8)}, false},
      {{"Authorization", "Bearer \x7f"}, false},
      {{"Bad Name", "v"}, false},
      {{"", "v"}, false},
  };
  for (const Case& c : cases) {
    auto checked = check_headers(std::span(&c.header, 1));
    EXPECT_EQ(checked.has_value(), c.ok) << testing::PrintToString(c.header.value);
    if (!checked) {
      EXPECT_EQ(checked.error().text(), "Bad Header: invalid header '" + c.header.name + "'");
      // The message may reach a log, so the value must not leak into it.
      EXPECT_EQ(checked.error().text().find("secret"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace http
