// The run's file calls on POSIX systems, where a path is bytes and reading
// as text changes nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform.h"

namespace {

int descriptor(const OpenedFile& file) { return static_cast<int>(file.handle); }

// Fills in which file the descriptor is, and refuses a directory: opening
// one for reading succeeds here, and only its reads would fail.
bool identify(int fd, OpenedFile& file) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  file.handle = fd;
  file.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

}  // namespace

const char* const kLineEnd = "\n";

std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void writeToStandardOutput(std::string_view text) {
  (void)std::fwrite(text.data(), 1, text.size(), stdout);
  (void)std::fflush(stdout);
}

bool openHeader(const std::string& path, OpenedFile& file) {
  // Read-write where it can be, so that every read and write of the header
  // goes through the descriptor that holds its lock: a CIFS mount refuses
  // I/O through any other. A read-only header is still read, and the copy
  // over it fails later, as it must.
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd >= 0 && identify(fd, file);
}

bool openTemporaryFile(const char* name, OpenedFile& file) {
  const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd >= 0 && identify(fd, file);
}

void lockFile(const OpenedFile& file) {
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
