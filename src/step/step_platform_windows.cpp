// The step's system calls on Windows, through the wide (UTF-16) API; paths
// and messages are UTF-8 in the rest of the step. On a Windows host the
// package bumps on every build, so that only `now`, `give` and `lock` run
// here, and what the link's commands need is what every platform shares.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "step_platform.h"
#include "text_windows.h"

const char* const kNullDevice = "NUL";
const char* const kHeaderLineEnd = "\r\n";

namespace {

// Lets other processes read, write, rename or delete a file while it is open here. Lock files rely
// on this: exclusion comes from the locked byte, not from the open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock is a byte far past any real end of the lock's file: Windows
// keeps other processes from the bytes that a lock covers, and the file's
// own bytes (who holds it) must stay readable.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

// Gives a path one spelling for its separators, which matters to lockFileOf: it hashes the path's
// text.
std::string slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Reads from the handle's current position, not from the file's start, so a caller that has
// already read or written must rewind first. A read of zero bytes marks the end; after a failure
// `content` holds what came before it.
bool readHandle(HANDLE handle, std::string& content) {
  content.clear();
  char block[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, block, sizeof block, &got, nullptr)) return false;
    if (got == 0) return true;
    content.append(block, got);
  }
}

bool writeHandle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    // WriteFile takes a 32-bit size, so larger texts go out in pieces of at most 1 GiB: 3 GiB
    // takes at least three rounds. A write that puts nothing counts as a failure, or the loop
    // would never end.
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if (!WriteFile(handle, bytes.data(), size, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

bool writeWhole(const std::string& path, std::string_view content, DWORD disposition) {
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Under OPEN_ALWAYS the old bytes are still there, and a shorter new content would leave their
  // tail behind; cutting the file at the current position removes it.
  const bool written = writeHandle(handle, content) && SetEndOfFile(handle);
  return CloseHandle(handle) && written;
}

// 64-bit FNV-1a over the name with ASCII capitals folded, so "Version.h" and "version.h" hash
// alike. Letters outside ASCII are not folded.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    // Without the unsigned cast, a UTF-8 byte above 0x7F would be sign-extended where char is
    // signed and change the hash's upper bits.
    hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Each user's own folder of locks: %TEMP% is the user's own on Windows.
std::string lockFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  // GetTempPathW ends its path with a backslash, so the folder's name follows without a separator.
  return slashes(utf8(std::wstring_view(path, length))) + "quorbel";
}

// Describes the start of the locked byte, its 64-bit offset split into two halves. Locking and
// unlocking must both use it, since Windows unlocks only exactly the range that was locked.
OVERLAPPED lockRange(HANDLE event) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(kLockOffset);
  overlapped.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  overlapped.hEvent = event;
  return overlapped;
}

// The value after "key=" up to the line's end, or "" without the key. In "holder=x\nleft=3\n",
// "left=" is found at 9 and the line feed at 15, so one character (15 - 9 - 5) is taken from 14:
// "3".
std::string noteIn(const std::string& content, const char* key) {
  const std::string start = std::string(key) + "=";
  const std::size_t at = content.find(start);
  if (at == std::string::npos) return "";
  const std::size_t end = content.find('\n', at);
  return content.substr(at + start.size(),
                        end == std::string::npos ? end : end - at - start.size());
}

// Rewinds first because reading the old notes left the position at their end, and cuts the file
// afterwards so that no longer, older note shows through.
bool rewriteLockFile(HANDLE handle, std::string_view content) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && writeHandle(handle, content) &&
         SetEndOfFile(handle);
}

}  // namespace

// True means that the program ran and ended, whatever its status; false means that it never
// started, and `status` is then untouched.
bool runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                int& status) {
  // CreateProcessW may write into the command line it is given, so this must be a modifiable
  // string of its own.
  std::wstring line = commandLineOf(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = wide(directory);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      directory.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    sayNow("Quorbel's build step could not run " + arguments[0] + " (error " +
               std::to_string(GetLastError()) + ")\n",
           false);
    return false;
  }
  (void)WaitForSingleObject(process.hProcess, INFINITE);
  // Stays 1 if the exit code cannot be read, so that this does not pass for success.
  DWORD code = 1;
  (void)GetExitCodeProcess(process.hProcess, &code);
  (void)CloseHandle(process.hThread);
  (void)CloseHandle(process.hProcess);
  // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
  status = static_cast<int>(code);
  return true;
}

// Stands in for replacing the process: runs the program as a child, waits, and ends with its
// status, or with 127, as shells do, when it cannot start. It never returns.
void becomeProgram(const std::vector<std::string>& arguments) {
  int status = 1;
  if (!runProgram(arguments, "", status)) status = 127;
  (void)std::fflush(stdout);
  ExitProcess(static_cast<UINT>(status));
}

std::string workingDirectory() {
  // Asked with no buffer, the call counts the closing NUL; the second call does not. For C:\a that
  // is 5, then 4, and the resize drops the spare character.
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, path.data());
  path.resize(written);
  return slashes(utf8(path));
}

// Accepts a drive with a separator ("C:/x") and a double-slash path ("//server/share"). "C:x" and
// "/x" are refused, because they still depend on a current folder or drive.
bool isAbsolutePath(std::string_view path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\')) ||
         (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\'));
}

bool readFile(const std::string& path, std::string& content) {
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool read = readHandle(handle, content);
  return CloseHandle(handle) && read;
}

bool writeFile(const std::string& path, std::string_view content) {
  // CREATE_ALWAYS empties an existing file on opening, so a write that fails midway leaves neither
  // the old content nor the whole new one.
  return writeWhole(path, content, CREATE_ALWAYS);
}

bool writeInPlace(const std::string& path, std::string_view content) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // A read-only file cannot be opened for writing, so the attribute is cleared first; it is not
  // put back afterwards.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    (void)SetFileAttributesW(name.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return writeWhole(path, content, OPEN_ALWAYS);
}

