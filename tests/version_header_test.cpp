#include "version_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct FirstLineCase {
  const char* what;
  std::string line;
  std::string first;
  std::string second;
  std::string third;
  std::int32_t buildNumber;
};

const std::vector<FirstLineCase> kFirstLines = {
    {"header written by the tool", "#define FILEVER        1,1,1,2", "1", "1", "1", 2},
    {"spaces after the commas", "#define FILEVER 1, 2, 3, 4", "1", "2", "3", 4},
    {"leading separators and doubled commas", " ,#define,FILEVER,,7,0,0,12", "7", "0", "0", 12},
    {"separator runs at the end", "#define FILEVER 1,2,3,4 ,, ", "1", "2", "3", 4},
    {"digits then letters", "#define FILEVER 1,2,3,41abc", "1", "2", "3", 41},
    {"no digits", "#define FILEVER 1,2,3,x", "1", "2", "3", 0},
    {"negative", "#define FILEVER 1,2,3,-5", "1", "2", "3", -5},
    {"explicit plus", "#define FILEVER 1,2,3,+6", "1", "2", "3", 6},
    {"leading zeros", "#define FILEVER 1,2,3,007", "1", "2", "3", 7},
    {"sign without digits", "#define FILEVER 1,2,3,-", "1", "2", "3", 0},
    {"leading zeros beyond ten digits", "#define FILEVER 1,2,3,000000000000042", "1", "2", "3", 42},
    {"largest", "#define FILEVER 1,2,3,2147483647", "1", "2", "3", 2147483647},
    {"smallest", "#define FILEVER 1,2,3,-2147483648", "1", "2", "3",
     std::numeric_limits<std::int32_t>::min()},
    {"non-numeric fields pass through", "#define FILEVER a,b,c,9", "a", "b", "c", 9},
    {"extra fields dropped", "#define FILEVER 1,2,3,4,5", "1", "2", "3", 4},
    {"any two leading words", "// version 3,1,4,1", "3", "1", "4", 1},
    {"product version line", "#define PRODUCTVER 3,1,4,1", "3", "1", "4", 1},
    {"string form keeps its quote", "#define STRFILEVER     \"1,1,1,2\\0\"", "\"1", "1", "1", 2},
    {"carriage return before the line feed", "#define FILEVER 1,2,3,4\r", "1", "2", "3", 4},
    {"carriage return inside a field", "#define FILEVER 1,2\r,3,4", "1", "2\r", "3", 4},
    {"tab inside a field", "#define FILEVER 1\t,2,3,4", "1\t", "2", "3", 4},
    {"tab before the build number is skipped", "#define FILEVER 1,2,3,\t8", "1", "2", "3", 8},
    {"byte-order mark belongs to token 1", "\xEF\xBB\xBF#define FILEVER 1,2,3,4", "1", "2", "3", 4},
    {"NUL ends the line", "#define FILEVER 1,2,3,4\0,5"s, "1", "2", "3", 4},
    {"NUL ends the build number", "#define FILEVER 1,2,3,4\0005"s, "1", "2", "3", 4},
    // After a zero or a sign, what is not a digit ends the number, as atoi
    // reads it: a second sign, white space, a slash.
    {"a sign after a zero", "#define FILEVER 1,2,3,0-5", "1", "2", "3", 0},
    {"a plus after a zero", "#define FILEVER 1,2,3,0+5", "1", "2", "3", 0},
    {"a tab after a zero", "#define FILEVER 1,2,3,0\t5", "1", "2", "3", 0},
    {"a slash after a zero", "#define FILEVER 1,2,3,0/5", "1", "2", "3", 0},
    {"a slash after a sign", "#define FILEVER 1,2,3,-/5", "1", "2", "3", 0},
};

