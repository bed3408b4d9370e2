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
#include <string>
#include <string_view>
#include <vector>

// Which file an open file is, whatever path led to it: device and inode on
// POSIX, volume and file ID on Windows. Ordered, so that runs lock files in
// one global order.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};

// A file the run has open: a descriptor on POSIX, a handle on Windows.
struct OpenedFile {
  std::intptr_t handle = -1;
  FileId id;
};

// The line end of text written here: "\n", or "\r\n" on Windows.
extern const char* const kLineEnd;

// The arguments after the program's name, as the user gave them.
std::vector<std::string> commandLineArguments(int argc, char* argv[]);

// Writes text to standard output at once, unbuffered. Lines end in kLineEnd.
void writeToStandardOutput(std::string_view text);

// Opens the header for reading, and for writing too where it is writable,
// without emptying it. Fails for a directory.
bool openHeader(const std::string& path, OpenedFile& file);

// Opens the temporary file for reading and writing, creating it where it does
// not exist and leaving its content as it is.
bool openTemporaryFile(const char* name, OpenedFile& file);

// Waits for, then takes, an exclusive lock on the file. The lock is only
// between runs of Quorbel: no other reader or writer of the file is stopped.
// It ends when the file is closed, or when the process ends, however it
// ends. Where the file system has no locks, the run goes on without one.
void lockFile(const OpenedFile& file);

// The place of the lock on Windows, where a byte-range lock keeps others from
// the bytes it covers: one byte far past any real end of file.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

// Reads the next bytes of the header, as a text stream reads them here: on
// Windows a CR before a LF is dropped and a Ctrl-Z ends the file. `count` is
// 0 at the end.
bool readText(const OpenedFile& file, char* buffer, std::size_t size, std::size_t& count);

// Reads up to `size` bytes at `offset`, byte for byte; fewer only at the
// end of the file.
bool readAt(const OpenedFile& file, std::uint64_t offset, char* buffer, std::size_t size,
            std::size_t& count);

// Writes the bytes at `offset`, over what stands there.
bool writeAt(const OpenedFile& file, std::uint64_t offset, std::string_view bytes);

// Cuts the file, or extends it, to `length` bytes.
bool cutTo(const OpenedFile& file, std::uint64_t length);

// Closes the file, ending its lock; false when the system reports an error,
// such as data that could not be written.
bool closeFile(OpenedFile& file);

#endif  // QUORBEL_PLATFORM_H
