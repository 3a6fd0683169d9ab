/*
 * Converts between an IpAddress with a port and the sockaddr form the system calls take. The
 * result is handed to connect or bind, and getsockname can write into the same storage, after
 * which the port is read back.
 */
#pragma once
// The socket address of an IpAddress and port, for both socket halves: the sockaddr types are the same
// on both systems.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <variant>

#include "platform/socket.h"

namespace platform {

// The storage fits either family and starts zeroed, so fields not set below, such as the IPv6
// scope, stay 0.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  int family() const { return storage.ss_family; }
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }

  std::uint16_t port() const {
    return ntohs(family() == AF_INET ? reinterpret_cast<const sockaddr_in*>(&storage)->sin_port
                                     : reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  }
};

inline SocketAddress socket_address(const IpAddress& address, std::uint16_t port) {
  SocketAddress result;
  if (const auto* v4 = std::get_if<Ipv4Address>(&address)) {
    auto* in = reinterpret_cast<sockaddr_in*>(&result.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    // The IPv4 value is swapped to network order; the IPv6 bytes below already have it and are
    // copied.
    in->sin_addr.s_addr = htonl(v4->value);
    result.length = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    std::memcpy(&in6->sin6_addr, std::get<Ipv6Address>(address).bytes.data(), 16);
    result.length = sizeof *in6;
  }
  return result;
}

}  // namespace platform
