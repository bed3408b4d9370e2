// The text format of a version header, in both directions: which part of the
// first line carries the version, and the exact five lines written back.
// Pure functions over text and streams; nothing here opens a file or prints.
#ifndef QUORBEL_VERSION_HEADER_H
#define QUORBEL_VERSION_HEADER_H

#include <cstdint>
#include <ostream>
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
};

// Reads the version from a header's first line (without its line feed).
// Tokens are separated by runs of commas and spaces; tokens 1 and 2 (for
// example "#define FILEVER") are skipped, 3 to 5 are the first three fields
// and token 6 gives the build number by the rule of atoi. A NUL ends the line.
// `fields` is filled only when the result is ReadStatus::versionFound.
ReadStatus readVersionFields(std::string_view firstLine, VersionFields& fields);

// Raises the build number by one; false, leaving it unchanged, when that
// would overflow.
bool advanceBuildNumber(VersionFields& fields);

// Writes the five lines of the header, each flushed as it is written, and
// tells whether the stream took all of them. The platform's line end comes
// from the stream's text mode.
bool writeVersionHeader(std::ostream& out, const VersionFields& fields);

#endif  // QUORBEL_VERSION_HEADER_H
