// The step's system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>

#include "step_platform.h"

const char* const kNullDevice = "/dev/null";
const char* const kHeaderLineEnd = "\n";

namespace {

std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void sayCannotRun(const std::string& program, int error) {
  const std::string text = "Quorbel's build step could not run " + program + ": " +
                           std::strerror(error) + "\n";
  (void)std::fwrite(text.data(), 1, text.size(), stdout);
  (void)std::fflush(stdout);
}

int statusOf(int waited) {
  if (WIFEXITED(waited)) return WEXITSTATUS(waited);
  if (WIFSIGNALED(waited)) return 128 + WTERMSIG(waited);
  return 1;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool readAll(int fd, std::string& content) {
  content.clear();
  char block[65536];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    content.append(block, static_cast<std::size_t>(got));
  }
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hex(unsigned long long value) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%llx", value);
  return text;
}

std::string octal(unsigned value) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%04o", value);
  return text;
}

// A name's 64-bit FNV-1a hash: a lock file's name holds the header's file
// name, whatever its characters, in a few of its own.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// ---- Where the lock lives --------------------------------------------------

// Who may write the header, and so who may make its bumps wait: its owner
// alone, the members of its group, or everyone. Each has a lock folder of
// its own in /tmp, the one folder that every build of the machine sees
// whatever its environment; TMPDIR and XDG_RUNTIME_DIR differ between a
// shell, an IDE and a service, and two builds must meet in one place.
struct Writers {
  enum class Kind { owner, group, everyone } kind = Kind::owner;
  uid_t owner = 0;
  gid_t group = 0;
};

// A header that does not exist yet (one that FROM makes) has the writers of
// its folder.
bool writersOf(const std::string& header, Writers& writers) {
  struct stat info {};
  if (stat(header.c_str(), &info) != 0 && stat(parentOf(header).c_str(), &info) != 0) return false;
  writers.owner = info.st_uid;
  writers.group = info.st_gid;
  if ((info.st_mode & S_IWOTH) != 0) {
    writers.kind = Writers::Kind::everyone;
  } else if ((info.st_mode & S_IWGRP) != 0) {
    writers.kind = Writers::Kind::group;
  } else {
    writers.kind = Writers::Kind::owner;
  }
  return true;
}

std::string lockFolderOf(const Writers& writers) {
  switch (writers.kind) {
    case Writers::Kind::owner:
      return "/tmp/quorbel-" + std::to_string(writers.owner);
    case Writers::Kind::group:
      return "/tmp/quorbel-g" + std::to_string(writers.group);
    case Writers::Kind::everyone:
      break;
  }
  return "/tmp/quorbel-all";
}

mode_t folderModeOf(const Writers& writers) {
  switch (writers.kind) {
    case Writers::Kind::owner:
      return 0700;
    case Writers::Kind::group:
      // Set-group-ID, so that the lock files in it take its group.
      return 02770;
    case Writers::Kind::everyone:
      break;
  }
  return 01777;
}

mode_t fileModeOf(const Writers& writers) {
  switch (writers.kind) {
    case Writers::Kind::owner:
      return 0600;
    case Writers::Kind::group:
      return 0660;
    case Writers::Kind::everyone:
      break;
  }
  return 0666;
}

// Gives what the step made to the header's writers: the group's, or where
// root builds a header of another user's, that user's, so that their own
// builds can use it.
bool giveToWriters(int fd, const Writers& writers) {
  if (writers.kind == Writers::Kind::group) return fchown(fd, static_cast<uid_t>(-1), writers.group) == 0;
  if (writers.kind == Writers::Kind::owner && geteuid() != writers.owner)
    return fchown(fd, writers.owner, static_cast<gid_t>(-1)) == 0;
  return true;
}

// Whether the folder is one that only the header's writers can write, as
// ssh-agent and tmux check theirs: a folder, not a link to one, owned by the
// owner (or of the group), that no one else can enter.
bool folderIsTheWriters(const struct stat& info, const Writers& writers) {
  if (!S_ISDIR(info.st_mode)) return false;
  switch (writers.kind) {
    case Writers::Kind::owner:
      return info.st_uid == writers.owner && (info.st_mode & 077) == 0;
    case Writers::Kind::group:
      return info.st_gid == writers.group && (info.st_mode & 007) == 0 &&
             (info.st_mode & 070) == 070;
    case Writers::Kind::everyone:
      break;
  }
  return (info.st_mode & 0777) == 0777;
}

