// One read and one indented write of the 10 MiB verbose-block text in a fresh process: nothing is
// warm, every page the reader and writer use is touched for the first time.

#include <chrono>
#include <cstdio>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "json_docs.h"

int main() {
  const std::string text = json_docs::verbose_block(10 * 1024 * 1024);
  const auto start = std::chrono::steady_clock::now();
  auto doc = read_json(text);
  if (!doc) return 1;
  const std::string out = write_json_pretty(doc->root());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("cold read + pretty write of %zu bytes (%zu out): %.2f ms\n", text.size(), out.size(), ms);
}
