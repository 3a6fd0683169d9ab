/*
 * Points the general process runner at one executable in the test's own folder and adds helpers
 * for path text, scratch folders and recognising OS error messages.
 */
#include "support/e2e.h"

#include <random>

namespace test_support {

std::filesystem::path cli_path() { return own_folder() / WDMR_CLI_NAME; }

RunResult run_cli(const std::vector<std::string>& args, const RunOptions& options) {
  return run_program(cli_path(), args, options);
}

std::string utf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path fresh_temp_dir(std::string_view prefix) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / (std::string(prefix) + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

bool is_os_error_text(std::string_view text) {
  constexpr std::string_view kOpen = " (os error ";
  std::size_t open = text.rfind(kOpen);
  if (open == std::string_view::npos || open == 0 || !text.ends_with(')')) return false;
  // The final 1 drops the closing parenthesis: in "x (os error 12)" the marker starts at 1 and is
  // 11 long, so two characters are taken from offset 12, "12".
  std::string_view code = text.substr(open + kOpen.size(), text.size() - open - kOpen.size() - 1);
  return !code.empty() && code.find_first_not_of("0123456789") == std::string_view::npos &&
         text.find('\n') == std::string_view::npos;
}

}  // namespace test_support
