#pragma once
// How a Windows command line (GetCommandLineW) splits into words, by exactly the rules of
// CommandLineToArgvW: the program then need not load shell32.dll, whose loading alone was most of a
// small call under wine. The rules touch only ASCII, so the code is the same on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The words of a non-empty command line. The first, the program, ends at the first space or tab, or,
/// when it opens with a quote mark, at the next quote mark. The others end at blanks outside quotes;
/// 2n backslashes before a quote mark stand for n and the mark opens or closes quoting, 2n+1 stand
/// for n and a literal mark; a third mark in a row is a literal one.
std::vector<std::wstring> split_windows_command_line(std::wstring_view line);

}  // namespace platform
