// The floor of a one-shot RPC client: start a process, connect to the port on loopback, send one fixed
// POST, read the reply until the server closes, exit. Built for Linux and, with mingw-w64, for wine.
// Usage: connect_floor PORT
#include "loopback.h"

#include <string.h>

#ifdef _WIN32
#define close closesocket
#endif

static const char request[] =
    "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer benchtoken\r\nContent-Length: 38\r\n\r\n"
    "{\"method\":\"getblockcount\",\"params\":[]}";

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  socket_t fd = connect_loopback(argv[1]);
  if (fd == NO_SOCKET) return 1;
  if (send(fd, request, (int)strlen(request), 0) != (ssize_t)strlen(request)) return 1;
  char buf[4096];
  ssize_t n;
  size_t total = 0;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) total += (size_t)n;
  close(fd);
  return total > 0 ? 0 : 1;
}
