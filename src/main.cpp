// Quorbel: advances the build number of a version header by one.
//
// A build runs it once, before compiling the executable that the header
// describes. It reads the header's first line, writes the new header into
// "tmpfile.txt" in the working directory, then copies that over the header.
// It says nothing on success; every failure is one message on standard
// output and a status the build step can test.
//
// Runs that overlap, in one working directory or on one header, wait for
// each other: each locks tmpfile.txt and the header before it empties, reads
// or writes either.
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform.h"
#include "version_header.h"

namespace {

enum ExitStatus {
  kUpdated = 0,
  kMissingArguments = -1,
  kNotOpened = -2,
  kNotCopied = -3,
  kNotUpdated = -4,
};

constexpr const char* kTemporaryFileName = "tmpfile.txt";

// Read from a file at a time: a typical header fits in one block, and no
// more than that is read of a header with gigabytes after its first line.
constexpr std::size_t kBlockSize = 4096;

std::string usage() {
  return std::string(" Usage: Quorbel <path to version .h file>") + kLineEnd + " ";
}

void printOpenFailure(const std::string& headerPath) {
  writeToStandardOutput(std::string("Ooops! Something went wrong!") + kLineEnd);
  writeToStandardOutput("Either failed to open " + headerPath + " or failed to create " +
                        kTemporaryFileName + kLineEnd);
}

void printNoVersion(const std::string& headerPath) {
  writeToStandardOutput("No version found in the first line of " + headerPath + kLineEnd);
}

void printOutOfRange(const std::string& headerPath) {
  writeToStandardOutput("The build number in " + headerPath + " is out of range" + kLineEnd);
}

void printWriteFailure() {
  writeToStandardOutput(std::string("Something went wrong when writing ") + kTemporaryFileName +
                        kLineEnd);
}

void printCopyFailure(const std::string& headerPath) {
  writeToStandardOutput(std::string("Something went wrong when copying ") + kTemporaryFileName +
                        " to " + headerPath + kLineEnd);
}

bool isHelpSwitch(const std::string& argument) { return argument == "-h" || argument == "--help"; }

bool sameFile(const OpenedFile& a, const OpenedFile& b) {
  return a.id.volume == b.id.volume && a.id.index == b.id.index;
}

// Every run takes its two locks in the same order, that of the files'
// identities, whichever file is its header: two runs can then never each
// hold the lock that the other waits for.
void lockInGlobalOrder(const OpenedFile& a, const OpenedFile& b) {
  const bool aFirst = std::tie(a.id.volume, a.id.index) < std::tie(b.id.volume, b.id.index);
  lockFile(aFirst ? a : b);
  lockFile(aFirst ? b : a);
}

// Reads the header only as far as its version: a header whose first line
// goes on for gigabytes, or that is /dev/zero, costs no more than a short
// one. A read error ends the line as the end of the file would.
ReadStatus readHeaderVersion(const OpenedFile& header, VersionFields& fields) {
  FirstLineReading reading;
  char block[kBlockSize];
  std::size_t count = 0;
  while (readText(header, block, sizeof block, count) && count > 0 &&
         !readFirstLineBlock(reading, std::string_view(block, count))) {
  }
  return versionFieldsRead(reading, fields);
}

// Reads up to `size` bytes from the start of the file. The buffer grows only
// as the file turns out to need it: a header is usually far smaller than the
// most the caller takes.
bool readFromStart(const OpenedFile& file, std::size_t size, std::string& bytes) {
  bytes.resize(std::min(size, kBlockSize));
  std::size_t total = 0;
  for (;;) {
    std::size_t count = 0;
    if (!readAt(file, total, bytes.data() + total, bytes.size() - total, count)) return false;
    total += count;
    if (total < bytes.size() || bytes.size() == size) break;
    bytes.resize(std::min(size, 2 * bytes.size()));
  }
  bytes.resize(total);
  return true;
}

// Writes the new header over the temporary file's old bytes, one flushed
// line at a time, then cuts the file to the new header's length. That ends
// as emptying the file first would, without the cost that some file systems
// charge for emptying a file and writing it again (ext4 starts writing such
// a file to disk when it is closed).
bool writeTemporaryFile(const OpenedFile& temporaryFile, const VersionFields& fields,
                        std::uint64_t& length) {
  length = 0;
  for (const std::string& line : versionHeaderLines(fields)) {
    const std::string text = line + kLineEnd;
    if (!writeAt(temporaryFile, length, text)) return false;
    length += text.size();
  }
  return cutTo(temporaryFile, length);
}

// Puts back the header's old bytes: `old` holds the old header whole, or its
// beginning where the header is longer than the copy keeps. The old length
// goes back too where it is known (the whole header was kept) or was lost
// (the header was cut).
void restoreHeader(const OpenedFile& header, const std::string& old, bool oldIsWhole, bool cut) {
  if (writeAt(header, 0, old) && (oldIsWhole || cut)) cutTo(header, old.size());
}

// Replaces the header's content with the new header, in place: the file
// itself stays, so it keeps its permissions, owner and hard links, and a
// read-only header makes the copy fail. The new bytes go over the old ones
// from the start, and only then is the file cut to its new length, so that
// a run killed at any moment leaves a header that begins with either its old
// first line or the complete new header. A copy that fails puts the old
// bytes back.
bool copyOverHeader(OpenedFile& header, const std::string& headerPath, std::string_view content) {
  // The bytes that the new ones go over, and a block more where the header
  // is short: that is all of a real header. Of a longer one, a copy that
  // fails after cutting it can put back only that much.
  const std::size_t kept = std::max(content.size() + 1, kBlockSize);
  std::string old;
  if (!readFromStart(header, kept, old)) return false;
  const bool oldIsWhole = old.size() < kept;
  if (!writeAt(header, 0, content) || !cutTo(header, content.size())) {
    restoreHeader(header, old, oldIsWhole, false);
    return false;
  }
  if (closeFile(header)) return true;
  // The failed close may have taken the descriptor with it.
  OpenedFile again;
  if (openHeader(headerPath, again)) {
    restoreHeader(again, old, oldIsWhole, true);
    closeFile(again);
  }
  return false;
}

}  // namespace

