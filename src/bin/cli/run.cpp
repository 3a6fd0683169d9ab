#include "bin/cli/run.h"

#include "cli/console.h"
#include "json/writer.h"
#include "node/cookie.h"
#include "node/data_dir.h"
#include "node/network.h"
#include "rpc/params.h"
#include "rpc/reply.h"
#include "rpc/request.h"

namespace cli {

// The indented result reaches standard output in the writer's pieces: each long enough to pass through
// uncopied rather than be gathered in stdout's buffer.
static_assert(json::kMinPrettyPiece >= kStdoutPassThrough);

std::expected<void, CliError> run(const CliCommand& command) {
  auto network = node::parse_network(command.network);
  if (!network) return std::unexpected(std::move(network.error()));
  auto data_dir = node::resolve_data_dir(command.datadir, *network);
  if (!data_dir) return std::unexpected(std::move(data_dir.error()));
  const auto source = command.datadir ? node::DataDirSource::datadir_option : node::DataDirSource::node_default;
  auto token = node::read_cookie_token(*data_dir, source, *network);
  if (!token) return std::unexpected(std::move(token.error()));
  rpc::NodeEndpoint endpoint{node::effective_rpc_port(*network, command.rpc_port), std::move(*token)};
  std::vector<json::JsonValue> params = rpc::params_to_json(command.params);
  // The reply text outlives the document read from it: the document borrows its strings.
  rpc::ReplyReader reading;
  auto reply_text = rpc::call_node(command.method, params, endpoint, &reading);
  if (!reply_text) return std::unexpected(std::move(reply_text.error()));
  auto reply = reading.finish(*reply_text);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return rpc::handle_reply(*reply, command.snippet, cli::write_stdout);
}

}  // namespace cli