// Reads `header` as the tool does, handed over in blocks of `blockSize`
// bytes. Each block is a buffer of its own, exactly as long as the block, so
// that the sanitizer build catches a read past its end.
ReadStatus readInBlocks(const std::string& header, std::size_t blockSize, VersionFields& fields) {
  FirstLineReading reading;
  for (std::size_t pos = 0; pos < header.size(); pos += blockSize) {
    const std::size_t size = std::min(blockSize, header.size() - pos);
    const std::vector<char> block(header.begin() + static_cast<std::ptrdiff_t>(pos),
                                  header.begin() + static_cast<std::ptrdiff_t>(pos + size));
    if (readFirstLineBlock(reading, std::string_view(block.data(), block.size()))) break;
  }
  return versionFieldsRead(reading, fields);
}

// The block sizes every reading is tried with: one byte at a time, sizes
// that split tokens anywhere, and the whole header at once.
const std::vector<std::size_t> kBlockSizes = {1, 2, 3, 5, 7, 16, 4096};

// Reads the header with every block size, and checks that each gives the
// same result before returning it.
ReadStatus readVersionFields(const std::string& header, VersionFields& fields) {
  VersionFields whole;
  const ReadStatus status = readInBlocks(header, header.size() + 1, whole);
  for (const std::size_t blockSize : kBlockSizes) {
    SCOPED_TRACE("blocks of " + std::to_string(blockSize));
    VersionFields split;
    EXPECT_EQ(readInBlocks(header, blockSize, split), status);
    EXPECT_EQ(split.first, whole.first);
    EXPECT_EQ(split.second, whole.second);
    EXPECT_EQ(split.third, whole.third);
    EXPECT_EQ(split.buildNumber, whole.buildNumber);
  }
  fields = whole;
  return status;
}

TEST(ReadVersionFields, TakesFieldsThreeToSixOfTheFirstLine) {
  for (const FirstLineCase& c : kFirstLines) {
    SCOPED_TRACE(c.what);
    VersionFields fields;
    ASSERT_EQ(readVersionFields(c.line, fields), ReadStatus::versionFound);
    EXPECT_EQ(fields.first, c.first);
    EXPECT_EQ(fields.second, c.second);
    EXPECT_EQ(fields.third, c.third);
    EXPECT_EQ(fields.buildNumber, c.buildNumber);
  }
}

TEST(ReadVersionFields, FindsNoVersionInFewerThanSixTokens) {
  const std::vector<std::pair<const char*, std::string>> lines = {
      {"empty line", ""},
      {"separators only", " , ,,  "},
      {"five tokens", "#define FILEVER 1,2,3"},
      {"tab after the macro name", "#define FILEVER\t1,1,1,2"},
      {"include guard", "#ifndef VERSION_H"},
      {"NUL before the build number", "#define FILEVER 1,2,3\0,4"s},
      {"NUL first", "\0#define FILEVER 1,2,3,4"s},
  };
  for (const auto& [what, line] : lines) {
    SCOPED_TRACE(what);
    VersionFields fields;
    EXPECT_EQ(readVersionFields(line, fields), ReadStatus::noVersion);
  }
}

// The reading looks at no byte past the block it is given. Each block here
// is a view into the whole line, so that a byte past it is the next one of
// the line, a digit where the build number's leading zeros run to the end
// of the block: read, it would change the number.
TEST(ReadFirstLineBlock, LooksNoFurtherThanItsBlock) {
  const std::string line = "#define FILEVER 1,4,0," + std::string(4076, '0') + "1\n";
  for (const std::size_t blockSize : {std::size_t{4096}, std::size_t{4097}, std::size_t{4098}}) {
    SCOPED_TRACE("blocks of " + std::to_string(blockSize));
    FirstLineReading reading;
    for (std::size_t pos = 0; pos < line.size(); pos += blockSize) {
      if (readFirstLineBlock(reading, std::string_view(line).substr(pos, blockSize))) break;
    }
    VersionFields fields;
    ASSERT_EQ(versionFieldsRead(reading, fields), ReadStatus::versionFound);
    EXPECT_EQ(fields.buildNumber, 1);
  }
}

