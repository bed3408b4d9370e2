// What the end-to-end tests need from the system they run on: running a
// program as a build step does, fresh directories, the lock table, and the
// file rights and owners that only POSIX systems have. One implementation per platform:
// test_platform_posix.cpp and test_platform_windows.cpp.
#ifndef QUORBEL_TESTS_TEST_PLATFORM_H
#define QUORBEL_TESTS_TEST_PLATFORM_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a child's standard streams are set up beyond its two capture files.
// POSIX only: Windows runs take none of it, and the tests that need it skip
// there.
struct ChildStreams {
  int input = -1;   // a descriptor of this process, given as standard input
  int output = -1;  // a descriptor given as standard output instead of the capture
  int closed = -1;  // a standard stream (0, 1 or 2) that the child starts without
};

// A child process, from its start until it has been waited for.
struct Child {
  std::intptr_t process = -1;  // the process ID on POSIX, a handle on Windows
};

// How a child ended: its status as a POSIX shell sees it (0 to 255).
struct ChildEnd {
  int status = -1;
};

// Starts command[0] with the rest as its arguments, in `workingDirectory`,
// without a shell, so the arguments reach the program byte for byte. Its
// standard output and error go to the files `outPath` and `errPath`.
Child startChild(const std::vector<std::string>& command,
                 const std::filesystem::path& workingDirectory,
                 const std::filesystem::path& outPath, const std::filesystem::path& errPath,
                 const ChildStreams& streams = {});

// Waits up to `timeout` for the child to end; nothing if it has not.
std::optional<ChildEnd> waitForChild(Child& child, std::chrono::milliseconds timeout);

// Ends a child that did not end by itself, and waits for it.
void killChild(Child& child);

// What the system's lock table shows of a child and a file's lock.
struct LockState {
  bool held = false;     // the child holds the file's lock
  bool awaited = false;  // the child waits for it
};
LockState lockStateOf(const Child& child, const std::filesystem::path& path);

// Why the tests cannot read which process holds or waits for a lock, or
// nullptr where they can (Linux's /proc/locks).
extern const char* const kWithoutLockTable;

// The same path in a form that the test's own file calls take at any length:
// on Windows, where MinGW's std::filesystem stops at 260 characters, with
// the \\?\ prefix.
std::filesystem::path withoutLengthLimit(const std::filesystem::path& path);

// What a directory holds, without "." and "..": each name (UTF-8) and what
// it is. MinGW's directory iterators lose their way past 260 characters.
struct DirectoryEntry {
  std::string name;
  enum Kind { kFile, kDirectory, kSymlink, kFifo } kind;
};
std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& directory);

// A new, empty directory that only this process uses.
std::filesystem::path makeTemporaryDirectory();

// The line end that text files and standard output get here.
extern const char* const kLineEnd;

// Why this system cannot show POSIX permissions and owners, or nullptr
// where it can.
extern const char* const kWithoutPosixPermissions;

// Why the tests cannot make symbolic links here, or nullptr where they can.
extern const char* const kWithoutSymlinks;

// Why this system has no /dev/full to stand for a full disk, nor /dev/zero
// for a header without end, or nullptr.
extern const char* const kWithoutDevices;

// Why this system has no FIFOs, pseudo-terminals or standard streams that a
// child can start without or get from a pipe, or nullptr.
extern const char* const kWithoutPosixStreams;

// Makes a FIFO (POSIX only).
void makeFifo(const std::filesystem::path& path);

// Descriptors for the runs whose header, or standard output, is a stream
// (POSIX only). Each is this process's own until closeDescriptor.
// The write end of a FIFO, opened without waiting for a reader, after `text`
// went into it.
int fifoWriterWith(const std::filesystem::path& fifo, const std::string& text);
// A pipe that holds `text`, with its write end still open: {read, write}.
std::pair<int, int> pipeWith(const std::string& text);
// The write end of a pipe whose read end is closed.
int pipeWithoutReader();
// A new pseudo-terminal: its controlling end, with the path of the terminal
// end in `terminalPath`.
int openPseudoTerminal(std::string& terminalPath);
void closeDescriptor(int descriptor);

// Why a path here cannot be bytes that are not UTF-8, or nullptr where it
// can.
extern const char* const kWithoutBytePaths;

// Why a path here is not refused where it passes 4096 bytes, as Linux
// refuses it, or nullptr where it is.
extern const char* const kWithoutPathLimit;

// Whether reading a header as text ends it at a Ctrl-Z and drops a CR before
// a LF, as the C runtime's text mode does on Windows.
extern const bool kTextModeTranslates;

// Whether the tests run with rights that file permissions do not limit.
bool runningAsRoot();

// The arguments that put a command in front of an unprivileged user, so that
// read-only files stop it even when the tests run as root; empty when the
// tests already run unprivileged.
std::vector<std::string> unprivilegedPrefix();

// What must survive a file's content being replaced (POSIX systems only).
struct FileIdentity {
  std::uint64_t inode = 0;
  std::uint64_t links = 0;
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned group = 0;
  bool operator==(const FileIdentity& other) const {
    return inode == other.inode && links == other.links && mode == other.mode &&
           owner == other.owner && group == other.group;
  }
};
FileIdentity identityOf(const std::filesystem::path& path);

// Sets the mask of the modes that new files do not get, for this process and
// the children it starts from now on; returns the one before (POSIX only).
unsigned setFileCreationMask(unsigned mask);

// Holds the lock that a run of the tool takes on a file, as another run
// would, until it is released.
struct HeldLock {
  std::intptr_t handle = -1;
};
HeldLock holdToolLock(const std::filesystem::path& path);
void releaseToolLock(HeldLock& lock);

// A read lease on a file, held as a file server holds one on the files it
// serves (Samba's oplocks, an NFS server's delegations): the system asks the
// holder, by SIGIO, to let go when another process opens the file for
// writing, and this holder does so at once. One at a time (POSIX only).
struct HeldLease {
  int descriptor = -1;
};
// Why the tests cannot hold a lease here, or nullptr where they can.
extern const char* const kWithoutLeases;
HeldLease holdReadLease(const std::filesystem::path& path);
// Whether the system has asked the lease's holder to let go since it took it.
bool leaseWasBroken();
void releaseLease(HeldLease& lease);

// Makes the unprivileged user of unprivilegedPrefix() own the file (when
// running as root; otherwise the file stays the current user's).
void giveToUnprivilegedUser(const std::filesystem::path& path);

#endif  // QUORBEL_TESTS_TEST_PLATFORM_H
