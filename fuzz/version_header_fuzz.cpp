// Fuzzes reading a header's first line, handed over in blocks, and writing
// the header back, and checks properties of the result against a plain
// second reading of the whole line made with the C library, not only that
// nothing crashes.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "version_header.h"

namespace {

void require(bool condition, const char* property) {
  if (condition) return;
  (void)std::fprintf(stderr, "property violated: %s\n", property);
  std::abort();
}

struct Expected {
  ReadStatus status = ReadStatus::noVersion;
  std::vector<std::string> tokens;
  std::int32_t buildNumber = 0;
};

// The reading as the header format describes it: tokens are runs of
// characters other than comma and space, up to the first NUL; the sixth
// token's number is read by strtoll, which reports what does not fit.
Expected expectedReading(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  Expected expected;
  std::size_t pos = 0;
  while (expected.tokens.size() < 6) {
    pos = line.find_first_not_of(", ", pos);
    if (pos == std::string_view::npos) return expected;
    const std::size_t end = std::min(line.find_first_of(", ", pos), line.size());
    expected.tokens.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  errno = 0;
  const long long number = std::strtoll(expected.tokens[5].c_str(), nullptr, 10);
  if (errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    expected.status = ReadStatus::buildNumberOutOfRange;
    return expected;
  }
  expected.status = ReadStatus::versionFound;
  expected.buildNumber = static_cast<std::int32_t>(number);
  return expected;
}

// The lines that writeVersionHeader hands over, without their line ends.
std::vector<std::string> writtenLines(const VersionFields& fields) {
  std::vector<std::string> lines(1);
  const bool written = writeVersionHeader(fields, [&](std::string_view piece, bool lineEnds) {
    lines.back().append(piece);
    if (lineEnds) lines.emplace_back();
    return true;
  });
  require(written, "a sink that takes every piece gets the whole header");
  require(lines.back().empty(), "the last piece ends a line");
  lines.pop_back();
  return lines;
}

void checkWrittenHeader(const VersionFields& fields) {
  const std::vector<std::string> lines = writtenLines(fields);
  require(lines.size() == 5, "the header is five lines");
  const std::string version = fields.first + ',' + fields.second + ',' + fields.third + ',' +
                              std::to_string(fields.buildNumber);
  require(lines[0] == "#define FILEVER        " + version, "line 1 is FILEVER");
  require(lines[1] == "#define PRODUCTVER     " + version, "line 2 is PRODUCTVER");
  require(lines[2] == "#define STRFILEVER     \"" + version + "\\0\"", "line 3 is STRFILEVER");
  require(lines[3] == "#define STRPRODUCTVER  \"" + version + "\\0\"", "line 4 is STRPRODUCTVER");
  require(lines[4].empty(), "line 5 is empty");
  for (const std::string& line : lines) {
    require(line.find('\n') == std::string::npos, "no line holds a line feed");
  }

  FirstLineReading reading;
  readFirstLineBlock(reading, lines[0] + "\n");
  VersionFields reread;
  require(versionFieldsRead(reading, reread) == ReadStatus::versionFound,
          "the written first line reads again");
  require(reread.first == fields.first && reread.second == fields.second &&
              reread.third == fields.third,
          "the written first line gives the same three fields");
  require(reread.buildNumber == fields.buildNumber,
          "the written first line gives the same build number");
}

// Hands the header to the reader in blocks whose sizes, from 1 to 16 bytes,
// the fuzzer chooses too, each block in a buffer of its own and exactly as
// long, so that a fault at a block's edge cannot hide.
ReadStatus readInBlocks(std::string_view header, std::string_view blockSizes,
                        VersionFields& fields) {
  FirstLineReading reading;
  for (std::size_t pos = 0, next = 0; pos < header.size(); ++next) {
    const std::size_t wanted =
        blockSizes.empty()
            ? header.size()
            : 1 + static_cast<unsigned char>(blockSizes[next % blockSizes.size()]) % 16;
    const std::size_t size = std::min(wanted, header.size() - pos);
    const std::vector<char> block(header.begin() + pos, header.begin() + pos + size);
    pos += size;
    if (readFirstLineBlock(reading, std::string_view(block.data(), block.size()))) break;
  }
  return versionFieldsRead(reading, fields);
}

}  // namespace

// The input's first four bytes choose the block sizes; the rest is the header.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view blockSizes = input.substr(0, 4);
  const std::string_view header = input.substr(blockSizes.size());
  const std::string_view firstLine = header.substr(0, header.find('\n'));

  VersionFields fields;
  const ReadStatus status = readInBlocks(header, blockSizes, fields);
  const Expected expected = expectedReading(firstLine);
  require(status == expected.status, "fewer than six tokens or an out-of-range number is told");
  VersionFields whole;
  require(readInBlocks(header, {}, whole) == status, "blocks of any size read alike");
  if (status != ReadStatus::versionFound) return 0;
  require(fields.first == expected.tokens[2] && fields.second == expected.tokens[3] &&
              fields.third == expected.tokens[4],
          "the fields are tokens 3 to 5");
  require(fields.buildNumber == expected.buildNumber, "the build number follows atoi");

  checkWrittenHeader(fields);
  if (advanceBuildNumber(fields)) {
    require(fields.buildNumber == expected.buildNumber + 1, "advancing adds one");
    checkWrittenHeader(fields);
  } else {
    require(expected.buildNumber == std::numeric_limits<std::int32_t>::max(),
            "only the largest build number cannot be advanced");
  }
  return 0;
}
