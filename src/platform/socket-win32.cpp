/*
 * Implements host lookup and blocking TCP streams and listeners on Winsock. Looking up a name,
 * connecting and binding each start Winsock first; the other operations work on sockets that came
 * from those calls and rely on it being up. A new socket is handed to its owning object before it
 * is configured, so an early error return closes it. Error codes come from Winsock's own
 * last-error value and are read before that closing can change it.
 */
#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <new>

#include "platform/socket_address.h"

namespace platform {

namespace {

// The class keeps handles as plain integers. INVALID_SOCKET has all bits set and so turns into -1,
// which is kClosedSocket.
SOCKET socket_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// Call it straight after the failing call, before another Winsock call can replace the code.
OsError last_socket_error() { return os_error(WSAGetLastError()); }

// Winsock must be started once before its first use; it stays up until the process ends.
std::optional<OsError> start_winsock() {
  // A static local is initialised once even when several threads arrive together. A failure is
  // remembered too: later calls return the same error and do not try again.
  static const int status = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  // WSAStartup returns its error code directly; WSAGetLastError cannot be used for it.
  if (status != 0) return os_error(status);
  return std::nullopt;
}

bool set_blocking(SOCKET socket, bool blocking) {
  // FIONBIO takes the opposite sense: 1 switches blocking off.
  u_long non_blocking = blocking ? 0 : 1;
  return ioctlsocket(socket, FIONBIO, &non_blocking) == 0;
}

// Waits for a non-blocking connect to finish; nullopt means the time ran out.
std::optional<int> finish_connect(SOCKET socket, std::chrono::milliseconds timeout) {
  // Winsock reports a finished connect in the write set but a failed one in the exception set.
  // Watching the write set alone, a refusal would go unnoticed until the time ran out.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  FD_SET(socket, &failed);
  timeval limit{};
  // Split into whole seconds and microseconds: 1500 ms gives tv_sec 1 and tv_usec 500000.
  limit.tv_sec = static_cast<long>(timeout.count() / 1000);
  limit.tv_usec = static_cast<long>(timeout.count() % 1000 * 1000);
  // Winsock ignores the first argument, which elsewhere is the highest descriptor plus one.
  int ready = select(0, nullptr, &writable, &failed, &limit);
  if (ready == SOCKET_ERROR) return WSAGetLastError();
  if (ready == 0) return std::nullopt;
  // Whichever set woke the wait, SO_ERROR gives the result, 0 meaning connected.
  int error = 0;
  int length = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) return WSAGetLastError();
  return error;
}

}  // namespace

// The second parameter is there for the shared declaration and is not used: the status is itself a
// Winsock code that os_error can describe.
ResolveError resolve_failure(int status, int) {
  if (status == EAI_MEMORY) throw std::bad_alloc();
  return {os_error(status).describe()};
}

std::expected<std::vector<IpAddress>, ResolveError> resolve_host(std::string_view host) {
  // Literals come before the start of Winsock, so they give an address even where it cannot be
  // started.
  if (auto literal = parse_ipv4(host)) return std::vector<IpAddress>{*literal};
  if (auto literal = parse_ipv6(host)) return std::vector<IpAddress>{*literal};
  if (auto error = start_winsock()) return std::unexpected(ResolveError{error->describe()});
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // The temporary string supplies the closing NUL and lives until the call has returned.
  int status = getaddrinfo(std::string(host).c_str(), nullptr, &hints, &list);
  if (status != 0) return std::unexpected(resolve_failure(status, 0));
  std::vector<IpAddress> addresses;
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    // Only IPv4 was asked for, so each entry holds a sockaddr_in; ntohl brings its address into
    // host order.
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    addresses.push_back(Ipv4Address{ntohl(address->sin_addr.s_addr)});
  }
  freeaddrinfo(list);
  return addresses;
}

