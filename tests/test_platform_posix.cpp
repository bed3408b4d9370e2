/*
 * Starts programs with posix_spawnp, collects their exit by polling waitpid, and wraps the Linux
 * calls that set up files, streams, locks and leases for the tests. A Child from startChild has to
 * go through waitForChild or killChild, which reap it and reset its process ID to -1. Descriptors
 * made here are close-on-exec, so a child gets one only when ChildStreams names it and startChild
 * copies it onto stream 0 or 1. The lease functions share two file-level variables with a signal
 * handler, which is why only one lease can be held at a time.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "test_platform.h"

namespace {

// posix_spawn, not fork: the tests start children from several threads at
// once, and a forked child of a threaded process may run only
// async-signal-safe calls before exec. The file actions set up the child's
// streams and its working directory, and a program that cannot be run is an
// error, never a script for /bin/sh.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  // A copy would make two destructors destroy the same actions object.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// The posix_spawn family returns the error number instead of setting errno, so the result itself
// is tested and reported.
void check(int error, const char* what) {
  if (error != 0)
    throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(error));
}

}  // namespace

// The child carries out the file actions in the order they are added here, before the program is
// loaded. The command needs at least one element, the program's name; a name without a slash is
// looked up in PATH.
Child startChild(const std::vector<std::string>& command,
                 const std::filesystem::path& workingDirectory,
                 const std::filesystem::path& outPath, const std::filesystem::path& errPath,
                 const ChildStreams& streams) {
  SpawnActions spawn;
  posix_spawn_file_actions_t* const actions = &spawn.actions;
  // dup2 leaves the copy without the close-on-exec flag, so stream 0 survives the exec while the
  // original descriptor closes.
  if (streams.input >= 0)
    check(posix_spawn_file_actions_adddup2(actions, streams.input, 0), "dup2");
  if (streams.output >= 0) {
    check(posix_spawn_file_actions_adddup2(actions, streams.output, 1), "dup2");
  } else {
    check(posix_spawn_file_actions_addopen(actions, 1, outPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "open");
  }
  check(posix_spawn_file_actions_addopen(actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600),
        "open");
  // Added after the redirections, so that it can also close a stream they have just opened.
  if (streams.closed >= 0)
    check(posix_spawn_file_actions_addclose(actions, streams.closed), "close");
  // Comes after the opens, so relative capture paths are resolved against this process's
  // directory, not the child's.
  check(posix_spawn_file_actions_addchdir_np(actions, workingDirectory.c_str()), "chdir");
  // The pointers borrow the strings of `command`, and the list must end in a null pointer. The
  // cast only satisfies the parameter type; the strings are not modified.
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  check(posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ),
        ("starting " + command.front()).c_str());
  return {pid};
}

// Polls about once a millisecond, and looks before it checks the deadline, so a zero timeout still
// notices a child that has ended. Call it only while the child has not been reaped: waitpid takes
// -1 to mean any child.
std::optional<ChildEnd> waitForChild(Child& child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(static_cast<pid_t>(child.process), &status, WNOHANG);
    if (ended < 0) throw std::runtime_error("waitpid failed");
    if (ended > 0) {
      // Once reaped, the process ID may be reused, so it is forgotten here and a later killChild
      // does nothing.
      child.process = -1;
      // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
      return ChildEnd{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void killChild(Child& child) {
  if (child.process < 0) return;
  // Until it is waited for, even an ended child keeps its process ID, so the signal cannot reach
  // an unrelated process.
  kill(static_cast<pid_t>(child.process), SIGKILL);
  (void)waitForChild(child, std::chrono::hours(1));
}

const char* const kWithoutLockTable = nullptr;

// /proc/locks has a line per lock and per waiter: "1: FLOCK  ADVISORY  WRITE
// <pid> <major>:<minor>:<inode> 0 EOF", a waiter's with "->" after the number.
LockState lockStateOf(const Child& child, const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  std::ifstream table("/proc/locks");
  LockState state;
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::string number;
    std::string type;
    std::string mode;
    std::string access;
    long pid = 0;
    std::string place;
    words >> number >> type;
    // In a waiter's line, "1: -> FLOCK ADVISORY WRITE ...", the arrow lands in `type`; reading
    // once more brings the remaining words back into step.
    const bool waiter = type == "->";
    if (waiter) words >> type;
    words >> mode >> access >> pid >> place;
    // The colon makes the whole inode number match: ":234" is not a suffix of "08:01:1234".
    const std::string inode = ":" + std::to_string(info.st_ino);
    const bool onFile = place.size() > inode.size() &&
                        place.compare(place.size() - inode.size(), inode.size(), inode) == 0;
    if (!onFile || pid != child.process) continue;
    (waiter ? state.awaited : state.held) = true;
  }
  return state;
}

std::filesystem::path withoutLengthLimit(const std::filesystem::path& path) { return path; }

std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& directory) {
  std::vector<DirectoryEntry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // The link test comes first because is_directory follows links and would report a link to a
    // directory as a directory. Whatever matches none of the tests counts as a file.
    const DirectoryEntry::Kind kind = entry.is_symlink()     ? DirectoryEntry::kSymlink
                                      : entry.is_directory() ? DirectoryEntry::kDirectory
                                      : entry.is_fifo()      ? DirectoryEntry::kFifo
                                                             : DirectoryEntry::kFile;
    entries.push_back({entry.path().filename().string(), kind});
  }
  return entries;
}

std::filesystem::path makeTemporaryDirectory() {
  std::string name = (std::filesystem::temp_directory_path() / "quorbel-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable string, and creates the
  // directory with access for its owner only.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return name;
}

const char* const kLineEnd = "\n";
const char* const kWithoutPosixPermissions = nullptr;
const char* const kWithoutSymlinks = nullptr;
const char* const kWithoutDevices = nullptr;
const char* const kWithoutBytePaths = nullptr;
const char* const kWithoutPosixStreams = nullptr;
const char* const kWithoutPathLimit = nullptr;

void makeFifo(const std::filesystem::path& path) {
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

int fifoWriterWith(const std::filesystem::path& fifo, const std::string& text) {
  // Read-write: a FIFO opened so does not wait for the other end.
  const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // With O_NONBLOCK, text that does not fit in the FIFO gives a short or failed write, and so an
  // exception, not a hang. While the returned descriptor is open, a reader gets the text but no
  // end of file.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write into " + fifo.string());
  }
  return fd;
}

// Nothing reads while the text is written and the pipe blocks when full, so `text` must fit in the
// pipe's buffer. A reader sees the end only after the write end is closed.
std::pair<int, int> pipeWith(const std::string& text) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0 ||
      write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot fill a pipe");
  }
  return {ends[0], ends[1]};
}

int pipeWithoutReader() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  // With no reader left, a write to the other end raises SIGPIPE, or fails with EPIPE where that
  // signal is ignored.
  close(ends[0]);
  return ends[1];
}

int openPseudoTerminal(std::string& terminalPath) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The terminal end can be opened only after grantpt and unlockpt, in that order.
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  char name[128];
  if (ptsname_r(controller, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
  terminalPath = name;
  return controller;
}

void closeDescriptor(int descriptor) { close(descriptor); }
const bool kTextModeTranslates = false;

namespace {
// The user and group "nobody" and "nogroup".
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;
}  // namespace

bool runningAsRoot() { return geteuid() == 0; }

std::vector<std::string> unprivilegedPrefix() {
  if (!runningAsRoot()) return {};
  // Clearing the supplementary groups keeps root's groups from still granting access. The final
  // "--" ends setpriv's own options, so the command can follow directly.
  return {"setpriv", "--reuid=" + std::to_string(kUnprivilegedUser),
          "--regid=" + std::to_string(kUnprivilegedGroup), "--clear-groups", "--"};
}

FileIdentity identityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  return {info.st_ino, info.st_nlink, info.st_mode, info.st_uid, info.st_gid};
}

unsigned setFileCreationMask(unsigned mask) { return umask(static_cast<mode_t>(mask)); }

void giveToUnprivilegedUser(const std::filesystem::path& path) {
  if (runningAsRoot() && chown(path.c_str(), kUnprivilegedUser, kUnprivilegedGroup) != 0) {
    throw std::runtime_error("cannot chown " + path.string());
  }
}

// Waits until the lock is free. flock ties the lock to this open file, so closing the descriptor
// releases it; close-on-exec keeps a started child from holding it longer.
HeldLock holdToolLock(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  return {fd};
}

void releaseToolLock(HeldLock& lock) {
  close(static_cast<int>(lock.handle));
  lock.handle = -1;
}

namespace {

// The lease that the SIGIO handler lets go of, and whether it has.
volatile sig_atomic_t leaseDescriptor = -1;
volatile sig_atomic_t leaseBroken = 0;

void letGoOfTheLease(int /*signal*/) {
  // Async-signal-safe, as a handler must be.
  (void)fcntl(leaseDescriptor, F_SETLEASE, F_UNLCK);
  leaseBroken = 1;
}

}  // namespace

const char* const kWithoutLeases = nullptr;

HeldLease holdReadLease(const std::filesystem::path& path) {
  // A read lease is taken on a descriptor open for reading only.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  // Both variables are set before the lease is taken, because SIGIO may arrive as soon as it is.
  leaseDescriptor = fd;
  leaseBroken = 0;
  struct sigaction action {};
  action.sa_handler = letGoOfTheLease;
  sigemptyset(&action.sa_mask);
  // The handler goes in before the lease, since an unhandled SIGIO would end the process.
  if (sigaction(SIGIO, &action, nullptr) != 0 || fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    close(fd);
    throw std::runtime_error("cannot hold a read lease on " + path.string());
  }
  return {fd};
}

bool leaseWasBroken() { return leaseBroken != 0; }

// Leaves leaseBroken as it is, so leaseWasBroken still answers for this lease until holdReadLease
// resets it. The handler stays installed as well.
void releaseLease(HeldLease& lease) {
  (void)fcntl(lease.descriptor, F_SETLEASE, F_UNLCK);
  close(lease.descriptor);
  leaseDescriptor = -1;
  lease.descriptor = -1;
}
