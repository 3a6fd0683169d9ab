/*
 * Implements host lookup and blocking TCP streams and listeners on POSIX sockets. The functions
 * that make a socket hand the descriptor to a TcpStream or TcpListener at once and then set it up
 * through the raw number, so an early error return also closes it. Connecting runs in non-blocking
 * mode with a deadline and goes back to blocking before the stream is given out. A wait, send,
 * receive or accept cut short by a signal is started again; other failures become values built
 * from errno right after the call.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>

#include "platform/socket_address.h"

namespace platform {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

// Waits for a non-blocking connect to finish; nullopt means the time ran out.
std::optional<int> finish_connect(int fd, std::chrono::milliseconds timeout) {
  // Fixed once, so a wait restarted after a signal gets only the rest: interrupted 2000 ms into a
  // 5000 ms time-out, the next poll is given about 3000.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative time would make poll wait without limit, so it must not get that far. The cast
    // cuts fractions off: with 0.4 ms left the count is 0 and the time is up.
    if (left.count() <= 0) return std::nullopt;
    pollfd entry{fd, POLLOUT, 0};
    int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (ready == 0) return std::nullopt;
    // Being writable says only that the attempt has ended, since a failed connect wakes poll too.
    // SO_ERROR tells the outcome: 0 for connected, otherwise an errno value such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

}  // namespace

ResolveError resolve_failure(int status, int error) {
  if (status == EAI_MEMORY) throw std::bad_alloc();
  // errno counts only with EAI_SYSTEM; beside any other status it may be left over from an
  // unrelated call.
  if (status == EAI_SYSTEM && error != 0) return {os_error(error).describe()};
  return {gai_strerror(status)};
}

std::expected<std::vector<IpAddress>, ResolveError> resolve_host(std::string_view host) {
  // Literals are answered before the resolver is asked, which is also why an IPv6 literal works
  // although the lookup below wants IPv4 only.
  if (auto literal = parse_ipv4(host)) return std::vector<IpAddress>{*literal};
  if (auto literal = parse_ipv6(host)) return std::vector<IpAddress>{*literal};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // The view need not end in a NUL, so it is copied; doing that before errno is cleared keeps the
  // allocation from setting it again.
  const std::string name(host);
  // Cleared first: a resolver module may fail with EAI_SYSTEM and leave errno as the program's last call set it.
  errno = 0;
  int status = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (status != 0) return std::unexpected(resolve_failure(status, errno));
  std::vector<IpAddress> addresses;
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    addresses.push_back(Ipv4Address{ntohl(address->sin_addr.s_addr)});
  }
  freeaddrinfo(list);
  return addresses;
}

std::expected<TcpStream, ConnectError> TcpStream::connect(const IpAddress& address, std::uint16_t port,
                                                         std::chrono::milliseconds timeout) {
  SocketAddress target = socket_address(address, port);
  // Made non-blocking, so that the connect can be given up on in time.
  int fd = socket(target.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(ConnectError{last_os_error()});
  // From here the stream owns the descriptor, and each return below relies on that to close it.
  TcpStream stream(fd);
  // Cleared whatever the system's default, so that an IPv4-mapped address is reached over IPv4 everywhere.
  int v6_only = 0;
  if (target.family() == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6_only, sizeof v6_only) != 0)
    return std::unexpected(ConnectError{last_os_error()});
  if (::connect(fd, target.get(), target.length) != 0) {
    // EINPROGRESS means the handshake goes on in the background; a connect that succeeds at once
    // skips the wait.
    if (errno != EINPROGRESS) return std::unexpected(ConnectError{last_os_error()});
    std::optional<int> error = finish_connect(fd, timeout);
    // An error without an OS part is how a time-out is told from a refusal.
    if (!error) return std::unexpected(ConnectError{});
    if (*error != 0) return std::unexpected(ConnectError{os_error(*error)});
  }
  // Blocking from here on: O_NONBLOCK was its only status flag.
  if (fcntl(fd, F_SETFL, 0) != 0) return std::unexpected(ConnectError{last_os_error()});
  int on = 1;
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return std::unexpected(ConnectError{last_os_error()});
  return stream;
}

void TcpStream::close() {
  // Resetting the handle makes a second close do nothing, so a number the system has since given
  // to another file is not closed by mistake.
  if (handle_ != kClosedSocket) ::close(fd_of(handle_));
  handle_ = kClosedSocket;
}

std::expected<void, OsError> TcpStream::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a peer that went away is an error value here, never a signal.
    ssize_t sent = send(fd_of(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    // send may take only part: if 3 of 10 bytes went, the next round offers the other 7. After an
    // error the caller does not learn how many bytes had already gone.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

std::expected<std::size_t, OsError> TcpStream::read_some(std::span<char> buffer) {
  for (;;) {
    ssize_t got = recv(fd_of(handle_), buffer.data(), buffer.size(), 0);
    // An empty buffer would also give 0, which callers read as the peer's end, so pass room for at
    // least one byte.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(last_os_error());
  }
}

void TcpStream::shutdown_write() { ::shutdown(fd_of(handle_), SHUT_WR); }

std::expected<TcpListener, OsError> TcpListener::bind(const IpAddress& address, std::uint16_t port, int backlog) {
  SocketAddress local = socket_address(address, port);
  int fd = socket(local.family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(last_os_error());
  TcpListener listener(fd, port);
  int on = 1;
  // Lets the port be bound again while old connections on it linger in TIME_WAIT; it has to be set
  // before bind.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, local.get(), local.length) != 0) return std::unexpected(last_os_error());
  if (listen(fd, backlog) != 0) return std::unexpected(last_os_error());
  // Goes in as the room available and comes out as the size used. With port 0 the system chose the
  // number, so it is read back here and replaces the requested one.
  socklen_t length = sizeof local.storage;
  if (getsockname(fd, local.get(), &length) != 0) return std::unexpected(last_os_error());
  listener.port_ = local.port();
  return listener;
}

void TcpListener::close() {
  if (handle_ != kClosedSocket) ::close(fd_of(handle_));
  handle_ = kClosedSocket;
}

std::expected<TcpStream, OsError> TcpListener::accept() {
  for (;;) {
    // The close-on-exec flag is not taken over from the listener, so it is asked for again.
    int fd = accept4(fd_of(handle_), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return TcpStream(fd);
    if (errno != EINTR) return std::unexpected(last_os_error());
  }
}

}  // namespace platform
