#include "cli/console.h"

#include <optional>
#include <string>

namespace cli {

namespace {

// Small writes gather here; a text too large for the room left goes out on its own, uncopied.
constexpr std::size_t kBufferSize = kStdoutPassThrough;

struct StdoutState {
  std::string buffer;
  std::optional<platform::OsError> failure;
};

StdoutState& stdout_state() {
  static StdoutState state;
  return state;
}

void emit(StdoutState& state, std::string_view text) {
  if (state.failure || text.empty()) return;
  if (auto written = platform::write_std_stream(platform::StdStream::out, text); !written)
    state.failure = std::move(written.error());
}

void drain(StdoutState& state) {
  emit(state, state.buffer);
  state.buffer.clear();
}

}  // namespace

void write_stdout(std::string_view text) {
  StdoutState& state = stdout_state();
  if (state.failure) return;
  if (state.buffer.size() + text.size() > kBufferSize) {
    // Taken whole before the first byte goes out: memory running out later cannot leave a partial output.
    // An output that fits is held until the end and never needs it.
    state.buffer.reserve(kBufferSize);
    drain(state);
    if (text.size() >= kBufferSize) return emit(state, text);
  }
  state.buffer.append(text);
}

std::expected<void, platform::OsError> flush_stdout() {
  StdoutState& state = stdout_state();
  drain(state);
  if (state.failure) return std::unexpected(*state.failure);
  return {};
}

void drop_stdout() { stdout_state().buffer.clear(); }

void write_stderr(std::string_view text) { (void)platform::write_std_stream(platform::StdStream::err, text); }

}  // namespace cli
