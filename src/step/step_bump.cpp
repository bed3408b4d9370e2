/*
 * Raises or sets a header's build number by seeding its first line where needed and running
 * Quorbel on it, which does the raising. A bump first settles what the header starts from (the
 * committed file, the folder's count, or the header as it stands), then runs Quorbel, then reads
 * the result back and counts it. Writing a given number takes the same road with a seed one lower,
 * but leaves a mark in place of a count. The mark and the count in the header's folder are the
 * only link between one run and the next, and the next bump reads both.
 */
#include "step_bump.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "step_commands.h"
#include "step_platform.h"
#include "version_header.h"

namespace {

std::string hex(std::uint64_t value) {
  // Sixteen digits and the terminator fit with room to spare.
  char text[24];
  (void)std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A first line that holds `number`, for Quorbel to raise by one: all that it
// reads of a header.
std::string seedLine(const std::string& fields, long long number) {
  // Fields "1,2,3" and number 41 give a line ending in "1,2,3,41", from which Quorbel makes 42.
  return "#define FILEVER        " + fields + "," + std::to_string(number) + "\n";
}

}  // namespace

void say(const std::string& text) { sayNow(text + "\n", false); }

// The content's size, a colon and its 64-bit FNV-1a hash, so that a changed byte or length shows
// without a copy of the header being kept.
std::string fingerprintOf(const std::string& header) {
  std::string content;
  if (!readFile(header, content)) return "";
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : content) {
    // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and would
    // flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return std::to_string(content.size()) + ":" + hex(hash);
}

// Sets `fields` and `number` only when a version is found; on false they keep what the caller had
// in them.
bool versionOf(std::string_view text, std::string& fields, long long& number) {
  FirstLineReading reading;
  (void)readFirstLineBlock(reading, text);
  VersionFields read;
  if (versionFieldsRead(reading, read) != ReadStatus::versionFound) return false;
  fields = read.first + "," + read.second + "," + read.third;
  number = read.buildNumber;
  return true;
}

bool startFromCommitted(const BumpedHeader& header) {
  if (header.from.empty()) return true;
  std::string committed;
  if (!readFile(header.from, committed)) {
    say("Quorbel's bump cannot read " + header.from + ", the committed file that " + header.path +
        " starts from.");
    return false;
  }
  std::string committedFields;
  std::string countedFields;
  long long number = 0;
  std::string counted;
  // Only the first three fields are compared. With 1,2,3,10 committed, a header at 1,2,3,57 keeps
  // its count, but once 1,3,0,0 is committed the header is replaced. A header that is missing or
  // holds no readable version is replaced too.
  if (readFile(header.path, counted) && versionOf(counted, countedFields, number) &&
      versionOf(committed, committedFields, number) && countedFields == committedFields)
    return true;
  if (!makeFolders(folderOf(header.path)) || !writeInPlace(header.path, committed)) {
    say("Quorbel's bump cannot write " + header.path + " from " + header.from + ".");
    return false;
  }
  return true;
}

// The build folder's count of a header: for each version's first three
// fields, the highest number that a bump here gave, in the header's folder
// of this build tree (count.txt), one "count=<number> <fields>" a line.
std::string countFileOf(const BumpedHeader& header) { return header.folder + "/count.txt"; }

// The first line for `fields` decides. In "57 1,2,3" the space is at 2, and the digits must reach
// right up to it: "5x 1,2,3" counts as no count at all.
bool countedOf(const std::string& text, const std::string& fields, long long& counted) {
  for (const auto& [key, value] : readDataEntries(text)) {
    const std::size_t space = value.find(' ');
    if (key != "count" || space == std::string::npos || value.substr(space + 1) != fields) continue;
    const auto [end, error] = std::from_chars(value.data(), value.data() + space, counted);
    return error == std::errc() && end == value.data() + space;
  }
  return false;
}

// Rewrites the whole file: the counts of other versions are carried over, and the old line for
// `fields` gives way to the new one. A failed read is no error, as the first bump in a folder
// finds no count yet.
bool countAs(const BumpedHeader& header, const std::string& fields, long long number) {
  std::string text;
  (void)readFile(countFileOf(header), text);
  std::string kept;
  for (const auto& [key, value] : readDataEntries(text)) {
    const std::size_t space = value.find(' ');
    if (key == "count" && space != std::string::npos && value.substr(space + 1) != fields)
      kept += dataLine(key, value);
  }
  kept += dataLine("count", std::to_string(number) + " " + fields);
  return writeFile(countFileOf(header), kept);
}

// The mark that a given number leaves in the header's folder of the build
// tree: the fingerprint of the header it wrote.
std::string givenMarkOf(const BumpedHeader& header) { return header.folder + "/given-header.txt"; }

// Where the header holds fewer than this build folder counted for its
// version (bumping was off, or FROM made it again), or a number that was
// given, the bump goes on from the count: its first line is seeded with the
// counted number, and Quorbel raises it. A given number with nothing
// counted yet goes on from the committed file where FROM names one.
bool goOnFromTheCount(const BumpedHeader& header) {
  std::string text;
  std::string fields;
  std::string count;
  std::string mark;
  long long number = 0;
  long long counted = 0;
  // A header without a readable version is no failure here: it goes to Quorbel as it is, and
  // bumpHeader acts on the status.
  if (!readFile(header.path, text) || !versionOf(text, fields, number)) return true;
  const bool given = readFile(givenMarkOf(header), mark) && mark == fingerprintOf(header.path);
  const bool isCounted = readFile(countFileOf(header), count) && countedOf(count, fields, counted);
  std::string seed;
  // A header at 1,2,3,10 with 57 counted is seeded with 57 and becomes 58. So does one that was
  // given 500, since a given number does not move the count. A header that stands at its count and
  // was not given needs no seed.
  if (isCounted && (given || number < counted)) {
    seed = seedLine(fields, counted);
  } else if (given && !isCounted && !header.from.empty() && !readFile(header.from, seed)) {
    // The condition itself reads the committed file into `seed`. This branch runs only when that
    // read failed, and drops whatever it left, so that the header is not overwritten with it.
    seed.clear();
  }
  if (!seed.empty() && !writeInPlace(header.path, seed)) {
    say("Quorbel's bump cannot write " + header.path + " from its count.");
    return false;
  }
  return true;
}

bool bumpHeader(const std::string& quorbel, const BumpedHeader& header, std::string_view givenBack) {
  if (!startFromCommitted(header)) return false;
  // Compared only after startFromCommitted, which may have just replaced the header. On a match
  // the number stays as it is, and neither Quorbel nor the count is touched.
  if (!givenBack.empty() && givenBack == fingerprintOf(header.path)) return true;
  if (!makeFolders(header.folder) || !goOnFromTheCount(header)) return false;
  int status = 0;
  if (!runProgram({quorbel, header.path}, header.folder, status)) return false;
  if (status != 0) {
    say("Quorbel did not bump " + header.path + " (status " + std::to_string(status) +
        ", with its message above), so nothing that shows its number is built.");
    return false;
  }
  std::string text;
  std::string fields;
  long long number = 0;
  // Read back from the header, so that the count is the number Quorbel really wrote. Only a count
  // that cannot be written fails the bump here.
  if (readFile(header.path, text) && versionOf(text, fields, number) && !countAs(header, fields, number)) {
    say("Quorbel's bump cannot write " + countFileOf(header) + ", its count of " + header.path + ".");
    return false;
  }
  return true;
}

void warnOfANumberPast16Bits(const BumpedHeader& header) {
  std::string text;
  std::string fields;
  long long number = 0;
  // Headers not meant for resources are left out before anything is read. 65535 still passes in
  // silence; 70000 is reported as showing 4464.
  if (!header.resources || !readFile(header.path, text) || !versionOf(text, fields, number) ||
      number <= 65535)
    return;
  say("The build number in " + header.path + " is now " + std::to_string(number) +
      ", past 65535: a VERSIONINFO resource holds each of its numbers in 16 bits and shows it as " +
      std::to_string(number % 65536) + ". Start a new version with a lower build number.");
}

// Builds in memory the text that a header with this version would have, through the same writer,
// for a byte-for-byte comparison. `fields` must hold two commas, as versionOf joins them: "1,2,3"
// is cut at 1 and 3.
std::string headerText(const std::string& fields, long long number) {
  std::string text;
  VersionFields version;
  const std::size_t first = fields.find(',');
  const std::size_t second = fields.find(',', first + 1);
  version.first = fields.substr(0, first);
  version.second = fields.substr(first + 1, second - first - 1);
  version.third = fields.substr(second + 1);
  version.buildNumber = static_cast<std::int32_t>(number);
  (void)writeVersionHeader(version, [&](std::string_view piece, bool lineEnds) {
    text += piece;
    if (lineEnds) text += kHeaderLineEnd;
    return true;
  });
  return text;
}

bool writeGivenNumber(const std::string& quorbel, const BumpedHeader& header, long long number) {
  const std::string& source = header.from.empty() ? header.path : header.from;
  std::string text;
  std::string fields;
  long long old = 0;
  if (!readFile(source, text) || !versionOf(text, fields, old)) {
    say(source + " holds no version that Quorbel can read, so no build number can be written into " +
        header.path + ".");
    return false;
  }
  std::string now;
  // A header that already reads exactly so is not rewritten, which leaves its modification time
  // alone. The mark is still written, as the header may have reached this number by a bump.
  if (readFile(header.path, now) && now == headerText(fields, number))
    return makeFolders(header.folder) && writeFile(givenMarkOf(header), fingerprintOf(header.path));
  // One less than the number wanted, because Quorbel raises what it finds: for 42 the seed holds
  // 41.
  const std::string seed = seedLine(fields, number - 1);
  int status = 0;
  if (!makeFolders(folderOf(header.path)) || !writeInPlace(header.path, seed) ||
      !makeFolders(header.folder) || !runProgram({quorbel, header.path}, header.folder, status))
    return false;
  if (status != 0) {
    say("Quorbel could not write build number " + std::to_string(number) + " into " + header.path +
        " (status " + std::to_string(status) + ", with its message above).");
    return false;
  }
  // Taken after Quorbel has run, so that the mark matches the finished header and not the seed.
  // Any later change to the header ends the match.
  return writeFile(givenMarkOf(header), fingerprintOf(header.path));
}
