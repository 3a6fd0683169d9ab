/*
 * Holds the part of the sockets that needs no system calls of its own: moving handles between
 * owners, closing them on destruction, and wording a connect error.
 */
#include "platform/socket.h"

namespace platform {

std::expected<TcpListener, OsError> TcpListener::bind_loopback(std::uint16_t port, int backlog) {
  return bind(Ipv4Address{0x7f000001}, port, backlog);
}

// Ownership of the handles: the same on every platform, only close() differs.
TcpStream::TcpStream(TcpStream&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosedSocket; }

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  // Without this check, assigning an object to itself would close its own socket.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kClosedSocket;
  }
  return *this;
}

TcpStream::~TcpStream() { close(); }

// Only the handle is reset; the source still reports its old port.
TcpListener::TcpListener(TcpListener&& other) noexcept : handle_(other.handle_), port_(other.port_) {
  other.handle_ = kClosedSocket;
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    // The old socket is closed before its handle is overwritten, or it would leak.
    close();
    handle_ = other.handle_;
    port_ = other.port_;
    other.handle_ = kClosedSocket;
  }
  return *this;
}

TcpListener::~TcpListener() { close(); }

std::string ConnectError::describe() const { return os ? os->describe() : "connection timed out"; }

}  // namespace platform
