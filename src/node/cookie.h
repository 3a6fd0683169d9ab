#pragma once
// The bearer token the node leaves in `.cookie` in its data directory. The client only reads it, and the
// token never appears in a message.

#include <expected>
#include <string>

#include "cli/cli_error.h"
#include "node/network.h"
#include "platform/platform.h"

namespace node {

/// Where the data directory came from: the user's choice gets no hint at another one.
enum class DataDirSource {
  datadir_option,  ///< given with --datadir
  node_default,    ///< the node's default location
};

/// The trimmed UTF-8 content of `.cookie` in the data directory (possibly empty). On failure the message
/// names the cookie path and, for the node's default location, points at `data/<network>` in the working
/// directory when a cookie is there; the read failure is the cause.
std::expected<std::string, cli::CliError> read_cookie_token(const platform::NativeString& data_dir,
                                                            DataDirSource source, Network network);

}  // namespace node
