// Any bytes into both JSON engines, the fast one and the plain reference: they must reject a text for
// the same reason at the same position, or read the same document and write it to the same compact
// and indented bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/reference/compare_engines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string difference = json::reference::engine_difference(text);
  if (!difference.empty()) {
    std::fprintf(stderr, "the engines differ: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
