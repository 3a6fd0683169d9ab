// Throughput of the JSON reader and the indented writer on about 10 MiB texts of three shapes, and the
// memory a fresh read touches relative to its text.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "json_docs.h"

namespace {

// Resident bytes of this process, or 0 where /proc/self/statm is missing (under wine). The large
// blocks of a document come straight from the OS, so memory is counted as the pages it touches.
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * 4096;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The fastest run: on a shared machine the others measure its load more than the code.
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr int kRuns = 15;
constexpr std::size_t kTargetSize = 10 * 1024 * 1024;

void measure(const char* name, const std::string& text) {
  std::vector<double> reads;
  std::size_t touched = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Only the first read finds no memory of an earlier one to reuse.
    const std::size_t before = resident_bytes();
    const auto start = Clock::now();
    auto doc = json::read_json(text);
    reads.push_back(seconds_since(start));
    if (!doc) {
      std::printf("%s: rejected: %s\n", name, json::rejection_text(doc.error(), text).c_str());
      std::exit(1);
    }
    if (i == 0) touched = resident_bytes() - before;
  }

  auto doc = json::read_json(text);
  std::vector<double> writes;
  std::size_t out_size = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    std::string out = json::write_json_pretty(doc->root());
    writes.push_back(seconds_since(start));
    out_size = out.size();
  }

  // The program's own path: pieces handed on as they fill, never the whole text at once.
  std::vector<double> streams;
  for (int i = 0; i < kRuns; ++i) {
    std::size_t streamed = 0;
    const auto start = Clock::now();
    json::write_json_pretty(doc->root(), [&streamed](std::string_view piece) { streamed += piece.size(); });
    streams.push_back(seconds_since(start));
    if (streamed != out_size) std::exit(1);
  }

  const double size = static_cast<double>(text.size());
  const double read_s = best(reads);
  const double write_s = best(writes);
  const double stream_s = best(streams);
  std::printf("%s: %zu bytes of text, %zu bytes indented\n", name, text.size(), out_size);
  std::printf("  read                  %7.1f MB/s of text  (%6.2f ms)\n", size / read_s / 1e6, read_s * 1e3);
  std::printf("  indented, one string  %7.1f MB/s of text  (%6.2f ms)\n", size / write_s / 1e6, write_s * 1e3);
  std::printf("  indented, in pieces   %7.1f MB/s of text  (%6.2f ms)\n", size / stream_s / 1e6, stream_s * 1e3);
  std::printf("  memory touched by the first read: %.2fx the text\n", static_cast<double>(touched) / size);
}

}  // namespace

int main() {
  std::printf("best of %d runs; MB = 10^6 bytes\n", kRuns);
  measure("verbose-block", json_docs::verbose_block(kTargetSize));
  measure("number-heavy", json_docs::number_heavy(kTargetSize));
  measure("string-heavy", json_docs::string_heavy(kTargetSize));
}