bool appendToFile(const std::string& path, std::string_view text) {
  // With append access alone, the system puts each write at the file's current end, so processes
  // that append at once do not overwrite each other.
  const HANDLE handle = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool written = writeHandle(handle, text);
  return CloseHandle(handle) && written;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolders(const std::string& path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::size_t slash = path.find_last_of("/\\");
  // The recursion stops at a drive's root or a leading slash. For "C:/a/b" it makes "C:/a" first,
  // whose own parent ends after the colon and is not tried.
  if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' &&
      !makeFolders(path.substr(0, slash)))
    return false;
  // Another process may make the folder between the check above and this call; that counts as
  // success.
  return CreateDirectoryW(name.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void removePath(const std::string& path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    (void)DeleteFileW(name.c_str());
    return;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((name + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring entry = found.cFileName;
      // Following "." or ".." would recurse without end or climb out of the folder. The entries go
      // first because RemoveDirectoryW takes only an empty folder.
      if (entry != L"." && entry != L"..") removePath(path + "/" + utf8(entry));
    } while (FindNextFileW(search, &found));
    (void)FindClose(search);
  }
  (void)RemoveDirectoryW(name.c_str());
}

// Compares volume and file index, so two spellings or hard links of one file match. If either path
// cannot be opened the answer is false, even for equal paths.
bool sameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  for (auto [path, info] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
    // Access 0 is enough to ask for a file's identity, and FILE_FLAG_BACKUP_SEMANTICS lets folders
    // be opened too.
    const HANDLE handle = CreateFileW(wide(*path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, info);
    (void)CloseHandle(handle);
    if (!known) return false;
  }
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// Flushes stdout's buffer first, because WriteFile bypasses it and the text would otherwise
// overtake earlier output.
void sayNow(std::string_view text, bool /*onTerminal*/) {
  (void)std::fflush(stdout);
  DWORD put = 0;
  (void)WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  &put, nullptr);
}

// The name is 16 hex digits of the path's hash. Only slashes and ASCII case are evened out, so
// runs must name a header by the same path to share its lock.
std::string lockFileOf(const std::string& header) {
  char name[24];
  (void)std::snprintf(name, sizeof name, "%016llx",
                      static_cast<unsigned long long>(nameHash(slashes(header))));
  return lockFolder() + "/" + name + ".lock";
}

// Fills `problem` when refused, `holder` when it gave up, and `lock` when taken; the caller then
// ends the lock with unlockHeader.
LockOutcome lockHeader(const std::string& header, const std::string& note, const LockWait& wait,
                       HeaderLock& lock, std::string& problem, LockHolder& holder) {
  const std::string file = lockFileOf(header);
  if (!makeFolders(lockFolder())) {
    problem = "Quorbel's bump cannot make its lock folder " + lockFolder() + ".";
    return LockOutcome::refused;
  }
  const HANDLE handle = CreateFileW(wide(file).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    problem = "Quorbel's bump cannot open its lock " + file + ".";
    return LockOutcome::refused;
  }
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED range = lockRange(event);
  // The first try returns at once. If it fails and giveUpAfter is not positive, the result is
  // gaveUp.
  bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                           &range) != 0;
  std::string content;
  if (!locked && wait.giveUpAfter > 0) {
    range = lockRange(event);
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) ||
        GetLastError() == ERROR_IO_PENDING) {
      DWORD waited = WaitForSingleObject(event, static_cast<DWORD>(wait.sayAfter) * 1000);
      if (waited == WAIT_TIMEOUT) {
        (void)readHandle(handle, content);
        if (wait.saysItWaits) wait.saysItWaits(LockHolder{0, noteIn(content, "holder")});
        const int rest = std::max(0, wait.giveUpAfter - wait.sayAfter);
        waited = WaitForSingleObject(event, static_cast<DWORD>(rest) * 1000);
      }
      locked = waited == WAIT_OBJECT_0;
      if (!locked) (void)CancelIoEx(handle, &range);
    }
  }
  (void)CloseHandle(event);
  LARGE_INTEGER start{};
  if (!locked) {
    (void)SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
    (void)readHandle(handle, content);
    holder = LockHolder{0, noteIn(content, "holder")};
    (void)CloseHandle(handle);
    return LockOutcome::gaveUp;
  }
  (void)SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
  (void)readHandle(handle, content);
  // Must be read before the rewrite erases it. It is written back beside the new holder, so a run
  // that ends without unlocking still passes it on.
  lock.left = noteIn(content, "left");
  (void)rewriteLockFile(handle, "holder=" + note + "\nleft=" + lock.left + "\n");
  // The handle stays open on purpose: closing it would release the lock.
  lock.handle = reinterpret_cast<std::intptr_t>(handle);
  lock.file = file;
  return LockOutcome::taken;
}

// The lock's file stays: another process may have it open, waiting, and
// Windows removes no file that is open.
void unlockHeader(HeaderLock& lock, std::string_view leave) {
  const HANDLE handle = reinterpret_cast<HANDLE>(lock.handle);
  // -1 marks a lock that is not held, which makes a second unlock harmless.
  if (lock.handle == -1) return;
  (void)rewriteLockFile(handle, leave.empty() ? "" : "left=" + std::string(leave) + "\n");
  // The note is written before the lock is released, so the next holder finds it complete.
  OVERLAPPED range = lockRange(nullptr);
  (void)UnlockFileEx(handle, 0, 1, 0, &range);
  (void)CloseHandle(handle);
  lock.handle = -1;
}
