/*
 * Runs child processes, captures their output, lists directories and holds file locks for the
 * tests through the Win32 API, and gives fixed answers where Windows has no counterpart to a POSIX
 * facility. A child's process handle travels as an integer from startChild to waitForChild, which
 * closes it once the process has ended; killChild ends in that same wait. A lock's handle goes
 * from holdToolLock to releaseToolLock likewise. Where a kWithout string gives a reason, the
 * functions behind it throw, do nothing or return an empty value.
 */
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "platform.h"
#include "text_windows.h"
#include "test_platform.h"

namespace {


// CREATE_ALWAYS empties a capture file left from an earlier run. The handle must be inheritable,
// since the list in startChild only narrows down which inheritable handles a child gets.
HANDLE inheritableFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path.string());
  return file;
}

}  // namespace

Child startChild(const std::vector<std::string>& command,
                 const std::filesystem::path& workingDirectory,
                 const std::filesystem::path& outPath, const std::filesystem::path& errPath,
                 const ChildStreams& /*streams*/) {
  const HANDLE out = inheritableFile(outPath);
  const HANDLE err = inheritableFile(errPath);
  // A child would inherit every inheritable handle open at its start, the C
  // runtime's files among them: with runs started from several threads, one
  // run could keep another's capture files open. It gets only its own two.
  HANDLE inherited[] = {out, err};
  // The first call has no list to fill: it fails as expected and leaves the number of bytes needed
  // in `size`, so its result is not checked.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    throw std::runtime_error("cannot list the handles to inherit");
  }
  STARTUPINFOEXW startup{};
  // The size of the extended structure, together with EXTENDED_STARTUPINFO_PRESENT below, is what
  // makes CreateProcessW read lpAttributeList.
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = INVALID_HANDLE_VALUE;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it needs a buffer of its own that can be
  // changed.
  std::wstring line = commandLineOf(command);
  // Under Wine, with several processes starting and ending at once, a child
  // now and then dies in its start-up before it runs any of its own code, and
  // CreateProcessW fails with ERROR_INTERNAL_ERROR. Nothing ran, so starting
  // it again is safe.
  BOOL started = FALSE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 5; ++attempt) {
    started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, workingDirectory.c_str(), &startup.StartupInfo, &process);
    if (started) break;
    error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR) break;
  }
  // Each attempt reads the list, and through it `inherited`, so it goes only after the last one.
  // The child has its own copies of the two file handles; these are closed whether it started or
  // not.
  DeleteProcThreadAttributeList(list);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    throw std::runtime_error("cannot start " + command.front() + ": error " +
                             std::to_string(error));
  }
  // The process handle stays open, which keeps the exit code readable even after the child has
  // ended.
  CloseHandle(process.hThread);
  return {reinterpret_cast<std::intptr_t>(process.hProcess)};
}

// A timeout leaves the child and its handle as they were, so the caller can wait again or call
// killChild. After a successful wait the handle is closed and must not be used again.
std::optional<ChildEnd> waitForChild(Child& child, std::chrono::milliseconds timeout) {
  const HANDLE process = reinterpret_cast<HANDLE>(child.process);
  if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process, &exitCode);
  CloseHandle(process);
  child.process = -1;
  // A status of -1 is 0xFFFFFFFF here; its low eight bits are what a POSIX
  // shell, and Wine's caller, see.
  return ChildEnd{static_cast<int>(exitCode & 0xFFU)};
}

void killChild(Child& child) {
  // waitForChild sets -1, so a child that was already waited for is left alone.
  if (child.process < 0) return;
  // TerminateProcess returns before the process is gone; the wait that follows sees it end and
  // closes the handle.
  TerminateProcess(reinterpret_cast<HANDLE>(child.process), 1);
  (void)waitForChild(child, std::chrono::hours(1));
}

const char* const kWithoutLockTable =
    "Windows shows no table of the processes that hold or wait for a lock";

LockState lockStateOf(const Child& /*child*/, const std::filesystem::path& /*path*/) { return {}; }

std::filesystem::path withoutLengthLimit(const std::filesystem::path& path) {
  // The prefix turns off the system's own path clean-up, so the path must already be absolute and
  // use backslashes: a/b in C:\t becomes \\?\C:\t\a\b.
  return L"\\\\?\\" + std::filesystem::absolute(path).make_preferred().wstring();
}

