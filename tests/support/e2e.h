#pragma once
// Runs the built wdmr-cli, which sits in the same folder as the test executable.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/subprocess.h"

namespace test_support {

/// Whether the tests run the Windows build.
inline constexpr bool kWindows = platform::kPathStyle == platform::PathStyle::windows;

/// The wdmr-cli executable beside the test executable.
std::filesystem::path cli_path();

/// Runs wdmr-cli with `args`; the first word of its command line is the program's full path.
RunResult run_cli(const std::vector<std::string>& args, const RunOptions& options = {});

/// The path as UTF-8, the form wdmr-cli's arguments and environment take.
std::string utf8(const std::filesystem::path& path);

/// A new, empty folder in the system's temporary folder, named `prefix` and a random number.
std::filesystem::path fresh_temp_dir(std::string_view prefix);

/// Whether the text reads as the platform's description of an OS error: "{system text} (os error {code})".
/// The system's words differ between systems and versions, so tests match this form, not the words.
bool is_os_error_text(std::string_view text);

}  // namespace test_support
