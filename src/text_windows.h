// Text between the tools' UTF-8 and Windows' wide (UTF-16) API: paths and
// messages are UTF-8 everywhere else, so that a path reaches the system
// unchanged whatever its letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::wstring wide(std::string_view text);
std::string utf8(std::wstring_view text);

// The command line that CreateProcessW takes for these UTF-8 arguments,
// each quoted so that the C runtime's parsing gives it back unchanged,
// whatever spaces, quotes and backslashes it holds.
std::wstring commandLineOf(const std::vector<std::string>& arguments);
