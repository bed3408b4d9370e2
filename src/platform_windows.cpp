// The run's file calls on Windows, through the wide (UTF-16) API, so that a
// path reaches the system unchanged whatever its letters. Paths and messages
// are UTF-8 in the rest of the tool.
#include <windows.h>
// shellapi.h needs the types that windows.h declares.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform.h"
#include "text_windows.h"

namespace {

HANDLE handleOf(const OpenedFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

constexpr char kCtrlZ = '\x1A';

// Other programs keep every right on the files while a run has them open:
// the compiler reads the header, an editor saves over it, even by renaming,
// and a run that waits for a lock stops none of them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

HANDLE openHandle(std::string_view path, DWORD access, DWORD disposition) {
  return CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Which file the handle is. FILE_ID_INFO has all 128 bits of the file ID
// and the 64-bit volume serial, which ReFS needs to tell files apart; the
// older BY_HANDLE_FILE_INFORMATION, with 64 and 32 of them, stands in where
// a file system does not answer the newer call.
bool identity(HANDLE handle, FileId& id) {
  FILE_ID_INFO info{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    static_assert(sizeof info.FileId.Identifier == sizeof high + sizeof low);
    std::memcpy(&low, info.FileId.Identifier, sizeof low);
    std::memcpy(&high, info.FileId.Identifier + sizeof low, sizeof high);
    id = {info.VolumeSerialNumber, high, low};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION old{};
  if (!GetFileInformationByHandle(handle, &old)) return false;
  id = {old.dwVolumeSerialNumber, 0, (std::uint64_t{old.nFileIndexHigh} << 32) | old.nFileIndexLow};
  return true;
}

// Fills in which file the handle is and whether it is locked, or closes it
// and fails for a directory.
bool identify(HANDLE handle, OpenedFile& file) {
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO basic{};
  FileId id;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !identity(handle, id)) {
    CloseHandle(handle);
    return false;
  }
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.id = id;
  file.lockable = GetFileType(handle) == FILE_TYPE_DISK;
  return true;
}

// A pipe gives its bytes once and only while a writer is there, and a
// console waits for a person: neither can be rewritten as a header.
bool canBeAHeader(HANDLE handle) {
  const DWORD type = GetFileType(handle);
  DWORD mode = 0;
  return type != FILE_TYPE_PIPE && !(type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode));
}

bool moveBy(HANDLE handle, std::int64_t distance) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  return SetFilePointerEx(handle, move, nullptr, FILE_CURRENT) != 0;
}

}  // namespace

const char* const kLineEnd = "\r\n";

// A closed standard handle here does not hand its number to the next file
// opened, so there is nothing to do.
bool openStandardStreams() { return true; }

// Windows has no signal for a file-size limit or a closed pipe: the write
// fails and says so.
void keepFailedWritesFromEndingTheRun() {}

// Windows hands main its arguments in the ANSI code page, which cannot hold
// most of the world's letters: a folder named "Проект" arrives as "??????".
// So the argument is taken again, as UTF-16, from the command line itself.
// That keeps one entry point, main, on every platform, where wmain would
// need a second one and the run would no longer read top to bottom.
void takeFirstArgument(int argc, char* argv[], std::string& storage, const char*& argument) {
  argument = argc >= 2 ? argv[1] : nullptr;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return;
  // Freed however the conversion ends.
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> freed(arguments, &LocalFree);
  if (count < 2) {
    argument = nullptr;
    return;
  }
  storage = utf8(arguments[1]);
  argument = storage.c_str();
}

// A console shows letters only when it is given UTF-16; a pipe or a file (a
// build log) gets the UTF-8 bytes.
void writeToStandardOutput(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring letters = wide(text);
    WriteConsoleW(out, letters.data(), static_cast<DWORD>(letters.size()), &written, nullptr);
  } else {
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

bool openHeader(const char* path, OpenedFile& file) {
  // Read-write where it can be, so that every read and write of the header
  // goes through the handle that holds its lock. A read-only header is still
  // read, and the copy over it fails later, as it must.
  HANDLE handle = openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) handle = openHandle(path, GENERIC_READ, OPEN_EXISTING);
  if (!identify(handle, file)) return false;
  if (canBeAHeader(handle)) return true;
  CloseHandle(handle);
  file.handle = -1;
  return false;
}

bool openTemporaryFile(const char* name, OpenedFile& file) {
  return identify(openHandle(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS), file);
}

void lockFile(const OpenedFile& file) {
  if (!file.lockable) return;
  // A byte-range lock on Windows keeps every other handle from the bytes it
  // covers, so it covers one byte far past the content, which no reader or
  // writer ever touches. Without LOCKFILE_FAIL_IMMEDIATELY, it waits.
  OVERLAPPED place = at(kLockOffset);
  (void)LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place);
}

// What the C runtime's text mode does: a CR right before a LF is dropped,
// and a Ctrl-Z ends the file. A CR at the end of the block decides by the
// byte after it, and what ends the reading is left unread, so that the next
// call sees it again.
bool readText(const OpenedFile& file, char* buffer, std::size_t size, std::size_t& count) {
  const HANDLE handle = handleOf(file);
  DWORD got = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr)) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < got; ++i) {
    const char c = buffer[i];
    if (c == kCtrlZ) {
      count = kept;
      return moveBy(handle, -static_cast<std::int64_t>(got - i));
    }
    if (c == '\r' && i + 1 < got && buffer[i + 1] == '\n') continue;
    if (c == '\r' && i + 1 == got) {
      char next = 0;
      DWORD peeked = 0;
      if (!ReadFile(handle, &next, 1, &peeked, nullptr)) return false;
      if (peeked == 1 && next == '\n') {
        buffer[kept++] = '\n';
        break;
      }
      if (peeked == 1 && !moveBy(handle, -1)) return false;
    }
    buffer[kept++] = c;
  }
  count = kept;
  return true;
}

bool readAt(const OpenedFile& file, std::uint64_t offset, char* buffer, std::size_t size,
            std::size_t& count) {
  OVERLAPPED place = at(offset);
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
  if (!ReadFile(handleOf(file), buffer, wanted, &got, &place) &&
      GetLastError() != ERROR_HANDLE_EOF) {
    return false;
  }
  count = got;
  return true;
}

bool writeAt(const OpenedFile& file, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED place = at(offset);
    DWORD put = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if (!WriteFile(handleOf(file), bytes.data(), wanted, &put, &place) || put == 0) return false;
    bytes.remove_prefix(put);
    offset += put;
  }
  return true;
}

bool cutTo(const OpenedFile& file, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool closeFile(OpenedFile& file) {
  const HANDLE handle = handleOf(file);
  file.handle = -1;
  // Windows frees the locks of a closed handle only when it gets round to
  // it; a run waiting for this one need not wait for that.
  OVERLAPPED place = at(kLockOffset);
  (void)UnlockFileEx(handle, 0, 1, 0, &place);
  return CloseHandle(handle) != 0;
}
