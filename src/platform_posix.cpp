// The run's file calls on POSIX systems, where a path is bytes and reading
// as text changes nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform.h"

// Offsets and lengths are 64 bits wide on every target, so that a header or a
// tmpfile.txt over 2 GiB opens on 32-bit systems too (the build asks for
// _FILE_OFFSET_BITS=64 there).
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits wide");

namespace {

int descriptor(const OpenedFile& file) { return static_cast<int>(file.handle); }

// Fills in which file the descriptor is and whether it is locked, or closes
// it and fails for a directory: opening one for reading succeeds here, and
// only its reads would fail.
bool identify(int fd, OpenedFile& file, struct stat& info) {
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  file.handle = fd;
  file.id = {static_cast<std::uint64_t>(info.st_dev), 0, static_cast<std::uint64_t>(info.st_ino)};
  file.lockable = S_ISREG(info.st_mode);
  return true;
}

// A FIFO or a pipe gives its bytes once and only while a writer is there, a
// socket cannot be opened as a file, and a terminal waits for a person:
// none of them can be rewritten as a header.
bool canBeAHeader(int fd, const struct stat& info) {
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return false;
  return !S_ISCHR(info.st_mode) || isatty(fd) == 0;
}

// Opens the file without waiting for a FIFO's writer (O_NONBLOCK), so that a
// FIFO can be refused; regular files and devices such as /dev/zero read as
// they always do. But a file that a lease is held on, as Samba's oplocks
// and an NFS server's delegations hold them on the serving machine's own
// files, makes such an open fail with EAGAIN instead of waiting for the
// holder to let go: that open is made again, waiting. A FIFO never answers
// EAGAIN.
int openWaitingForLeases(const char* path, int flags) {
  const int fd = open(path, flags | O_NONBLOCK);
  if (fd >= 0 || errno != EAGAIN) return fd;
  return open(path, flags);
}

}  // namespace

const char* const kLineEnd = "\n";

bool openStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the closed stream's, so /dev/null takes it.
    const int null = open("/dev/null", O_RDWR);
    if (null != stream) return false;
  }
  return true;
}

void keepFailedWritesFromEndingTheRun() {
  // A write past `ulimit -f` then fails with EFBIG, and a message to a pipe
  // whose reader has gone with EPIPE.
  (void)std::signal(SIGXFSZ, SIG_IGN);
  (void)std::signal(SIGPIPE, SIG_IGN);
}

void takeFirstArgument(int argc, char* argv[], std::string& /*storage*/, const char*& argument) {
  // Some systems start a program with no arguments at all, not even its name.
  argument = argc >= 2 ? argv[1] : nullptr;
}

void writeToStandardOutput(std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces)
    (void)std::fwrite(piece.data(), 1, piece.size(), stdout);
  (void)std::fflush(stdout);
}

bool openHeader(const char* path, OpenedFile& file) {
  // Read-write where it can be, so that every read and write of the header
  // goes through the descriptor that holds its lock: a CIFS mount refuses
  // I/O through any other. A read-only header is still read, and the copy
  // over it fails later, as it must. O_NOCTTY keeps a terminal from becoming
  // the run's own.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY;
  int fd = openWaitingForLeases(path, O_RDWR | kFlags);
  if (fd < 0) fd = openWaitingForLeases(path, O_RDONLY | kFlags);
  struct stat info {};
  if (fd < 0 || !identify(fd, file, info)) return false;
  if (canBeAHeader(fd, info)) return true;
  close(fd);
  file.handle = -1;
  return false;
}

bool openTemporaryFile(const char* name, OpenedFile& file) {
  const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct stat info {};
  return fd >= 0 && identify(fd, file, info);
}

void lockFile(const OpenedFile& file) {
  if (!file.lockable) return;
  // flock, not fcntl: its lock belongs to the open file description, so that
  // no other descriptor of the same file that the process closes drops it.
  // A file system without locks (ENOLCK, EOPNOTSUPP, or EBADF from NFS for a
  // read-only descriptor) leaves the run unlocked, as it was before locks.
  while (flock(descriptor(file), LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool readText(const OpenedFile& file, char* buffer, std::size_t size, std::size_t& count) {
  const ssize_t got = read(descriptor(file), buffer, size);
  if (got < 0) return false;
  count = static_cast<std::size_t>(got);
  return true;
}

bool readAt(const OpenedFile& file, std::uint64_t offset, char* buffer, std::size_t size,
            std::size_t& count) {
  const ssize_t got = pread(descriptor(file), buffer, size, static_cast<off_t>(offset));
  if (got < 0) return false;
  count = static_cast<std::size_t>(got);
  return true;
}

bool writeAt(const OpenedFile& file, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put =
        pwrite(descriptor(file), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

bool cutTo(const OpenedFile& file, std::uint64_t length) {
  return ftruncate(descriptor(file), static_cast<off_t>(length)) == 0;
}

bool closeFile(OpenedFile& file) {
  const int fd = descriptor(file);
  file.handle = -1;
  return close(fd) == 0;
}
