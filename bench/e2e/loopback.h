// What both floor clients do first: connect to a port on loopback, on Linux or (built with mingw-w64)
// on Windows.
#ifndef WDMR_BENCH_LOOPBACK_H
#define WDMR_BENCH_LOOPBACK_H

#ifdef _WIN32
#include <winsock2.h>  // brings windows.h after itself (the other order brings the older winsock.h)
typedef SOCKET socket_t;
#define NO_SOCKET INVALID_SOCKET
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int socket_t;
#define NO_SOCKET (-1)
#endif
#include <stdlib.h>

// A socket connected to 127.0.0.1:port, or NO_SOCKET.
static socket_t connect_loopback(const char *port) {
#ifdef _WIN32
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return NO_SOCKET;
#endif
  socket_t s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == NO_SOCKET) return NO_SOCKET;
  struct sockaddr_in addr = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(port))};
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(s, (struct sockaddr *)&addr, sizeof addr) == 0 ? s : NO_SOCKET;
}

#endif
