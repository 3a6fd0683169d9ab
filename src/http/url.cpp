/*
 * Turns URL text into a Url and resolves a location against a base one. parse_url and resolve_url
 * both clean the text and look for a scheme first; a text with its own host goes through
 * parse_authority_form, while a relative one keeps the base's host and replaces only the target.
 * For http and https the target is built by make_target, which removes dot segments and
 * percent-encodes. nullopt stands for text that can't be read as a URL.
 */
#include "http/url.h"

#include <vector>

#include "platform/socket.h"

namespace http {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A backslash counts as a slash, as browsers treat it in http and https URLs.
bool is_slash(char c) { return c == '/' || c == '\\'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Must stay in step with default_port: parse_authority_form dereferences its result for these
// schemes without a test.
bool is_special(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// What a browser strips before reading a URL: C0 controls and spaces at both ends, tabs and line breaks inside.
std::string clean(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') result += c;
  return result;
}

// The scheme before the first ':', lower-cased; nullopt when the text does not start with one.
std::optional<std::string> scheme_of(std::string_view text) {
  // A scheme has to begin with a letter, so "/a:b" and "1a:b" have none.
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  std::size_t i = 1;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  // Any valid run of characters before a colon counts, so "localhost:80" is read as the scheme
  // "localhost".
  if (i >= text.size() || text[i] != ':') return std::nullopt;
  std::string scheme;
  for (char c : text.substr(0, i)) scheme += lower(c);
  return scheme;
}

// Appends to `out`, encoding controls, space, DEL, non-ASCII bytes and whatever `also` lists: "a
// b" becomes "a%20b". '%' is not in either list used here, so existing escapes pass through and
// encoding a target a second time changes nothing.
void percent_encode(std::string& out, std::string_view text, std::string_view also) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || also.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

bool is_dot(std::string_view segment) { return segment == "." || segment == "%2e" || segment == "%2E"; }

bool is_double_dot(std::string_view segment) {
  // The shortest form is ".." and the longest "%2e%2e", six characters; other lengths need no
  // folding.
  if (segment.size() < 2 || segment.size() > 6) return false;
  std::string folded;
  for (char c : segment) folded += lower(c);
  return folded == ".." || folded == ".%2e" || folded == "%2e." || folded == "%2e%2e";
}

// An absolute path ("/..." with '\' read as '/') without its dot segments, percent-encoded.
std::string normalise_path(std::string_view path) {
  std::vector<std::string_view> segments;
  // The segments are views into this copy, so it must stay unchanged until the result is built.
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string_view rest = slashed;
  // Drops the leading slash; the path must therefore not be empty.
  rest.remove_prefix(1);
  for (;;) {
    std::size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    bool last = slash == std::string_view::npos;
    if (is_double_dot(segment)) {
      // Going above the root is ignored: "/../x" gives "/x".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end still names a directory, so an empty segment keeps the final
      // slash: "/a/b/.." becomes "/a/".
      if (last) segments.push_back("");
    } else if (is_dot(segment)) {
      if (last) segments.push_back("");
    } else {
      // Empty segments are kept too, so "/a//b" stays as it is.
      segments.push_back(segment);
    }
    if (last) break;
    rest.remove_prefix(slash + 1);
  }
  std::string result;
  for (std::string_view segment : segments) {
    result += '/';
    percent_encode(result, segment, "\"#<>?`{}");
  }
  if (result.empty()) result = "/";
  return result;
}

// A path and an optional query into a request target.
std::string make_target(std::string_view path, std::optional<std::string_view> query) {
  std::string target = normalise_path(path);
  if (query) {
    target += '?';
    // The set differs from the path's: a quote is encoded, while '?', '`' and braces stay.
    percent_encode(target, *query, "\"#<>'");
  }
  return target;
}

struct Parts {
  std::string_view path;
  // nullopt means there was no '?', while an empty query keeps it: "/a?" stays "/a?".
  std::optional<std::string_view> query;
};

// Splits what follows the authority into path and query; the fragment goes.
Parts split_rest(std::string_view rest) {
  // The fragment has to go first, since a '?' inside it starts no query: "/a#b?c" is just "/a".
  rest = rest.substr(0, rest.find('#'));
  std::size_t question = rest.find('?');
  if (question == std::string_view::npos) return {rest, std::nullopt};
  return {rest.substr(0, question), rest.substr(question + 1)};
}

// '%' is not in the list, so a host with percent escapes is refused, as is one with non-ASCII
// bytes.
bool valid_host_char(char c) {
  return is_alpha(c) || is_digit(c) || std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// "//" already skipped: reads [userinfo@]host[:port] and what follows, for an http or https URL.
std::optional<Url> parse_authority_form(std::string scheme, std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !is_slash(text[end]) && text[end] != '?' && text[end] != '#') ++end;
  std::string_view authority = text.substr(0, end);
  // The last '@' ends the user information, so "u@v@host" has the host "host". What stands before
  // it is discarded.
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 address has colons of its own: the port's comes after its closing bracket.
  std::size_t colon = authority.find(':', authority.starts_with('[') ? authority.find(']') : 0);
  std::string_view host = authority.substr(0, colon);
  Url url;
  // Set first, so a missing port and an empty one, as in "host:", both keep the default.
  url.port = *default_port(scheme);
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    if (!port.empty()) {
      std::uint32_t value = 0;
      for (char c : port) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, which also prevents overflow: from 65535 at most, one more
        // digit gives no more than 655359.
        if (value > 65535) return std::nullopt;
      }
      url.port = static_cast<std::uint16_t>(value);
    }
  }
  if (host.empty()) return std::nullopt;
  if (host.front() == '[') {
    // Catches both an unclosed bracket and text after it, as in "[::1]x".
    if (host.back() != ']') return std::nullopt;
    auto address = platform::parse_ipv6(host.substr(1, host.size() - 2));
    if (!address) return std::nullopt;
    // Written from the parsed address and not copied, so the host doesn't keep the spelling of the
    // input.
    url.host = "[" + platform::ipv6_text(*address) + "]";
  } else {
    for (char c : host) {
      if (!valid_host_char(c)) return std::nullopt;
      url.host += lower(c);
    }
  }
  url.scheme = std::move(scheme);
  std::string_view rest = text.substr(end);
  Parts parts = split_rest(rest);
  std::string path = parts.path.empty() ? std::string("/") : std::string(parts.path);
  url.target = make_target(path, parts.query);
  return url;
}

std::string_view skip_slashes(std::string_view text) {
  while (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view base_path(const Url& base) { return std::string_view(base.target).substr(0, base.target.find('?')); }

std::optional<std::string_view> base_query(const Url& base) {
  std::size_t question = base.target.find('?');
  if (question == std::string::npos) return std::nullopt;
  return std::string_view(base.target).substr(question + 1);
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

// Without the brackets of an IPv6 host. The view points into `host` and lasts no longer than it.
std::string_view Url::hostname() const {
  std::string_view name = host;
  if (name.starts_with('[')) name = name.substr(1, name.size() - 2);
  return name;
}

std::string Url::authority() const {
  auto implied = default_port(scheme);
  // The port shows only when it differs from the scheme's default, or when the scheme has none.
  if (implied && *implied == port) return host;
  return host + ":" + std::to_string(port);
}

std::string Url::to_string() const { return scheme + "://" + authority() + target; }

std::optional<Url> parse_url(std::string_view text) {
  std::string cleaned = clean(text);
  auto scheme = scheme_of(cleaned);
  if (!scheme) return std::nullopt;
  std::string_view rest = std::string_view(cleaned).substr(scheme->size() + 1);
  if (!is_special(*scheme)) {
    // Only the scheme matters here: no other scheme can be fetched.
    Url url;
    url.scheme = *scheme;
    url.target = std::string(rest);
    return url;
  }
  return parse_authority_form(*scheme, skip_slashes(rest));
}

std::optional<Url> resolve_url(const Url& base, std::string_view location) {
  std::string cleaned = clean(location);
  std::string_view text = cleaned;
  // A location with a scheme is normally complete and goes to parse_url; the exception continues
  // below as a relative one, so "http:c" against an http base acts like "c".
  if (auto scheme = scheme_of(text)) {
    std::string_view rest = text.substr(scheme->size() + 1);
    // "http:path" without slashes is relative when the scheme is the base's own.
    if (*scheme != base.scheme || !is_special(*scheme) || (!rest.empty() && is_slash(rest.front())))
      return parse_url(text);
    text = rest;
  }
  // Other schemes have no path to resolve against, so with such a base only a complete location
  // works.
  if (!is_special(base.scheme)) return std::nullopt;
  // "//other/x" takes only the scheme from the base; host and port come from the location.
  if (text.size() >= 2 && is_slash(text[0]) && is_slash(text[1]))
    return parse_authority_form(base.scheme, skip_slashes(text));
  // Scheme, host and port carry over; the branches below replace just the target.
  Url url = base;
  if (text.empty() || text.front() == '#') {
    url.target = make_target(base_path(base), base_query(base));
    return url;
  }
  // Keeps the path and swaps the query: "?q=1" against "/a/b?old" gives "/a/b?q=1".
  if (text.front() == '?') {
    std::string_view query = text.substr(1);
    url.target = make_target(base_path(base), query.substr(0, query.find('#')));
    return url;
  }
  Parts parts = split_rest(text);
  if (is_slash(text.front())) {
    url.target = make_target(parts.path, parts.query);
    return url;
  }
  std::string_view directory = base_path(base);
  // Cuts after the last slash of the path: "/a/b" with "c" gives "/a/c", and with "../c" the
  // joined "/a/../c" normalises to "/c". base_path has already removed the query, so a slash in
  // there can't mislead the search.
  directory = directory.substr(0, directory.rfind('/') + 1);
  std::string path(directory);
  path += parts.path;
  url.target = make_target(path, parts.query);
  return url;
}

}  // namespace http
