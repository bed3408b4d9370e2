// What the build step needs from the system it runs on, in the step's own
// terms: programs run and waited for, files read and written whole, and the
// lock that keeps the bumps of one header apart. One implementation per
// platform, chosen by the build: step_platform_posix.cpp and
// step_platform_windows.cpp.
#ifndef QUORBEL_STEP_PLATFORM_H
#define QUORBEL_STEP_PLATFORM_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The null device, where a preprocessor's output goes.
extern const char* const kNullDevice;

// The line end that Quorbel writes on this platform.
extern const char* const kHeaderLineEnd;

// Runs a program with its arguments (arguments[0] is the program, found on
// PATH where it names no folder) in `directory`, or in the step's own where
// that is empty, and waits for it. `status` is its exit status, or 128 plus
// the signal that ended it. False where it could not be started; it has
// then said why.
[[nodiscard]] bool runProgram(const std::vector<std::string>& arguments,
                              const std::string& directory, int& status);

// Runs the program in the step's place, with the step's standard streams,
// and ends with its status: on POSIX by exec, so that the build waits for
// the program itself.
[[noreturn]] void becomeProgram(const std::vector<std::string>& arguments);

// The step's working directory, as an absolute path.
std::string workingDirectory();

// Whether `path` is absolute on this platform.
bool isAbsolutePath(std::string_view path);

// The file's bytes, whole. False where it cannot be read.
[[nodiscard]] bool readFile(const std::string& path, std::string& content);

// Writes `content` as the whole of the file, created where it is missing
// with the modes the umask leaves of rw for all. A symbolic link at `path`
// is replaced, never followed.
[[nodiscard]] bool writeFile(const std::string& path, std::string_view content);

// Writes `content` over the file in place, so that it keeps its owner,
// links and permissions, and makes it where it is missing; a read-only file
// is made writable by its owner first.
[[nodiscard]] bool writeInPlace(const std::string& path, std::string_view content);

// Adds `text` at the end of the file, made where it is missing, in one
// write: lines that steps running at once add stay whole.
[[nodiscard]] bool appendToFile(const std::string& path, std::string_view text);

// Whether a file, of any kind, stands at `path`.
bool fileExists(const std::string& path);

// Makes the folder and the folders above it where they are missing.
[[nodiscard]] bool makeFolders(const std::string& path);

// Removes the file, or the folder with all it holds; where there is none,
// nothing.
void removePath(const std::string& path);

// Whether the two paths name one file, through links or not; false where
// either is missing.
bool sameFile(const std::string& a, const std::string& b);

// Says `text` at once: on standard output, or on the terminal where
// `onTerminal` asks for it and the step has one (Ninja shows a command's
// output only once it ends).
void sayNow(std::string_view text, bool onTerminal);

// Who holds a lock that the step waits for: the process where the system
// says, and what the holder wrote of itself into the lock.
struct LockHolder {
  long process = 0;
  std::string note;
};

// A header's lock, held: on POSIX an fcntl lock on a file of its own, in a
// folder that only the header's writers can write.
struct HeaderLock {
  std::intptr_t handle = -1;
  std::string file;
  // What the last holder left in the lock for the next: a number given back.
  std::string left;
};

enum class LockOutcome { taken, refused, gaveUp };

struct LockWait {
  // Seconds of waiting after which the step says so, and after which it
  // gives up; with giveUpAfter 0 it does not wait at all.
  int sayAfter = 5;
  int giveUpAfter = 600;
  // Called once, when the step has waited sayAfter seconds.
  std::function<void(const LockHolder&)> saysItWaits;
};

// Takes the lock of `header` (which need not exist yet), for a holder that
// describes itself by `note`. `refused` means a lock folder or file that
// someone else made or can write, or one that cannot be made, with `problem`
// saying which and whose; `gaveUp`, a holder that kept it past the limit,
// named in `holder`.
LockOutcome lockHeader(const std::string& header, const std::string& note, const LockWait& wait,
                       HeaderLock& lock, std::string& problem, LockHolder& holder);

// Lets the lock go. What `leave` holds stays in the lock for the next
// holder; where it is empty, the lock's file goes with the lock.
void unlockHeader(HeaderLock& lock, std::string_view leave);

// Where the lock of `header` lives, for messages and for tests.
std::string lockFileOf(const std::string& header);

#endif  // QUORBEL_STEP_PLATFORM_H
