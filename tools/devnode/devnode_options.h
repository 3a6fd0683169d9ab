#pragma once
// The dev node's command line: wdmr-devnode [--network NETWORK] [--datadir DIR] [--rpc-port PORT].

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "platform/platform.h"

struct DevnodeOptions {
  std::string network = "regtest";
  std::optional<platform::NativeString> datadir;
  std::optional<std::uint16_t> rpc_port;  ///< 0 asks the OS for a free port
};

/// Help (status success, for stdout) or a rejected command line (status usage, for stderr).
struct DevnodeOptionsExit {
  ExitStatus status;
  std::string text;
};

std::expected<DevnodeOptions, DevnodeOptionsExit> parse_devnode_options(
    const std::vector<platform::NativeString>& words);