std::string describeFolder(const std::string& folder, const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return folder + " is no folder (it is a link or a file) of user " +
                                     std::to_string(info.st_uid);
  return folder + " belongs to user " + std::to_string(info.st_uid) + " and group " +
         std::to_string(info.st_gid) + ", with mode " + octal(info.st_mode & 07777);
}

std::string whoMayOwn(const Writers& writers) {
  switch (writers.kind) {
    case Writers::Kind::owner:
      return "only user " + std::to_string(writers.owner) +
             ", who alone can write the header, may own or enter it";
    case Writers::Kind::group:
      return "it must be of group " + std::to_string(writers.group) +
             ", whose members write the header, and closed to everyone else";
    case Writers::Kind::everyone:
      break;
  }
  return "it must be open to all, as the header is";
}

// Makes the lock folder whole, with its mode and owner, under another name
// first: a folder that appears under the lock folder's name is complete.
bool makeLockFolder(const std::string& folder, const Writers& writers) {
  const std::string making = folder + ".making-" + std::to_string(getpid());
  if (mkdir(making.c_str(), 0700) != 0) return false;
  const int fd = open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const bool made = fd >= 0 && giveToWriters(fd, writers) && fchmod(fd, folderModeOf(writers)) == 0;
  if (fd >= 0) (void)close(fd);
  // Another build may have made it first: then that one stands.
  if (!made || rename(making.c_str(), folder.c_str()) != 0) {
    (void)rmdir(making.c_str());
    return made && (errno == EEXIST || errno == ENOTEMPTY);
  }
  return true;
}

bool checkedLockFolder(const std::string& folder, const Writers& writers, std::string& problem) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || !makeLockFolder(folder, writers) || lstat(folder.c_str(), &info) != 0) {
      problem = "Quorbel's bump cannot make its lock folder " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!folderIsTheWriters(info, writers)) {
    problem = "Quorbel's bump will not lock in " + describeFolder(folder, info) + ": " +
              whoMayOwn(writers) + ". Someone else made it; remove it, or have its owner do so.";
    return false;
  }
  return true;
}

std::string lockFileIn(const std::string& folder, const std::string& header) {
  // The header's folder and name, not its own file, so that the lock is the
  // same when the header is written anew or does not exist yet.
  struct stat info {};
  if (stat(parentOf(header).c_str(), &info) != 0) return "";
  return folder + "/" + hex(static_cast<unsigned long long>(info.st_dev)) + "-" +
         hex(static_cast<unsigned long long>(info.st_ino)) + "-" + hex(nameHash(nameOf(header))) +
         ".lock";
}

// Makes the lock's file whole, with its mode and owner, under another name
// first: a file that appears under the lock's name is one that the writers
// can open. A descriptor of it, or -1.
int makeLockFile(const std::string& file, const Writers& writers, std::string& problem) {
  const std::string making = file + ".making-" + std::to_string(getpid());
  (void)unlink(making.c_str());
  const int fd = open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      fileModeOf(writers));
  if (fd < 0 || !giveToWriters(fd, writers) || fchmod(fd, fileModeOf(writers)) != 0) {
    problem = "Quorbel's bump cannot make its lock " + file + " for the header's writers: " +
              std::strerror(errno);
    if (fd >= 0) (void)close(fd);
    (void)unlink(making.c_str());
    return -1;
  }
  const bool placed = link(making.c_str(), file.c_str()) == 0;
  const int error = errno;
  (void)unlink(making.c_str());
  if (placed) return fd;
  (void)close(fd);
  errno = error;
  return -1;
}

// Opens the lock's file without following a link, making it where it is
// missing.
int openLockFile(const std::string& file, const Writers& writers, std::string& problem) {
  for (;;) {
    int fd = open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
      fd = makeLockFile(file, writers, problem);
      // Made by another meanwhile: that one is the lock.
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return -1;
    }
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      (void)close(fd);
      problem = "Quorbel's bump will not lock " + file + ", which is no plain file.";
      return -1;
    }
    if (fd < 0)
      problem = "Quorbel's bump cannot open its lock " + file + ": " + std::strerror(errno);
    return fd;
  }
}

