#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "test_platform.h"

namespace {

[[noreturn]] void execInChild(const std::vector<std::string>& command,
                              const std::filesystem::path& workingDirectory,
                              const std::filesystem::path& outPath,
                              const std::filesystem::path& errPath) {
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
      chdir(workingDirectory.c_str()) != 0) {
    _exit(127);
  }
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

int runCapturing(const std::vector<std::string>& command,
                 const std::filesystem::path& workingDirectory,
                 const std::filesystem::path& outPath, const std::filesystem::path& errPath) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) execInChild(command, workingDirectory, outPath, errPath);
  int status = 0;
  if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::filesystem::path withoutLengthLimit(const std::filesystem::path& path) { return path; }

std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& directory) {
  std::vector<DirectoryEntry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const DirectoryEntry::Kind kind = entry.is_symlink()     ? DirectoryEntry::kSymlink
                                      : entry.is_directory() ? DirectoryEntry::kDirectory
                                                             : DirectoryEntry::kFile;
    entries.push_back({entry.path().filename().string(), kind});
  }
  return entries;
}

std::filesystem::path makeTemporaryDirectory() {
  std::string name = (std::filesystem::temp_directory_path() / "quorbel-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return name;
}

const char* const kLineEnd = "\n";
const char* const kWithoutPosixPermissions = nullptr;
const char* const kWithoutSymlinks = nullptr;
const char* const kWithoutDevices = nullptr;
const char* const kWithoutBytePaths = nullptr;
const bool kTextModeTranslates = false;

namespace {
// The user and group "nobody" and "nogroup".
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;
}  // namespace

bool runningAsRoot() { return geteuid() == 0; }

std::vector<std::string> unprivilegedPrefix() {
  if (!runningAsRoot()) return {};
  return {"setpriv", "--reuid=" + std::to_string(kUnprivilegedUser),
          "--regid=" + std::to_string(kUnprivilegedGroup), "--clear-groups", "--"};
}

FileIdentity identityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  return {info.st_ino, info.st_nlink, info.st_mode, info.st_uid, info.st_gid};
}

void giveToUnprivilegedUser(const std::filesystem::path& path) {
  if (runningAsRoot() && chown(path.c_str(), kUnprivilegedUser, kUnprivilegedGroup) != 0) {
    throw std::runtime_error("cannot chown " + path.string());
  }
}

HeldLock holdToolLock(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  return {fd};
}

void releaseToolLock(HeldLock& lock) {
  close(static_cast<int>(lock.handle));
  lock.handle = -1;
}
