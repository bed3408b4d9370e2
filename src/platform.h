// What the run needs from the system it runs on, in the run's own terms:
// its arguments, standard output, and the header and the temporary file
// opened without emptying, locked against other runs, read, written over and
// cut to length. One implementation per platform, chosen by the build:
// platform_posix.cpp and platform_windows.cpp.
//
// Paths and messages are UTF-8 on Windows and bytes as given elsewhere.
#ifndef QUORBEL_PLATFORM_H
#define QUORBEL_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>

// Which file an open file is, whatever path led to it: device and inode on
// POSIX, volume and 128-bit file ID on Windows, where ReFS (a Dev Drive)
// gives file IDs that only all 128 bits tell apart. An inode fills `low`.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

inline bool sameFile(const FileId& a, const FileId& b) {
  return a.volume == b.volume && a.high == b.high && a.low == b.low;
}

// The one order in which every run takes its locks, whichever file is its
// header: two runs can then never each hold the lock that the other waits for.
inline bool locksBefore(const FileId& a, const FileId& b) {
  return std::tie(a.volume, a.high, a.low) < std::tie(b.volume, b.high, b.low);
}

// A file the run has open: a descriptor on POSIX, a handle on Windows.
struct OpenedFile {
  std::intptr_t handle = -1;
  FileId id;
  // Only a regular file on a disk is locked: a lock on a device such as
  // /dev/null is shared by every process of the machine, so unrelated runs
  // would wait for each other.
  bool lockable = false;
};

// The line end of text written here: "\n", or "\r\n" on Windows.
extern const char* const kLineEnd;

// Makes sure that standard input, output and error are open, on /dev/null
// where one was closed, so that no file the run opens later takes the number
// of a standard stream and gets its messages. False where that fails.
[[nodiscard]] bool openStandardStreams();

// Makes a write past a file-size limit, or to a pipe whose reader has gone,
// fail as a call that returns an error, instead of ending the process: the
// run then ends with its own status.
void keepFailedWritesFromEndingTheRun();

// Sets `argument` to the first argument after the program's name, as the
// user gave it, or to nullptr where there is none. Where the system's own
// argv holds it as it was given (POSIX), that is argv[1] itself, so that no
// memory is needed for it; where it must be converted first (Windows, in
// `storage`), argv[1] stands in until the conversion is done, also where
// memory runs out during it.
void takeFirstArgument(int argc, char* argv[], std::string& storage, const char*& argument);

// Writes the pieces of a message to standard output at once, unbuffered.
// Lines end in kLineEnd. A message that cannot be written is lost.
void writeToStandardOutput(std::initializer_list<std::string_view> pieces);

// Opens the header for reading, and for writing too where it is writable,
// without emptying it. Fails for a directory, and without reading or waiting
// for what cannot be rewritten as a header: a pipe, a FIFO, a socket or a
// terminal. Waits, as any open does, for the holder of a lease on the file
// (a file server's) to let go of it.
[[nodiscard]] bool openHeader(const char* path, OpenedFile& file);

// Opens the temporary file for reading and writing, creating it where it does
// not exist and leaving its content as it is.
[[nodiscard]] bool openTemporaryFile(const char* name, OpenedFile& file);

// Waits for, then takes, an exclusive lock on a lockable file. Any process
// that holds such a lock on the file is waited for (flock(1) among them); a
// reader or writer that takes none is not stopped. It ends when the file is
// closed, or when the process ends, however it ends. Where the file system
// has no locks, the run goes on without one.
void lockFile(const OpenedFile& file);

// The place of the lock on Windows, where a byte-range lock keeps others from
// the bytes it covers: one byte far past any real end of file.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

// Reads the next bytes of the header, as a text stream reads them here: on
// Windows a CR before a LF is dropped and a Ctrl-Z ends the file. `count` is
// 0 at the end.
[[nodiscard]] bool readText(const OpenedFile& file, char* buffer, std::size_t size,
                            std::size_t& count);

// Reads up to `size` bytes at `offset`, byte for byte; fewer only at the
// end of the file.
[[nodiscard]] bool readAt(const OpenedFile& file, std::uint64_t offset, char* buffer,
                          std::size_t size, std::size_t& count);

// Writes the bytes at `offset`, over what stands there.
[[nodiscard]] bool writeAt(const OpenedFile& file, std::uint64_t offset, std::string_view bytes);

// Cuts the file, or extends it, to `length` bytes.
[[nodiscard]] bool cutTo(const OpenedFile& file, std::uint64_t length);

// Closes the file, ending its lock; false when the system reports an error,
// such as data that could not be written. The file is closed either way.
[[nodiscard]] bool closeFile(OpenedFile& file);

#endif  // QUORBEL_PLATFORM_H
