// The floor of printing a large reply: start a process, connect to the port on loopback, send one fixed
// POST and pass the reply's body to standard output as it arrives, unparsed, through one static 1 MiB
// buffer (nothing is held, no fresh memory is touched after the first reads). Built for Linux (read and
// write) and, with mingw-w64, for wine (Winsock's recv and WriteFile).
// Usage: transfer_floor PORT
#include "loopback.h"

#include <stdio.h>
#include <string.h>

static const char body[] = "{\"method\":\"getblock\",\"params\":[\"00ab\",2]}";
static char buf[1 << 20];

#ifdef _WIN32
static int receive(socket_t s, char *to, size_t size) { return recv(s, to, (int)size, 0); }
static int put(const char *p, size_t n) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (n > 0) {
    DWORD done = 0;
    if (!WriteFile(out, p, (DWORD)n, &done, NULL)) return 0;
    p += done;
    n -= done;
  }
  return 1;
}
#else
static int receive(socket_t s, char *to, size_t size) { return (int)read(s, to, size); }
static int put(const char *p, size_t n) {
  while (n > 0) {
    ssize_t done = write(1, p, n);
    if (done <= 0) return 0;
    p += done;
    n -= (size_t)done;
  }
  return 1;
}
#endif

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  socket_t s = connect_loopback(argv[1]);
  if (s == NO_SOCKET) return 1;
  char request[256];
  int length = snprintf(request, sizeof request,
                        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer benchtoken\r\n"
                        "Content-Length: %u\r\n\r\n%s",
                        (unsigned)strlen(body), body);
  if (send(s, request, length, 0) != length) return 1;
  // The head ends at the first blank line; a byte-wise match carries over from one read to the next.
  static const char blank_line[] = "\r\n\r\n";
  size_t matched = 0;
  int in_body = 0;
  int n;
  while ((n = receive(s, buf, sizeof buf)) > 0) {
    const char *p = buf;
    const char *end = buf + n;
    while (!in_body && p != end) {
      matched = *p == blank_line[matched] ? matched + 1 : *p == '\r';
      ++p;
      in_body = matched == 4;
    }
    if (p != end && !put(p, (size_t)(end - p))) return 1;
  }
  return in_body && n == 0 ? 0 : 1;
}
