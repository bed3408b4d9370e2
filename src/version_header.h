// The text format of a version header, in both directions: which part of the
// first line carries the version, and the exact five lines written back.
// Pure functions over text; nothing here opens a file or prints.
#ifndef QUORBEL_VERSION_HEADER_H
#define QUORBEL_VERSION_HEADER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The version carried by a header's first line.
struct VersionFields {
  // The first three fields, byte for byte as they stand in the line.
  std::string first;
  std::string second;
  std::string third;
  std::int32_t buildNumber = 0;
};

enum class ReadStatus {
  versionFound,
  // Fewer than six tokens: the line holds no version to advance.
  noVersion,
  // The build number's digits do not fit a signed 32-bit integer.
  buildNumberOutOfRange,
  // A field is longer than FirstLineReading::fieldLimit: longer than a
  // string of this system can hold (on 32-bit systems, 1 GiB).
  fieldTooLong,
};

// How far the reading of a first line has come. The header arrives in
// blocks of any size; only tokens 3 to 5 are kept, so memory follows their
// length and not the line's.
struct FirstLineReading {
  enum class Phase { betweenTokens, inToken, finished };
  enum class NumberPhase { leadingSpace, digits };
  // The most bytes that a kept field may hold. Checked before the field
  // grows, so that a field that a string cannot hold ends the reading with
  // ReadStatus::fieldTooLong rather than an exception.
  std::size_t fieldLimit = std::string().max_size();
  Phase phase = Phase::betweenTokens;
  std::size_t tokens = 0;  // tokens begun so far
  NumberPhase numberPhase = NumberPhase::leadingSpace;
  bool negative = false;
  std::int64_t magnitude = 0;
  ReadStatus status = ReadStatus::noVersion;
  VersionFields fields;
};

// Reads the version from the header's first line, one block of the header at
// a time. Tokens are separated by runs of commas and spaces; tokens 1 and 2
// (for example "#define FILEVER") are skipped, 3 to 5 are the first three
// fields and token 6 gives the build number by the rule of atoi. A line feed
// or a NUL ends the line. Returns true once the result is known, which is
// usually long before the line ends: at the end of the build number's digits,
// or as soon as they no longer fit. Then no further block is needed.
bool readFirstLineBlock(FirstLineReading& reading, std::string_view block);

// The result, once readFirstLineBlock has returned true or the header has no
// more bytes. `fields` is filled only when it is ReadStatus::versionFound.
ReadStatus versionFieldsRead(FirstLineReading& reading, VersionFields& fields);

// Raises the build number by one; false, leaving it unchanged, when that
// would overflow.
bool advanceBuildNumber(VersionFields& fields);

// Takes the header's text piece by piece, in order; `lineEnds` marks the
// last piece of a line, whose line end is the taker's to write. Returns false
// to stop the writing.
using HeaderSink = std::function<bool(std::string_view piece, bool lineEnds)>;

// Hands the five lines of the header to `sink`. The fields go as they are,
// never copied, so that writing a header costs no memory beyond its fields
// however long they are. False when the sink stopped it.
bool writeVersionHeader(const VersionFields& fields, const HeaderSink& sink);

#endif  // QUORBEL_VERSION_HEADER_H