// A field longer than a string of the system can hold (on 32-bit systems,
// 1 GiB) ends the reading before the field grows past it: shown with a
// limit reached on purpose, in each of the three fields, whole and in
// blocks of one byte.
TEST(ReadFirstLineBlock, AFieldLongerThanTheLimitEndsTheReading) {
  const std::vector<std::string> lines = {
      "#define FILEVER 123456789,2,3,4", "#define FILEVER 1,123456789,3,4",
      "#define FILEVER 1,2,123456789,4"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    for (const std::size_t blockSize : {std::size_t{1}, line.size()}) {
      for (const std::size_t limit : {std::size_t{8}, std::size_t{9}}) {
        FirstLineReading reading;
        reading.fieldLimit = limit;
        for (std::size_t pos = 0; pos < line.size(); pos += blockSize) {
          if (readFirstLineBlock(reading, std::string_view(line).substr(pos, blockSize))) break;
        }
        VersionFields fields;
        EXPECT_EQ(versionFieldsRead(reading, fields),
                  limit == 8 ? ReadStatus::fieldTooLong : ReadStatus::versionFound);
      }
    }
  }
}

TEST(ReadVersionFields, ReadsOnlyTheFirstLine) {
  for (const char* header :
       {"#define FILEVER 1,2,3,4\n#define X 5,6,7,8\n", "#define FILEVER 1,2,3,4\r\nmore"}) {
    SCOPED_TRACE(header);
    VersionFields fields;
    ASSERT_EQ(readVersionFields(header, fields), ReadStatus::versionFound);
    EXPECT_EQ(fields.buildNumber, 4);
  }
  VersionFields fields;
  EXPECT_EQ(readVersionFields("#define FILEVER 1,2,3\n,4\n", fields), ReadStatus::noVersion);
}

TEST(ReadVersionFields, RejectsBuildNumbersOutsideThirtyTwoBits) {
  for (const char* number :
       {"2147483648", "-2147483649", "99999999999999999999999", "-99999999999999999999999"}) {
    SCOPED_TRACE(number);
    VersionFields fields;
    EXPECT_EQ(readVersionFields("#define FILEVER 1,2,3,"s + number, fields),
              ReadStatus::buildNumberOutOfRange);
  }
}

TEST(AdvanceBuildNumber, AddsOne) {
  VersionFields fields{"1", "2", "3", -1};
  ASSERT_TRUE(advanceBuildNumber(fields));
  EXPECT_EQ(fields.buildNumber, 0);
}

TEST(AdvanceBuildNumber, RefusesToOverflow) {
  VersionFields fields{"1", "2", "3", std::numeric_limits<std::int32_t>::max()};
  EXPECT_FALSE(advanceBuildNumber(fields));
  EXPECT_EQ(fields.buildNumber, std::numeric_limits<std::int32_t>::max());
}

// The lines that writeVersionHeader hands over, without their line ends.
std::vector<std::string> writtenLines(const VersionFields& fields) {
  std::vector<std::string> lines(1);
  EXPECT_TRUE(writeVersionHeader(fields, [&](std::string_view piece, bool lineEnds) {
    lines.back().append(piece);
    if (lineEnds) lines.emplace_back();
    return true;
  }));
  EXPECT_EQ(lines.back(), "") << "the last piece ends a line";
  lines.pop_back();
  return lines;
}

TEST(WriteVersionHeader, WritesTheFiveLines) {
  const std::vector<std::string> expected = {
      "#define FILEVER        1,1,1,3",
      "#define PRODUCTVER     1,1,1,3",
      "#define STRFILEVER     \"1,1,1,3\\0\"",
      "#define STRPRODUCTVER  \"1,1,1,3\\0\"",
      "",
  };
  EXPECT_EQ(writtenLines(VersionFields{"1", "1", "1", 3}), expected);
}

TEST(WriteVersionHeader, CarriesFieldsAsTheyStoodAndTheNumberInPlainDecimal) {
  const std::vector<std::string> expected = {
      "#define FILEVER        \"a,b\t,0c,-12",
      "#define PRODUCTVER     \"a,b\t,0c,-12",
      "#define STRFILEVER     \"\"a,b\t,0c,-12\\0\"",
      "#define STRPRODUCTVER  \"\"a,b\t,0c,-12\\0\"",
      "",
  };
  EXPECT_EQ(writtenLines(VersionFields{"\"a", "b\t", "0c", -12}), expected);
}