// cppcheck-suppress constParameter ; the standard fixes main's signature
int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments = commandLineArguments(argc, argv);
  if (arguments.empty()) {
    writeToStandardOutput("Missing arguments" + std::string(kLineEnd));
    writeToStandardOutput(usage());
    return kMissingArguments;
  }
  const std::string& headerPath = arguments.front();
  if (isHelpSwitch(headerPath)) {
    writeToStandardOutput(usage());
    return kUpdated;
  }

  // Neither file is emptied, read or written before both are locked, and a
  // header that is the temporary file itself is refused first: creating the
  // temporary file would empty it, and the run would wait on its own lock.
  OpenedFile header;
  OpenedFile temporaryFile;
  const bool headerOpened = openHeader(headerPath, header);
  const bool temporaryFileOpened = openTemporaryFile(kTemporaryFileName, temporaryFile);
  if (headerOpened && temporaryFileOpened && sameFile(header, temporaryFile)) {
    printOpenFailure(headerPath);
    return kNotOpened;
  }
  if (!headerOpened || !temporaryFileOpened) {
    // A run that stops here leaves tmpfile.txt empty, as every run that has
    // nothing to write does.
    if (temporaryFileOpened) {
      lockFile(temporaryFile);
      cutTo(temporaryFile, 0);
    }
    printOpenFailure(headerPath);
    return kNotOpened;
  }
  lockInGlobalOrder(header, temporaryFile);

  VersionFields fields;
  const ReadStatus status = readHeaderVersion(header, fields);
  if (status == ReadStatus::noVersion) {
    cutTo(temporaryFile, 0);
    printNoVersion(headerPath);
    return kNotUpdated;
  }
  if (status == ReadStatus::buildNumberOutOfRange || !advanceBuildNumber(fields)) {
    cutTo(temporaryFile, 0);
    printOutOfRange(headerPath);
    return kNotUpdated;
  }

  std::uint64_t length = 0;
  if (!writeTemporaryFile(temporaryFile, fields, length)) {
    printWriteFailure();
    return kNotUpdated;
  }
  // The copy is of what tmpfile.txt holds, read back through its lock.
  std::string newHeader;
  if (!readFromStart(temporaryFile, length, newHeader) || newHeader.size() != length) {
    printCopyFailure(headerPath);
    return kNotCopied;
  }
  if (!closeFile(temporaryFile)) {
    printWriteFailure();
    return kNotUpdated;
  }

  if (!copyOverHeader(header, headerPath, newHeader)) {
    printCopyFailure(headerPath);
    return kNotCopied;
  }
  return kUpdated;
}
