#pragma once
// The dev node's command line: wdmr-devnode [--network NETWORK] [--datadir DIR] [--rpc-port PORT].

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "args/parser.h"
#include "platform/platform.h"

namespace devnode {

struct DevnodeOptions {
  std::string network = "regtest";
  std::optional<platform::NativeString> datadir;
  std::optional<std::uint16_t> rpc_port;  ///< 0 asks the OS for a free port
};

/// Reads the process's words (the first names the program); help or a rejection is the parser's exit.
std::expected<DevnodeOptions, args::ParseExit> parse_devnode_options(const std::vector<platform::NativeString>& words);

}  // namespace devnode
