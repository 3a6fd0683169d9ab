// wdmr-devnode: a stand-in node on the loopback address for trying wdmr-cli without a real node.

#include <array>
#include <cstddef>
#include <new>
#include <string>

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/parse_exit.h"
#include "cli/report.h"
#include "devnode_options.h"
#include "devnode_service.h"
#include "http_request.h"
#include "node/data_dir.h"
#include "node/network.h"
#include "node/path_rules.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/socket.h"

namespace {

// Set before the stop callback is installed, read by it.
platform::NativeString g_cookie_path;

// Called from three places: the stop callback, the normal end of run_devnode, and main's
// out-of-memory handler. It takes no arguments so that it can serve as the callback, which is why
// the path sits in a global.
void remove_cookie() { platform::remove_file(g_cookie_path); }

cli::ExitStatus fail(std::string_view message) {
  cli::write_stderr("wdmr-devnode: " + std::string(message) + "\n");
  return cli::ExitStatus::failure;
}

// Draws 32 random bytes and spells each as two hex digits, high half first, giving 64 characters.
// A byte of 0x3f, for example, becomes '3' and then 'f'.
std::expected<std::string, platform::OsError> fresh_token() {
  std::array<std::byte, 32> bytes{};
  if (auto filled = platform::random_bytes(bytes); !filled) return std::unexpected(filled.error());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (std::byte b : bytes) {
    token += kDigits[std::to_integer<unsigned>(b) >> 4];
    token += kDigits[std::to_integer<unsigned>(b) & 0xf];
  }
  return token;
}

/// Reads one request and answers it. A client that goes away early only loses its reply.
bool serve(platform::TcpStream& client, devnode::DevnodeService& service) {
  std::string received;
  std::array<char, 16 * 1024> chunk{};
  devnode::RequestScan scan;
  while (scan.status == devnode::ScanStatus::incomplete) {
    auto got = client.read_some(chunk);
    // A read error or an early end of the stream drops this client only; false keeps the accept
    // loop running.
    if (!got || *got == 0) return false;
    received.append(chunk.data(), *got);
    // Each scan starts again from the first byte, because the request's parts are views into
    // `received` and an append may move its buffer. Nothing is appended after a complete scan, so
    // the views hold while the service answers.
    scan = devnode::scan_request(received);
  }
  devnode::RpcAnswer answer =
      scan.status == devnode::ScanStatus::complete ? service.answer(scan.request) : service.reject(scan.problem);
  if (client.write_all(devnode::reply_head(answer.status, answer.body.size())) && client.write_all(answer.body)) {
    client.shutdown_write();
  }
  // The stop request counts even when writing the reply failed.
  return answer.stop;
}

cli::ExitStatus run_devnode(int argc, char** argv) {
  auto options = devnode::parse_devnode_options(platform::command_line_words(argc, argv));
  if (!options) return cli::print_parse_exit(options.error());

  auto network = node::parse_network(options->network);
  if (!network) return fail(network.error().message);
  auto data_dir = node::resolve_data_dir(options->datadir, *network);
  if (!data_dir) return fail(data_dir.error().message);
  std::string shown_dir = platform::display_form(*data_dir);
  if (auto made = platform::create_directories(*data_dir); !made) {
    return fail("cannot create " + shown_dir + ": " + made.error().describe());
  }

  std::uint16_t port = node::effective_rpc_port(*network, options->rpc_port);
  // Binding comes before the cookie is touched, so a run that cannot get its port leaves an
  // existing cookie file as it was.
  auto listener = platform::TcpListener::bind_loopback(port);
  if (!listener) {
    return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + listener.error().describe());
  }

  auto token = fresh_token();
  if (!token) return fail("no random bytes for the token: " + token.error().describe());
  g_cookie_path = node::join_native(*data_dir, {".cookie"});
  // Installed before the file is written, so that a stop arriving just after the write still
  // removes the cookie.
  platform::call_on_stop(remove_cookie);
  std::string shown_cookie = platform::display_form(g_cookie_path);
  if (auto written = platform::write_private_file(g_cookie_path, *token); !written) {
    return fail("cannot write " + shown_cookie + ": " + written.error().describe());
  }
  // The port is asked of the listener, since `port` may be 0 when any free one was requested.
  cli::write_stderr("listening on 127.0.0.1:" + std::to_string(listener->port()) + ", cookie " + shown_cookie + "\n");

  // The token is moved away here, so the cookie file has to be written earlier.
  devnode::DevnodeService service(std::move(*token));
  // Clients are served one at a time, and a failed accept is skipped.
  for (bool stop = false; !stop;) {
    auto client = listener->accept();
    if (!client) continue;
    stop = serve(*client, service);
  }
  remove_cookie();
  cli::write_stderr("stopped\n");
  return cli::ExitStatus::success;
}

}  // namespace

int main(int argc, char** argv) {
  platform::init_process();
  try {
    return static_cast<int>(cli::finish(run_devnode(argc, argv)));
  } catch (const std::bad_alloc&) {
    // The exception left run_devnode before its own cleanup, so the cookie is removed here.
    remove_cookie();
    cli::report_out_of_memory("wdmr-devnode: ");
  }
  return static_cast<int>(cli::ExitStatus::failure);
}