volatile std::sig_atomic_t alarmRang = 0;
extern "C" void ringAlarm(int /*signal*/) { alarmRang = 1; }

// Interrupts a waiting fcntl after `seconds`: the handler is set without
// SA_RESTART, so that the wait returns EINTR.
void setAlarm(int seconds) {
  struct sigaction action {};
  action.sa_handler = ringAlarm;
  (void)sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  (void)sigaction(SIGALRM, &action, nullptr);
  alarmRang = 0;
  struct itimerval timer {};
  timer.it_value.tv_sec = seconds;
  (void)setitimer(ITIMER_REAL, &timer, nullptr);
}

void clearAlarm() {
  struct itimerval timer {};
  (void)setitimer(ITIMER_REAL, &timer, nullptr);
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  return range;
}

LockHolder holderOf(int fd) {
  LockHolder holder;
  struct flock range = wholeFile(F_WRLCK);
  if (fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK) holder.process = range.l_pid;
  std::string content;
  if (lseek(fd, 0, SEEK_SET) == 0 && readAll(fd, content)) {
    const std::size_t start = content.find("holder=");
    if (start != std::string::npos) {
      const std::size_t end = content.find('\n', start);
      holder.note = content.substr(start + 7, end == std::string::npos ? end : end - start - 7);
    }
  }
  return holder;
}

enum class Waited { locked, failed, gaveUp };

// Waits for the lock on `fd`, saying so once after wait.sayAfter seconds, and
// giving up after wait.giveUpAfter.
Waited waitForLock(int fd, const LockWait& wait, LockHolder& holder) {
  struct flock range = wholeFile(F_WRLCK);
  if (fcntl(fd, F_SETLK, &range) == 0) return Waited::locked;
  if (errno != EACCES && errno != EAGAIN) return Waited::failed;
  if (wait.giveUpAfter <= 0) {
    holder = holderOf(fd);
    return Waited::gaveUp;
  }
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  for (;;) {
    // Whole seconds fit an int: giveUpAfter is one, and the loop ends there.
    const int waited = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    if (!said && waited >= wait.sayAfter) {
      said = true;
      if (wait.saysItWaits) wait.saysItWaits(holderOf(fd));
    }
    if (waited >= wait.giveUpAfter) {
      holder = holderOf(fd);
      return Waited::gaveUp;
    }
    const int next = said ? wait.giveUpAfter : std::min(wait.sayAfter, wait.giveUpAfter);
    setAlarm(std::max(1, next - waited));
    range = wholeFile(F_WRLCK);
    const int result = fcntl(fd, F_SETLKW, &range);
    const int error = errno;
    clearAlarm();
    if (result == 0) return Waited::locked;
    // EDEADLK: the system saw a cycle of waits, which the one order of the
    // locks rules out among bumps; another user of the file waits in it.
    if (error != EINTR && error != EDEADLK) return Waited::failed;
    if (error == EDEADLK) {
      const timespec pause{0, 10'000'000};
      (void)nanosleep(&pause, nullptr);
    }
  }
}

bool stillAtItsPath(int fd, const std::string& file) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(file.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string leftIn(const std::string& content) {
  const std::size_t start = content.find("left=");
  if (start == std::string::npos) return "";
  const std::size_t end = content.find('\n', start);
  return content.substr(start + 5, end == std::string::npos ? end : end - start - 5);
}

bool rewriteLockFile(int fd, std::string_view content) {
  return lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, content) &&
         ftruncate(fd, static_cast<off_t>(content.size())) == 0;
}

}  // namespace

bool runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                int& status) {
  std::vector<char*> pointers = argumentPointers(arguments);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (!directory.empty()) (void)posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t child = 0;
  const int error = posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  (void)posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    sayCannotRun(arguments[0], error);
    return false;
  }
  int waited = 0;
  while (waitpid(child, &waited, 0) < 0) {
    if (errno != EINTR) return false;
  }
  status = statusOf(waited);
  return true;
}

void becomeProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> pointers = argumentPointers(arguments);
  (void)std::fflush(stdout);
  execvp(pointers[0], pointers.data());
  sayCannotRun(arguments[0], errno);
  std::_Exit(127);
}

std::string workingDirectory() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

bool readFile(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool read = readAll(fd, content);
  return close(fd) == 0 && read;
}

bool writeFile(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                0666);
  if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0)
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = writeAll(fd, content);
  return close(fd) == 0 && written;
}

bool writeInPlace(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  struct stat info {};
  if (fd < 0 && errno == EACCES && stat(path.c_str(), &info) == 0 &&
      chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0)
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = writeAll(fd, content) && ftruncate(fd, static_cast<off_t>(content.size())) == 0;
  return close(fd) == 0 && written;
}

bool appendToFile(const std::string& path, std::string_view text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text);
  return close(fd) == 0 && written;
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool makeFolders(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = parentOf(path);
  if (parent != path && !makeFolders(parent)) return false;
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

void removePath(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    (void)unlink(path.c_str());
    return;
  }
  // A folder that the step made holds files and folders only, a few levels
  // deep.
  if (DIR* folder = opendir(path.c_str())) {
    // cppcheck-suppress readdirCalled ; one thread, and glibc deprecates readdir_r
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path;
      child += '/';
      child += name;
      removePath(child);
    }
    (void)closedir(folder);
  }
  (void)rmdir(path.c_str());
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void sayNow(std::string_view text, bool onTerminal) {
  if (onTerminal) {
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
      const bool said = writeAll(terminal, text);
      (void)close(terminal);
      if (said) return;
    }
  }
  (void)std::fflush(stdout);
  (void)writeAll(STDOUT_FILENO, text);
}

std::string lockFileOf(const std::string& header) {
  Writers writers;
  if (!writersOf(header, writers)) return "";
  return lockFileIn(lockFolderOf(writers), header);
}

LockOutcome lockHeader(const std::string& header, const std::string& note, const LockWait& wait,
                       HeaderLock& lock, std::string& problem, LockHolder& holder) {
  Writers writers;
  if (!writersOf(header, writers)) {
    problem = "Quorbel's bump cannot lock " + header + ", whose folder it cannot read: " +
              std::strerror(errno);
    return LockOutcome::refused;
  }
  const std::string folder = lockFolderOf(writers);
  if (!checkedLockFolder(folder, writers, problem)) return LockOutcome::refused;
  const std::string file = lockFileIn(folder, header);
  for (;;) {
    const int fd = openLockFile(file, writers, problem);
    if (fd < 0) return LockOutcome::refused;
    const Waited waited = waitForLock(fd, wait, holder);
    if (waited != Waited::locked) {
      if (waited == Waited::failed)
        problem = "Quorbel's bump cannot lock " + file + ": " + std::strerror(errno);
      (void)close(fd);
      return waited == Waited::gaveUp ? LockOutcome::gaveUp : LockOutcome::refused;
    }
    // The holder before may have removed the file as it let go: the lock
    // then holds a file that no one else will find, and the next file is
    // the one to lock.
    if (!stillAtItsPath(fd, file)) {
      (void)close(fd);
      continue;
    }
    std::string content;
    if (lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, content) ||
        !rewriteLockFile(fd, "holder=" + note + "\nleft=" + leftIn(content) + "\n")) {
      problem = "Quorbel's bump cannot read and write its lock " + file + ": " + std::strerror(errno);
      (void)close(fd);
      return LockOutcome::refused;
    }
    lock.handle = fd;
    lock.file = file;
    lock.left = leftIn(content);
    return LockOutcome::taken;
  }
}

void unlockHeader(HeaderLock& lock, std::string_view leave) {
  const int fd = static_cast<int>(lock.handle);
  if (fd < 0) return;
  // Removed while it is held, so that no one takes it in between; one who
  // opened it before waits for it, finds it gone and takes the next.
  if (leave.empty()) {
    (void)unlink(lock.file.c_str());
  } else {
    (void)rewriteLockFile(fd, "left=" + std::string(leave) + "\n");
  }
  (void)close(fd);
  lock.handle = -1;
}
