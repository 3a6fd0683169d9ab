// send_rpc from the command line, for exchanges with servers written by others:
//   http_probe PORT TOKEN BODY
// prints "ok" or "error", a line feed, then the reply text or the failure's message.

#include <cstdio>
#include <string>

#include "rpc/request.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: http_probe PORT TOKEN BODY\n", stderr);
    return 2;
  }
  rpc::NodeEndpoint endpoint{static_cast<std::uint16_t>(std::stoul(argv[1])), argv[2]};
  auto reply = rpc::send_rpc(endpoint, argv[3]);
  std::string out = reply ? "ok\n" + std::string(*reply) : "error\n" + reply.error().message;
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