std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& directory) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((directory.wstring() + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + directory.string());
  do {
    const std::wstring name = found.cFileName;
    // In a do-while loop, continue goes to the condition, so FindNextFileW still moves on to the
    // next name.
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    // The reparse point is tested first because a link to a directory carries the directory
    // attribute too.
    const DirectoryEntry::Kind kind =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? DirectoryEntry::kSymlink
        : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? DirectoryEntry::kDirectory
                                                         : DirectoryEntry::kFile;
    entries.push_back({std::filesystem::path(name).u8string(), kind});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

std::filesystem::path makeTemporaryDirectory() {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path dir =
        base /
        ("quorbel-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    // create_directory returns false for a name that exists, perhaps left by an earlier process
    // with the same ID, and the next number is tried: after quorbel-test-1234-1 comes
    // quorbel-test-1234-2.
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

const char* const kLineEnd = "\r\n";
const char* const kWithoutPosixPermissions = "Windows has no POSIX permissions or owners";
const char* const kWithoutSymlinks =
    "MinGW's std::filesystem cannot make symbolic links, nor can Wine";
const char* const kWithoutDevices = "Windows has no /dev/full or /dev/zero";
const char* const kWithoutBytePaths =
    "Windows paths are UTF-16, so bytes that are not UTF-8 name no file";
const char* const kWithoutPosixStreams =
    "Windows has no FIFOs, and its standard handles are not descriptors a child starts without";
const char* const kWithoutPathLimit =
    "Windows takes paths of up to 32767 characters, as long as a whole command line";
const bool kTextModeTranslates = true;

void makeFifo(const std::filesystem::path& path) {
  throw std::runtime_error("no FIFO can be made at " + path.string());
}

// The tests that use these skip on Windows (kWithoutPosixStreams).
int fifoWriterWith(const std::filesystem::path& fifo, const std::string& /*text*/) {
  throw std::runtime_error("no FIFO at " + fifo.string());
}
std::pair<int, int> pipeWith(const std::string& /*text*/) { throw std::runtime_error("no pipe"); }
int pipeWithoutReader() { throw std::runtime_error("no pipe"); }
int openPseudoTerminal(std::string& /*terminalPath*/) {
  throw std::runtime_error("no pseudo-terminal");
}
void closeDescriptor(int /*descriptor*/) {}

bool runningAsRoot() { return false; }

// With an empty prefix, a command runs unchanged as the current user.
std::vector<std::string> unprivilegedPrefix() { return {}; }

// Every file gets the same default value, so comparing two identities tells nothing here.
FileIdentity identityOf(const std::filesystem::path& /*path*/) { return {}; }

unsigned setFileCreationMask(unsigned /*mask*/) { return 0; }

void giveToUnprivilegedUser(const std::filesystem::path& /*path*/) {}

HeldLock holdToolLock(const std::filesystem::path& path) {
  // Sharing everything means that the open handle itself keeps nobody from the file; only the
  // locked byte does. The file must already exist.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED place{};
  // The 64-bit offset is passed in two halves: 2^32 + 5 would give Offset 5 and OffsetHigh 1.
  place.Offset = static_cast<DWORD>(kLockOffset);
  place.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  // Without LOCKFILE_FAIL_IMMEDIATELY, the call waits until another holder lets go of the byte.
  if (file == INVALID_HANDLE_VALUE || !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place)) {
    throw std::runtime_error("cannot lock " + path.string());
  }
  return {reinterpret_cast<std::intptr_t>(file)};
}

void releaseToolLock(HeldLock& lock) {
  const HANDLE file = reinterpret_cast<HANDLE>(lock.handle);
  // Unlocking must name exactly the range that was locked: one byte at the same offset.
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(kLockOffset);
  place.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  UnlockFileEx(file, 0, 1, 0, &place);
  CloseHandle(file);
  lock.handle = -1;
}

const char* const kWithoutLeases = "Windows has no leases that a test can hold (F_SETLEASE)";
HeldLease holdReadLease(const std::filesystem::path& /*path*/) { return {}; }
bool leaseWasBroken() { return false; }
void releaseLease(HeldLease& /*lease*/) {}