// A sink that stops (a failed write) ends the writing at once: nothing more
// is handed over.
TEST(WriteVersionHeader, StopsWhenTheSinkStops) {
  for (std::size_t stopAt = 0; stopAt < 8; ++stopAt) {
    SCOPED_TRACE("stop at piece " + std::to_string(stopAt));
    std::size_t pieces = 0;
    EXPECT_FALSE(writeVersionHeader(VersionFields{"1", "2", "3", 4},
                                    [&](std::string_view, bool) { return pieces++ < stopAt; }));
    EXPECT_EQ(pieces, stopAt + 1);
  }
}

// The fields reach the sink as they stand in VersionFields, not as copies, so
// that a header with long fields costs no memory beyond them.
TEST(WriteVersionHeader, HandsOverTheFieldsThemselves) {
  const VersionFields fields{std::string(1000, 'a'), "b", "c", 1};
  std::size_t handedOver = 0;
  EXPECT_TRUE(writeVersionHeader(fields, [&](std::string_view piece, bool) {
    if (piece.data() == fields.first.data()) ++handedOver;
    return true;
  }));
  EXPECT_EQ(handedOver, 4U);
}

TEST(VersionHeader, WrittenHeaderReadsBackToTheSameVersion) {
  const VersionFields written{"10", "beta", "0", 2147483646};
  std::string header;
  for (const std::string& line : writtenLines(written)) header += line + "\n";
  VersionFields read;
  ASSERT_EQ(readVersionFields(header, read), ReadStatus::versionFound);
  EXPECT_EQ(read.first, written.first);
  EXPECT_EQ(read.second, written.second);
  EXPECT_EQ(read.third, written.third);
  EXPECT_EQ(read.buildNumber, written.buildNumber);
}

// Every byte value right before and right after the build number's digits
// reads as the C library's atoi reads the token, except where the line's own
// rules come first: a comma or a space separates tokens, and a line feed or a
// NUL ends the line.
TEST(ReadVersionFields, ReadsEveryByteAroundTheDigitsAsAtoiDoes) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    const bool separates = byte == ',' || byte == ' ';
    const bool endsLine = byte == '\n' || byte == '\0';

    const std::string before = std::string(1, byte) + "42";
    VersionFields fields;
    const ReadStatus status = readVersionFields("#define FILEVER 1,2,3," + before + "\n", fields);
    if (endsLine) {
      EXPECT_EQ(status, ReadStatus::noVersion);
    } else {
      ASSERT_EQ(status, ReadStatus::versionFound);
      // NOLINTNEXTLINE(cert-err34-c): atoi's own reading is what is compared with
      EXPECT_EQ(fields.buildNumber, separates ? 42 : std::atoi(before.c_str()));
    }

    const std::string after = "42" + std::string(1, byte) + "7";
    ASSERT_EQ(readVersionFields("#define FILEVER 1,2,3," + after + "\n", fields),
              ReadStatus::versionFound);
    // NOLINTNEXTLINE(cert-err34-c): atoi's own reading is what is compared with
    EXPECT_EQ(fields.buildNumber, separates || endsLine ? 42 : std::atoi(after.c_str()));
  }
}

// The reading stops as soon as its result is known, so a header that goes
// on for ever (/dev/zero) or a huge first line costs nothing more.
TEST(ReadFirstLineBlock, StopsOnceTheResultIsKnown) {
  const std::vector<std::pair<const char*, std::string>> lines = {
      {"end of the digits", "#define FILEVER 1,2,3,4x"},
      {"separator after the digits", "#define FILEVER 1,2,3,4,"},
      {"NUL", "\0"s},
      {"line feed", "#define FILEVER 1,2,3\n"},
      {"digits out of range", "#define FILEVER 1,2,3,99999999999"},
  };
  for (const auto& [what, line] : lines) {
    SCOPED_TRACE(what);
    FirstLineReading reading;
    EXPECT_TRUE(readFirstLineBlock(reading, line));
  }
  FirstLineReading reading;
  EXPECT_FALSE(readFirstLineBlock(reading, "#define FILEVER 1,2,3,0000"));
}

}  // namespace
