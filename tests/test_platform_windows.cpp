#include <windows.h>

#include <stdexcept>

#include "test_platform.h"

namespace {

// Quotes one argument so that the C runtime's parsing of the command line
// gives it back unchanged, whatever spaces, quotes and backslashes it holds.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote.
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result.push_back(c);
  }
  result.append(2 * backslashes, L'\\');
  result.push_back(L'"');
  return result;
}

std::wstring commandLine(const std::vector<std::string>& command) {
  std::wstring line;
  for (const std::string& argument : command) {
    if (!line.empty()) line.push_back(L' ');
    line += quoted(std::filesystem::path(argument).wstring());
  }
  return line;
}

HANDLE inheritableFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path.string());
  return file;
}

}  // namespace

int runCapturing(const std::vector<std::string>& command,
                 const std::filesystem::path& workingDirectory,
                 const std::filesystem::path& outPath, const std::filesystem::path& errPath) {
  const HANDLE out = inheritableFile(outPath);
  const HANDLE err = inheritableFile(errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine(command);
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      workingDirectory.c_str(), &startup, &process);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("cannot start " + command.front());
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A status of -1 is 0xFFFFFFFF here; its low eight bits are what a POSIX
  // shell, and Wine's caller, see.
  return static_cast<int>(exitCode & 0xFFU);
}

std::filesystem::path makeTemporaryDirectory() {
  static unsigned counter = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path dir =
        base /
        ("quorbel-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

const char* const kLineEnd = "\r\n";
const char* const kWithoutPosixPermissions = "Windows has no POSIX permissions or owners";
const char* const kWithoutSymlinks =
    "MinGW's std::filesystem cannot make symbolic links, nor can Wine";
const char* const kWithoutDevFull = "Windows has no /dev/full to stand for a full disk";

bool runningAsRoot() { return false; }

std::vector<std::string> unprivilegedPrefix() { return {}; }

FileIdentity identityOf(const std::filesystem::path& /*path*/) { return {}; }

void giveToUnprivilegedUser(const std::filesystem::path& /*path*/) {}
