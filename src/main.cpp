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
// or writes either, and writes the header only while it holds its lock.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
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

// The header is read a block at a time: a typical header fits in one, and
// no more than that is read of a header with gigabytes after its first line.
constexpr std::size_t kReadBlockSize = 4096;

// The new header is written, and copied over the old one, in blocks of at
// most this size, so that memory stays the same however long its fields are.
// The first block goes in one write, and the system stops a writer that is
// killed only between pages: a new first line within the first page (4096
// bytes) is left by a killed run whole, or not at all.
constexpr std::size_t kCopyBlockSize = std::size_t{256} << 10;

// The size of the next block of a file that has `remaining` bytes left to
// go: offsets and lengths are 64 bits wide on every system, and a block never
// more than kCopyBlockSize, which std::size_t holds on every system too.
std::size_t nextBlockSize(std::uint64_t remaining) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlockSize, remaining));
}

// Where the run is, for the one failure that can come at any step: memory
// that runs out.
enum class Step { opening, reading, writing, copying };

struct Run {
  Step step = Step::opening;
  // The header's path as the user gave it, never copied: a message can show
  // it however little memory is left.
  const char* headerPath = nullptr;
  std::string headerPathStorage;
  OpenedFile header;
  OpenedFile temporaryFile;
};

void printUsage() {
  writeToStandardOutput({" Usage: Quorbel <path to version .h file>", kLineEnd, " "});
}

void printMissingArguments() {
  writeToStandardOutput({"Missing arguments", kLineEnd});
  printUsage();
}

void printOpenFailure(std::string_view headerPath) {
  writeToStandardOutput({"Ooops! Something went wrong!", kLineEnd});
  writeToStandardOutput({"Either failed to open ", headerPath, " or failed to create ",
                         kTemporaryFileName, kLineEnd});
}

void printNoVersion(std::string_view headerPath) {
  writeToStandardOutput({"No version found in the first line of ", headerPath, kLineEnd});
}

void printOutOfRange(std::string_view headerPath) {
  writeToStandardOutput({"The build number in ", headerPath, " is out of range", kLineEnd});
}

void printWriteFailure() {
  writeToStandardOutput({"Something went wrong when writing ", kTemporaryFileName, kLineEnd});
}

void printCopyFailure(std::string_view headerPath) {
  writeToStandardOutput(
      {"Something went wrong when copying ", kTemporaryFileName, " to ", headerPath, kLineEnd});
}

bool isHelpSwitch(std::string_view argument) { return argument == "-h" || argument == "--help"; }

void lockInGlobalOrder(const OpenedFile& a, const OpenedFile& b) {
  const bool aFirst = locksBefore(a.id, b.id);
  lockFile(aFirst ? a : b);
  lockFile(aFirst ? b : a);
}

// Reads the header only as far as its version: a header whose first line
// goes on for gigabytes, or that is /dev/zero, costs no more than a short
// one. A read that fails part way would leave the line cut short, so the
// header then holds no version that can be trusted.
ReadStatus readHeaderVersion(const OpenedFile& header, VersionFields& fields) {
  FirstLineReading reading;
  char block[kReadBlockSize];
  for (;;) {
    std::size_t count = 0;
    if (!readText(header, block, sizeof block, count)) return ReadStatus::noVersion;
    if (count == 0 || readFirstLineBlock(reading, std::string_view(block, count))) break;
  }
  return versionFieldsRead(reading, fields);
}

// Reads `size` bytes at `offset`, fewer only where the file ends first.
bool readFully(const OpenedFile& file, std::uint64_t offset, char* buffer, std::size_t size,
               std::size_t& count) {
  count = 0;
  while (count < size) {
    std::size_t got = 0;
    if (!readAt(file, offset + count, buffer + count, size - count, got)) return false;
    if (got == 0) break;
    count += got;
  }
  return true;
}

// The new header on its way into tmpfile.txt: the pieces of a line gather
// here and go in one write when the line ends, so that each line reaches the
// file as it is made; a piece longer than a block goes straight from the
// fields.
struct TemporaryFileWriter {
  const OpenedFile& file;
  std::string pending;
  std::uint64_t length = 0;
};

bool flushPending(TemporaryFileWriter& writer) {
  if (!writeAt(writer.file, writer.length, writer.pending)) return false;
  writer.length += writer.pending.size();
  writer.pending.clear();
  return true;
}

bool addToTemporaryFile(TemporaryFileWriter& writer, std::string_view piece, bool lineEnds) {
  if (writer.pending.size() + piece.size() > kCopyBlockSize) {
    if (!flushPending(writer)) return false;
    if (piece.size() > kCopyBlockSize) {
      if (!writeAt(writer.file, writer.length, piece)) return false;
      writer.length += piece.size();
      piece = {};
    }
  }
  writer.pending.append(piece);
  if (lineEnds) {
    writer.pending.append(kLineEnd);
    return flushPending(writer);
  }
  return true;
}

