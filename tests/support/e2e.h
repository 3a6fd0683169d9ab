#pragma once
// Runs the built wdmr-cli, which sits in the same folder as the test executable.

#include <filesystem>
#include <string>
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

}  // namespace test_support
