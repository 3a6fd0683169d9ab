#pragma once
// Blocking TCP over IPv4 and IPv6: what an HTTP client and a loopback test server need, nothing more.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace platform {

/// An IPv4 address in host byte order.
struct Ipv4Address {
  std::uint32_t value = 0;
  bool operator==(const Ipv4Address&) const = default;
};

/// An IPv6 address, its sixteen bytes in network order.
struct Ipv6Address {
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const Ipv6Address&) const = default;
};

/// ::1
inline constexpr Ipv6Address kIpv6Loopback{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

using IpAddress = std::variant<Ipv4Address, Ipv6Address>;

/// The address of a dotted-quad literal ("127.0.0.1"); nullopt for anything else.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);
/// The address of an IPv6 literal without brackets or zone ("::1", "2001:db8::7", "::ffff:1.2.3.4"), read by
/// the rules browsers use for URL hosts; nullopt for anything else.
std::optional<Ipv6Address> parse_ipv6(std::string_view text);
/// The shortest form browsers write: lower-case hex groups without leading zeros, the first longest run of
/// two or more zero groups as "::" ("2001:db8::7", "::ffff:102:304").
std::string ipv6_text(const Ipv6Address& address);

/// Why a host name gave no address: the resolver's own text.
struct ResolveError {
  std::string text;
};

/// Why the system resolver failed: `status` is what getaddrinfo returned and `error` the errno it left,
/// which POSIX's EAI_SYSTEM points to (unless it is 0: then the resolver's own text); Windows needs only
/// `status`, a Winsock code. Memory running out in the resolver throws std::bad_alloc, as any allocation does.
ResolveError resolve_failure(int status, int error);

/// The addresses of a host: an IPv4 or IPv6 literal (without brackets) as it is, a name through the system
/// resolver (IPv4 only). An empty list is not a failure; the caller decides what that means.
std::expected<std::vector<IpAddress>, ResolveError> resolve_host(std::string_view host);

/// Why a connect failed: the system refused it, or the time ran out (no OS error then).
struct ConnectError {
  std::optional<OsError> os;

  /// The system's description, or "connection timed out".
  std::string describe() const;
};

/// The handle value of a socket that is closed or was moved from (-1 and INVALID_SOCKET alike).
inline constexpr std::intptr_t kClosedSocket = -1;

/// One connected TCP socket; closed when destroyed.
class TcpStream {
 public:
  /// Connects within the time-out, then switches on TCP no-delay. Reads and writes block without limit.
  static std::expected<TcpStream, ConnectError> connect(const IpAddress& address, std::uint16_t port,
                                                        std::chrono::milliseconds timeout);

  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream();

  /// Sends every byte, retrying short writes.
  std::expected<void, OsError> write_all(std::string_view bytes);
  /// Reads what has arrived, at least one byte; 0 means the peer closed its side.
  std::expected<std::size_t, OsError> read_some(std::span<char> buffer);
  /// Tells the peer no more bytes will come (the read side stays open).
  void shutdown_write();

 private:
  friend class TcpListener;
  explicit TcpStream(std::intptr_t handle) : handle_(handle) {}
  void close();
  std::intptr_t handle_;
};

/// A listening socket on a loopback address; closed when destroyed.
class TcpListener {
 public:
  /// Binds 127.0.0.1:port (0 = any free port) and listens.
  static std::expected<TcpListener, OsError> bind_loopback(std::uint16_t port, int backlog = 16);
  /// Binds address:port (0 = any free port) and listens.
  static std::expected<TcpListener, OsError> bind(const IpAddress& address, std::uint16_t port, int backlog = 16);

  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  ~TcpListener();

  /// The port actually bound.
  std::uint16_t port() const { return port_; }
  /// Waits for the next connection.
  std::expected<TcpStream, OsError> accept();

 private:
  TcpListener(std::intptr_t handle, std::uint16_t port) : handle_(handle), port_(port) {}
  void close();
  std::intptr_t handle_;
  std::uint16_t port_;
};

}  // namespace platform