std::expected<TcpStream, ConnectError> TcpStream::connect(const IpAddress& address, std::uint16_t port,
                                                         std::chrono::milliseconds timeout) {
  if (auto error = start_winsock()) return std::unexpected(ConnectError{*error});
  SocketAddress target = socket_address(address, port);
  // Not inheritable, since a child process holding a copy would keep the connection open after it
  // is closed here.
  SOCKET socket = WSASocketW(target.family(), SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return std::unexpected(ConnectError{last_socket_error()});
  TcpStream stream(static_cast<std::intptr_t>(socket));
  // Winsock makes an IPv6 socket IPv6-only; cleared, it reaches an IPv4-mapped address over IPv4 as Linux does.
  DWORD v6_only = FALSE;
  if (target.family() == AF_INET6 &&
      setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6_only), sizeof v6_only) != 0)
    return std::unexpected(ConnectError{last_socket_error()});
  if (!set_blocking(socket, false)) return std::unexpected(ConnectError{last_socket_error()});
  if (::connect(socket, target.get(), target.length) != 0) {
    // WSAEWOULDBLOCK is Winsock's way of saying that the connect is under way; any other code is
    // final.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return std::unexpected(ConnectError{last_socket_error()});
    std::optional<int> error = finish_connect(socket, timeout);
    // Left without an OS error, which marks the time-out.
    if (!error) return std::unexpected(ConnectError{});
    if (*error != 0) return std::unexpected(ConnectError{os_error(*error)});
  }
  // The stream promises blocking calls; left as it was, read_some would fail with WSAEWOULDBLOCK
  // whenever no data had arrived yet.
  if (!set_blocking(socket, true)) return std::unexpected(ConnectError{last_socket_error()});
  BOOL on = TRUE;
  if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) != 0)
    return std::unexpected(ConnectError{last_socket_error()});
  return stream;
}

void TcpStream::close() {
  // The handle is reset afterwards, so closing twice, or closing a stream that was moved from,
  // does nothing.
  if (handle_ != kClosedSocket) closesocket(socket_of(handle_));
  handle_ = kClosedSocket;
}

std::expected<void, OsError> TcpStream::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // Winsock takes the length as an int. A 3 GiB text (3221225472 bytes) is offered as 2147483647
    // bytes first and, if those all go, 1073741825 next.
    int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    int sent = send(socket_of(handle_), bytes.data(), chunk, 0);
    if (sent == SOCKET_ERROR) return std::unexpected(last_socket_error());
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

std::expected<std::size_t, OsError> TcpStream::read_some(std::span<char> buffer) {
  // Capping is harmless here, as a read may always return less than the buffer holds.
  int chunk = static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX));
  int got = recv(socket_of(handle_), buffer.data(), chunk, 0);
  if (got == SOCKET_ERROR) return std::unexpected(last_socket_error());
  return static_cast<std::size_t>(got);
}

void TcpStream::shutdown_write() { ::shutdown(socket_of(handle_), SD_SEND); }

std::expected<TcpListener, OsError> TcpListener::bind(const IpAddress& address, std::uint16_t port, int backlog) {
  if (auto error = start_winsock()) return std::unexpected(*error);
  SocketAddress local = socket_address(address, port);
  SOCKET socket = WSASocketW(local.family(), SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return std::unexpected(last_socket_error());
  // The requested port is only a first value; the bound one replaces it below.
  TcpListener listener(static_cast<std::intptr_t>(socket), port);
  // Exclusive use: on Windows, SO_REUSEADDR would let another program take the port from under us.
  BOOL on = TRUE;
  // Has to be set before bind, which is when the claim on the port is made.
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (::bind(socket, local.get(), local.length) != 0) return std::unexpected(last_socket_error());
  if (listen(socket, backlog) != 0) return std::unexpected(last_socket_error());
  // getsockname needs the full storage size going in. After binding port 0 this is where the port
  // the system picked becomes known.
  int length = sizeof local.storage;
  if (getsockname(socket, local.get(), &length) != 0) return std::unexpected(last_socket_error());
  listener.port_ = local.port();
  return listener;
}

void TcpListener::close() {
  if (handle_ != kClosedSocket) closesocket(socket_of(handle_));
  handle_ = kClosedSocket;
}

std::expected<TcpStream, OsError> TcpListener::accept() {
  // The leading colons are needed: inside the class, plain accept would find this member instead
  // of the Winsock function.
  SOCKET socket = ::accept(socket_of(handle_), nullptr, nullptr);
  if (socket == INVALID_SOCKET) return std::unexpected(last_socket_error());
  return TcpStream(static_cast<std::intptr_t>(socket));
}

}  // namespace platform
