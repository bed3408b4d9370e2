// Runs a program the way a build step does and captures what it leaves
// behind: its standard output, standard error and exit status.
#ifndef QUORBEL_TESTS_TOOL_RUN_H
#define QUORBEL_TESTS_TOOL_RUN_H

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
  std::string standardOutput;
  std::string standardError;
  // As a shell sees it: 0 to 255.
  int exitStatus = -1;
};

// Runs command[0] with the rest as its arguments, in `workingDirectory`,
// without a shell, so the arguments reach the program byte for byte.
ToolRun runTool(const std::vector<std::string>& command,
                const std::filesystem::path& workingDirectory);

// A new, empty directory that only this process uses.
std::filesystem::path makeTemporaryDirectory();

// Whether the tests run with rights that file permissions do not limit.
bool runningAsRoot();

// The arguments that put a command in front of an unprivileged user, so that
// read-only files stop it even when the tests run as root; empty when the
// tests already run unprivileged.
std::vector<std::string> unprivilegedPrefix();

#endif  // QUORBEL_TESTS_TOOL_RUN_H
