// The floor of a one-shot RPC client: start a process, connect to the port on loopback, send one fixed
// POST, read the reply until the server closes, exit. Built for Linux and, with mingw-w64, for wine.
// Usage: connect_floor PORT
#ifdef _WIN32
#include <winsock2.h>
#define close closesocket
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <stdlib.h>
#include <string.h>

static const char request[] =
    "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer benchtoken\r\nContent-Length: 38\r\n\r\n"
    "{\"method\":\"getblockcount\",\"params\":[]}";

int main(int argc, char **argv) {
  if (argc != 2) return 2;
#ifdef _WIN32
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 1;
#endif
  int fd = (int)socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in addr = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[1]))};
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, (struct sockaddr *)&addr, sizeof addr) != 0) return 1;
  if (send(fd, request, (int)strlen(request), 0) != (ssize_t)strlen(request)) return 1;
  char buf[4096];
  ssize_t n;
  size_t total = 0;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) total += (size_t)n;
  close(fd);
  return total > 0 ? 0 : 1;
}
