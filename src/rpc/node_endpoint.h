#pragma once
// Where the node listens and the token it expects.

#include <cstdint>
#include <string>

namespace rpc {

struct NodeEndpoint {
  std::uint16_t port = 0;
  std::string token;  ///< already stripped of surrounding white space
};

}  // namespace rpc