// Writes the new header over the temporary file's old bytes, then cuts the
// file to the new header's length. That ends as emptying the file first
// would, without the cost that some file systems charge for emptying a file
// and writing it again (ext4 starts writing such a file to disk when it is
// closed).
bool writeTemporaryFile(const OpenedFile& temporaryFile, const VersionFields& fields,
                        std::uint64_t& length) {
  TemporaryFileWriter writer{temporaryFile, {}, 0};
  const bool written = writeVersionHeader(fields, [&](std::string_view piece, bool lineEnds) {
    return addToTemporaryFile(writer, piece, lineEnds);
  });
  length = writer.length;
  return written && cutTo(temporaryFile, length);
}

// Gives the fields' memory back: a string keeps its buffer when it is
// emptied or assigned a short one.
void releaseFields(VersionFields& fields) {
  std::string().swap(fields.first);
  std::string().swap(fields.second);
  std::string().swap(fields.third);
}

// The header's bytes that the copy goes over, kept so that a copy that fails
// can put them back: all of a header no longer than the new one, and of a
// longer one its first bytes, as many as the new header has.
struct OldHeader {
  std::vector<std::string> blocks;
  std::uint64_t length = 0;
  // Whether the old header ended before the new one: then its length goes
  // back too.
  bool shorterThanNew = false;
};

bool keepOldHeader(const OpenedFile& header, std::uint64_t newLength, OldHeader& old) {
  while (old.length < newLength) {
    const std::size_t wanted = nextBlockSize(newLength - old.length);
    std::string block(wanted, '\0');
    std::size_t count = 0;
    if (!readFully(header, old.length, block.data(), wanted, count)) return false;
    block.resize(count);
    old.length += count;
    old.blocks.push_back(std::move(block));
    if (count < wanted) {
      old.shorterThanNew = true;
      break;
    }
  }
  return true;
}

// Puts back the bytes that the copy went over, and the old length where it
// changed. Called only while the run holds the header's lock, so that it can
// never undo another run's update. Whether it worked is not asked: the run is
// failing already, and says so.
void restoreHeader(const OpenedFile& header, const OldHeader& old) {
  std::uint64_t offset = 0;
  for (const std::string& block : old.blocks) {
    if (!writeAt(header, offset, block)) return;
    offset += block.size();
  }
  if (old.shorterThanNew) (void)cutTo(header, old.length);
}

// Copies tmpfile.txt over the header, block by block from the start, in
// place: the file itself stays, so it keeps its permissions, owner and hard
// links, and a read-only header makes the copy fail. The header is cut to
// its new length only afterwards, so that a run killed at any moment leaves
// a header whose bytes are the new ones up to some point and the old ones
// after it, never an empty one.
bool copyOverHeader(const OpenedFile& temporaryFile, std::uint64_t length, const OpenedFile& header,
                    char* buffer) {
  for (std::uint64_t offset = 0; offset < length;) {
    const std::size_t size = nextBlockSize(length - offset);
    std::size_t count = 0;
    if (!readFully(temporaryFile, offset, buffer, size, count) || count != size) return false;
    if (!writeAt(header, offset, std::string_view(buffer, size))) return false;
    offset += size;
  }
  return true;
}

// The run's first step: both files opened, and locked. Neither is emptied,
// read or written before both are locked, and a header that is the temporary
// file itself is refused first: creating the temporary file would empty it,
// and the run would wait on its own lock.
int openAndLock(Run& run) {
  run.step = Step::opening;
  const bool headerOpened = openHeader(run.headerPath, run.header);
  const bool temporaryFileOpened = openTemporaryFile(kTemporaryFileName, run.temporaryFile);
  if (headerOpened && temporaryFileOpened && sameFile(run.header.id, run.temporaryFile.id)) {
    printOpenFailure(run.headerPath);
    return kNotOpened;
  }
  if (!headerOpened || !temporaryFileOpened) {
    // A run that stops here leaves tmpfile.txt empty, as every run that has
    // nothing to write does.
    if (temporaryFileOpened) {
      lockFile(run.temporaryFile);
      (void)cutTo(run.temporaryFile, 0);
    }
    printOpenFailure(run.headerPath);
    return kNotOpened;
  }
  lockInGlobalOrder(run.header, run.temporaryFile);
  return kUpdated;
}

