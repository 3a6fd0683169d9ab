/*
 * Checks reading, printing and resolving of URLs, mostly by comparing the printed form of a result
 * with the expected text, so one table row covers reading and printing together. The printing test
 * therefore builds its values by hand and does not depend on the parser. In the tables, a null
 * expected text marks input that must yield nullopt.
 */
#include "http/url.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(Url, PrintsWithoutTheDefaultPort) {
  EXPECT_EQ((Url{"http", "127.0.0.1", 39332, "/"}).to_string(), "http://127.0.0.1:39332/");
  EXPECT_EQ((Url{"http", "127.0.0.1", 80, "/"}).to_string(), "http://127.0.0.1/");
  EXPECT_EQ((Url{"https", "h", 443, "/a?b"}).to_string(), "https://h/a?b");
  // The default port depends on the scheme: 80 is dropped for http above but has to be shown for
  // https.
  EXPECT_EQ((Url{"https", "h", 80, "/"}).authority(), "h:80");
}

TEST(Url, ParsesAbsoluteForms) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not a URL
  };
  const Case cases[] = {
      {"http://127.0.0.1:39332/", "http://127.0.0.1:39332/"},
      {"HTTP://Example.COM", "http://example.com/"},
      {"http://h:80/p", "http://h/p"},
      {"http://h:/p", "http://h/p"},
      {"http://user:pw@h:81/p", "http://h:81/p"},
      {"http:\\\\h\\a\\b", "http://h/a/b"},
      {"  http://h/a b\t\n ", "http://h/a%20b"},
      {"http://h/x#frag", "http://h/x"},
      {"http://h/?q=\"1\"", "http://h/?q=%221%22"},
      {"http://h:65535/", "http://h:65535/"},
      {"http://h:65536/", nullptr},
      {"http://h:8x/", nullptr},
      {"http:///p", "http://p/"},
      {"http://a b/", nullptr},
      {"http://[::1]/", "http://[::1]/"},
      {"no scheme", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.text);
    if (!c.expected) {
      // The message is evaluated only when the expectation fails, which is when url holds a value
      // to print.
      EXPECT_FALSE(url) << c.text << " gave " << url->to_string();
    } else {
      // ASSERT ends the whole test here, because the next line dereferences url.
      ASSERT_TRUE(url) << c.text;
      EXPECT_EQ(url->to_string(), c.expected) << c.text;
    }
  }
}

TEST(Url, OtherSchemesKeepOnlyTheirName) {
  auto url = parse_url("ftp://h/x");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "ftp");
  auto mail = parse_url("MailTo:someone");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->scheme, "mailto");
}

TEST(Url, ResolvesRedirectLocations) {
  // Two directories, a last segment and a query show what each form replaces: "d" replaces
  // "c?x=1", "?q=2" keeps the path /a/b/c, and an empty or fragment-only location keeps the query
  // as well.
  const Url base{"http", "127.0.0.1", 39332, "/a/b/c?x=1"};
  struct Case {
    const char* location;
    const char* expected;  // nullptr: cannot be resolved
  };
  // A location that repeats the base's scheme without a slash is relative, so "http:d" gives
  // /a/b/d, while "http:/d" names the host d. Surplus ".." segments stop at the root, and "%2e%2E"
  // counts as "..".
  const Case cases[] = {
      {"http://other:8080/p?q", "http://other:8080/p?q"},
      {"https://secure/", "https://secure/"},
      {"//other:81/p", "http://other:81/p"},
      {"//other", "http://other/"},
      {"/root", "http://127.0.0.1:39332/root"},
      {"/x/../y/./z", "http://127.0.0.1:39332/y/z"},
      {"/x/..", "http://127.0.0.1:39332/"},
      {"/../../..", "http://127.0.0.1:39332/"},
      {"/x/%2e%2E/y", "http://127.0.0.1:39332/y"},
      {"d", "http://127.0.0.1:39332/a/b/d"},
      {"d/e?f", "http://127.0.0.1:39332/a/b/d/e?f"},
      {"../d", "http://127.0.0.1:39332/a/d"},
      {"../../../../d", "http://127.0.0.1:39332/d"},
      {".", "http://127.0.0.1:39332/a/b/"},
      {"..", "http://127.0.0.1:39332/a/"},
      {"?q=2", "http://127.0.0.1:39332/a/b/c?q=2"},
      {"?a?b#f", "http://127.0.0.1:39332/a/b/c?a?b"},
      {"#frag", "http://127.0.0.1:39332/a/b/c?x=1"},
      {"", "http://127.0.0.1:39332/a/b/c?x=1"},
      {"http:d", "http://127.0.0.1:39332/a/b/d"},
      {"http:/d", "http://d/"},
      {"\\root", "http://127.0.0.1:39332/root"},
      {"/caf\xc3\xa9", "http://127.0.0.1:39332/caf%C3%A9"},
      {"http://", nullptr},
      {"//", nullptr},
      {"http://h:99999/", nullptr},
      {"http://bad host/", nullptr},
      {"http://[::1]:8080/p", "http://[::1]:8080/p"},
      {"//[0:0::1]", "http://[::1]/"},
      {"http://u@[2001:DB8::1]:80/", "http://[2001:db8::1]/"},
      {"http://[::1/", nullptr},
      {"http://[::1]x/", nullptr},
      {"http://[::1]:x/", nullptr},
      {"http://[::g]/", nullptr},
      {"http://[]/", nullptr},
      {"http://::1/", nullptr},
  };
  for (const Case& c : cases) {
    auto url = resolve_url(base, c.location);
    if (!c.expected) {
      EXPECT_FALSE(url) << c.location << " gave " << url->to_string();
    } else {
      ASSERT_TRUE(url) << c.location;
      EXPECT_EQ(url->to_string(), c.expected) << c.location;
    }
  }
}

TEST(Url, HostnameDropsTheBracketsOfAnIpv6Address) {
  // hostname returns a view, and the parsed temporary it comes from lives until the comparison is
  // done.
  EXPECT_EQ(parse_url("http://[::1]:9/")->hostname(), "::1");
  EXPECT_EQ(parse_url("http://Node:9/")->hostname(), "node");
}

TEST(Url, ResolvesAgainstTheRoot) {
  const Url base{"http", "127.0.0.1", 39332, "/"};
  // With the root as base, the joined path must keep exactly one leading slash.
  EXPECT_EQ(resolve_url(base, "a/b")->to_string(), "http://127.0.0.1:39332/a/b");
  EXPECT_EQ(resolve_url(base, "ftp://x/")->scheme, "ftp");
}

}  // namespace
}  // namespace http
