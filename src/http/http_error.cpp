/*
 * Joins the parts of an HTTP failure into one line, from the URL down to the lowest cause, leaving
 * out parts that are not set.
 */
#include "http/http_error.h"

namespace http {

namespace {

// The fixed text of a kind ("Bad URL", "Network Error", ...).
std::string_view kind_text(ErrorKind kind) {
  // There is no default case, so compilers can warn when a new kind lacks a text.
  switch (kind) {
    case ErrorKind::bad_url: return "Bad URL";
    case ErrorKind::unknown_scheme: return "Unknown Scheme";
    case ErrorKind::dns_failed: return "Dns Failed";
    case ErrorKind::connection_failed: return "Connection Failed";
    case ErrorKind::too_many_redirects: return "Too Many Redirects";
    case ErrorKind::bad_status: return "Bad Status";
    case ErrorKind::bad_header: return "Bad Header";
    case ErrorKind::io: return "Network Error";
  }
  return "Network Error";
}

}  // namespace

// An io failure with only the cause "reset" reads "Network Error: reset".
std::string HttpError::text() const {
  std::string result;
  if (url) result += *url + ": ";
  result += kind_text(kind);
  if (message) result += ": " + *message;
  if (cause) result += ": " + *cause;
  return result;
}

}  // namespace http
