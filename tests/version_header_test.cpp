#include "version_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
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
};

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

TEST(WriteVersionHeader, WritesTheFiveLines) {
  std::ostringstream out;
  ASSERT_TRUE(writeVersionHeader(out, VersionFields{"1", "1", "1", 3}));
  EXPECT_EQ(out.str(),
            "#define FILEVER        1,1,1,3\n"
            "#define PRODUCTVER     1,1,1,3\n"
            "#define STRFILEVER     \"1,1,1,3\\0\"\n"
            "#define STRPRODUCTVER  \"1,1,1,3\\0\"\n"
            "\n");
}

TEST(WriteVersionHeader, WritesFieldsAsTheyStoodAndTheNumberInPlainDecimal) {
  std::ostringstream out;
  ASSERT_TRUE(writeVersionHeader(out, VersionFields{"\"a", "b\t", "0c", -12}));
  EXPECT_EQ(out.str(),
            "#define FILEVER        \"a,b\t,0c,-12\n"
            "#define PRODUCTVER     \"a,b\t,0c,-12\n"
            "#define STRFILEVER     \"\"a,b\t,0c,-12\\0\"\n"
            "#define STRPRODUCTVER  \"\"a,b\t,0c,-12\\0\"\n"
            "\n");
}

// A stream buffer that records what had been written at each flush.
class FlushRecorder : public std::stringbuf {
 public:
  std::vector<std::string> flushes;

 protected:
  int sync() override {
    flushes.push_back(str());
    return 0;
  }
};

TEST(WriteVersionHeader, FlushesEachLineAsItIsWritten) {
  FlushRecorder recorder;
  std::ostream out(&recorder);
  ASSERT_TRUE(writeVersionHeader(out, VersionFields{"1", "1", "1", 3}));
  const std::vector<std::string> lines = {
      "#define FILEVER        1,1,1,3\n", "#define PRODUCTVER     1,1,1,3\n",
      "#define STRFILEVER     \"1,1,1,3\\0\"\n", "#define STRPRODUCTVER  \"1,1,1,3\\0\"\n", "\n"};
  // One flush after each line, holding everything written up to it.
  std::vector<std::string> expected;
  expected.reserve(lines.size());
  std::string written;
  for (const std::string& line : lines) expected.push_back(written += line);
  EXPECT_EQ(recorder.flushes, expected);
}

TEST(WriteVersionHeader, ReportsAStreamThatFails) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(writeVersionHeader(out, VersionFields{"1", "1", "1", 3}));
}

TEST(VersionHeader, WrittenHeaderReadsBackToTheSameVersion) {
  const VersionFields written{"10", "beta", "0", 2147483646};
  std::ostringstream out;
  ASSERT_TRUE(writeVersionHeader(out, written));
  const std::string text = out.str();
  VersionFields read;
  ASSERT_EQ(readVersionFields(text.substr(0, text.find('\n')), read), ReadStatus::versionFound);
  EXPECT_EQ(read.first, written.first);
  EXPECT_EQ(read.second, written.second);
  EXPECT_EQ(read.third, written.third);
  EXPECT_EQ(read.buildNumber, written.buildNumber);
}

}  // namespace
