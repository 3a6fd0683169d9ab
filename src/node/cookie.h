#pragma once
// The bearer token the node leaves in `.cookie` in its data directory. The client only reads it, and the
// token never appears in a message.

#include <expected>
#include <string>

#include "cli/cli_error.h"
#include "node/network.h"
#include "platform/platform.h"

namespace node {

/// The trimmed UTF-8 content of `.cookie` in the data directory (possibly empty). On failure the message
/// names the cookie path and, unless the directory came from --datadir, points at `data/<network>` in the
/// working directory when a cookie is there; the read failure is the cause.
std::expected<std::string, cli::CliError> read_cookie_token(const platform::NativeString& data_dir,
                                                            bool from_datadir_option, Network network);

}  // namespace node
