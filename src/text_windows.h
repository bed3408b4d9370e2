// Text between the tools' UTF-8 and Windows' wide (UTF-16) API: paths and
// messages are UTF-8 everywhere else, so that a path reaches the system
// unchanged whatever its letters.
#pragma once

#include <string>
#include <string_view>

std::wstring wide(std::string_view text);
std::string utf8(std::wstring_view text);
