// One read and one indented write of the 10 MiB verbose-block text in a fresh process: nothing is
// warm, every page the reader and writer use is touched for the first time. The write goes in pieces,
// as the program prints it; with the argument "string" it makes the text whole instead.

#include <chrono>
#include <cstdio>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"
#include "json_docs.h"

int main(int argc, char** argv) {
  const bool whole = argc > 1 && std::string_view(argv[1]) == "string";
  const std::string text = json_docs::verbose_block(10 * 1024 * 1024);
  const auto start = std::chrono::steady_clock::now();
  auto doc = json::read_json(text);
  if (!doc) return 1;
  std::size_t out_size = 0;
  if (whole) {
    out_size = json::write_json_pretty(doc->root()).size();
  } else {
    json::write_json_pretty(doc->root(), [&out_size](std::string_view piece) { out_size += piece.size(); });
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("cold read + indented write (%s) of %zu bytes (%zu out): %.2f ms\n", whole ? "one string" : "in pieces",
              text.size(), out_size, ms);
}