// The second: the version read from the header's first line and advanced.
int readVersion(Run& run, VersionFields& fields) {
  run.step = Step::reading;
  const ReadStatus status = readHeaderVersion(run.header, fields);
  if (status == ReadStatus::noVersion || status == ReadStatus::fieldTooLong) {
    (void)cutTo(run.temporaryFile, 0);
    printNoVersion(run.headerPath);
    return kNotUpdated;
  }
  if (status == ReadStatus::buildNumberOutOfRange || !advanceBuildNumber(fields)) {
    (void)cutTo(run.temporaryFile, 0);
    printOutOfRange(run.headerPath);
    return kNotUpdated;
  }
  return kUpdated;
}

// The third: the new header written into tmpfile.txt.
int writeNewHeader(Run& run, const VersionFields& fields, std::uint64_t& length) {
  run.step = Step::writing;
  if (!writeTemporaryFile(run.temporaryFile, fields, length)) {
    // No part of a header is left where a build may read it.
    (void)cutTo(run.temporaryFile, 0);
    printWriteFailure();
    return kNotUpdated;
  }
  return kUpdated;
}

// The last: tmpfile.txt copied over the header, which is then cut to its new
// length and closed. Every failure up to the cut puts the old bytes back,
// while the run still holds the header's lock.
int installOverHeader(Run& run, VersionFields& fields, std::uint64_t length) {
  // The fields are in tmpfile.txt now: the memory that the copy takes comes
  // in their place, not beside them. And all of it is taken before the
  // header's first byte changes, so that memory that runs out never leaves
  // the header half written.
  releaseFields(fields);
  run.step = Step::copying;
  const std::unique_ptr<char[]> buffer(new char[nextBlockSize(length)]);
  OldHeader old;
  if (!keepOldHeader(run.header, length, old)) {
    printCopyFailure(run.headerPath);
    return kNotCopied;
  }
  if (!copyOverHeader(run.temporaryFile, length, run.header, buffer.get())) {
    restoreHeader(run.header, old);
    printCopyFailure(run.headerPath);
    return kNotCopied;
  }
  // tmpfile.txt's close reports a write that the system could not complete;
  // its lock ends here, and another run in this directory may then use it.
  if (!closeFile(run.temporaryFile)) {
    restoreHeader(run.header, old);
    printWriteFailure();
    return kNotUpdated;
  }
  if (!cutTo(run.header, length)) {
    restoreHeader(run.header, old);
    printCopyFailure(run.headerPath);
    return kNotCopied;
  }
  // The header's lock ends with its close, and another run may be updating
  // it right after: a failure that only the close reports leaves the header
  // as the file system kept it, most likely the new header, and nothing here
  // touches it again.
  if (!closeFile(run.header)) {
    printCopyFailure(run.headerPath);
    return kNotCopied;
  }
  return kUpdated;
}

// The run, step by step; a step that fails ends it with its own status.
int updateHeader(int argc, char* argv[], Run& run) {
  if (!openStandardStreams()) return kNotOpened;
  keepFailedWritesFromEndingTheRun();
  takeFirstArgument(argc, argv, run.headerPathStorage, run.headerPath);
  if (run.headerPath == nullptr) {
    printMissingArguments();
    return kMissingArguments;
  }
  if (isHelpSwitch(run.headerPath)) {
    printUsage();
    return kUpdated;
  }
  VersionFields fields;
  std::uint64_t length = 0;
  int status = openAndLock(run);
  if (status == kUpdated) status = readVersion(run, fields);
  if (status == kUpdated) status = writeNewHeader(run, fields, length);
  if (status == kUpdated) status = installOverHeader(run, fields, length);
  return status;
}

// Memory that runs out comes as an exception, std::bad_alloc, the one that
// the run catches: left to escape, it would abort with a message on standard
// error. The run ends as a failure of the step it was in, each of which
// takes its memory before it changes a file; the header is as it was. The
// other limit of the system, a string longer than it can hold (a field over
// 1 GiB on a 32-bit system, where std::string would throw length_error), is
// checked before the field grows, and ends the reading as a header without
// a version.
int endOutOfMemory(Run& run) {
  switch (run.step) {
    case Step::opening:
      printOpenFailure(run.headerPath == nullptr ? "" : run.headerPath);
      break;
    case Step::reading:
      (void)cutTo(run.temporaryFile, 0);
      printNoVersion(run.headerPath);
      break;
    case Step::writing:
      (void)cutTo(run.temporaryFile, 0);
      printWriteFailure();
      break;
    case Step::copying:
      printCopyFailure(run.headerPath);
      break;
  }
  return kNotUpdated;
}

}  // namespace

// cppcheck-suppress constParameter ; the standard fixes main's signature
int main(int argc, char* argv[]) {
  Run run;
  try {
    return updateHeader(argc, argv, run);
  } catch (const std::bad_alloc&) {
    return endOutOfMemory(run);
  }
}
