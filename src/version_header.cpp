#include "version_header.h"

#include <limits>
#include <utility>

namespace {

using Phase = FirstLineReading::Phase;
using NumberPhase = FirstLineReading::NumberPhase;

constexpr std::size_t kBuildNumberToken = 6;

bool isSeparator(char c) { return c == ',' || c == ' '; }

bool endsLine(char c) { return c == '\n' || c == '\0'; }

// The white space that atoi skips in the C locale. A space never reaches the
// build number, since it separates tokens, nor does a line feed.
bool isAtoiSpace(char c) { return c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The largest magnitude a build number may have: INT32_MIN's for a negative
// one, INT32_MAX's otherwise.
std::int64_t largestMagnitude(bool negative) {
  return negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                  : std::numeric_limits<std::int32_t>::max();
}

void finish(FirstLineReading& reading, ReadStatus status) {
  reading.phase = Phase::finished;
  reading.status = status;
}

// The end of the line, or of the header: a version only if token 6 has begun.
void finishLine(FirstLineReading& reading) {
  finish(reading,
         reading.tokens >= kBuildNumberToken ? ReadStatus::versionFound : ReadStatus::noVersion);
}

std::string* keptField(FirstLineReading& reading) {
  switch (reading.tokens) {
    case 3:
      return &reading.fields.first;
    case 4:
      return &reading.fields.second;
    case 5:
      return &reading.fields.third;
    default:
      return nullptr;
  }
}

// One character of token 6, by the rule of atoi but with the range checked
// as the digits come: white space, an optional sign, then digits up to the
// first non-digit, which ends the reading.
void readBuildNumberCharacter(FirstLineReading& reading, char c) {
  if (reading.numberPhase == NumberPhase::leadingSpace) {
    if (isAtoiSpace(c)) return;
    reading.numberPhase = NumberPhase::digits;
    if (c == '+' || c == '-') {
      reading.negative = c == '-';
      return;
    }
  }
  if (!isDigit(c)) {
    finish(reading, ReadStatus::versionFound);
    return;
  }
  reading.magnitude = reading.magnitude * 10 + (c - '0');
  if (reading.magnitude > largestMagnitude(reading.negative)) {
    finish(reading, ReadStatus::buildNumberOutOfRange);
  }
}

// The characters of token 6 from `pos` on, up to the token's end or the
// reading's. Leading zeros, which change nothing, are passed over in a run.
std::size_t readBuildNumberCharacters(FirstLineReading& reading, std::string_view block,
                                      std::size_t pos) {
  while (pos < block.size() && reading.phase != Phase::finished && !isSeparator(block[pos]) &&
         !endsLine(block[pos])) {
    if (reading.numberPhase == NumberPhase::digits && reading.magnitude == 0) {
      while (pos < block.size() && block[pos] == '0') ++pos;
      if (pos == block.size()) break;
    }
    readBuildNumberCharacter(reading, block[pos]);
    ++pos;
  }
  return pos;
}

// The characters of tokens 1 to 5 from `pos` on, up to the token's end.
std::size_t readTokenCharacters(FirstLineReading& reading, std::string_view block,
                                std::size_t pos) {
  std::size_t end = pos;
  while (end < block.size() && !isSeparator(block[end]) && !endsLine(block[end])) ++end;
  if (std::string* field = keptField(reading)) {
    if (end - pos > reading.fieldLimit - field->size()) {
      finish(reading, ReadStatus::fieldTooLong);
      return end;
    }
    field->append(block.substr(pos, end - pos));
  }
  if (end < block.size()) reading.phase = Phase::betweenTokens;
  return end;
}

}  // namespace

bool readFirstLineBlock(FirstLineReading& reading, std::string_view block) {
  std::size_t pos = 0;
  while (reading.phase != Phase::finished && pos < block.size()) {
    const char c = block[pos];
    if (endsLine(c)) {
      finishLine(reading);
    } else if (isSeparator(c) && reading.tokens == kBuildNumberToken) {
      finish(reading, ReadStatus::versionFound);
    } else if (isSeparator(c)) {
      reading.phase = Phase::betweenTokens;
      ++pos;
    } else if (reading.phase == Phase::betweenTokens) {
      ++reading.tokens;
      reading.phase = Phase::inToken;
    } else if (reading.tokens == kBuildNumberToken) {
      pos = readBuildNumberCharacters(reading, block, pos);
    } else {
      pos = readTokenCharacters(reading, block, pos);
    }
  }
  return reading.phase == Phase::finished;
}

ReadStatus versionFieldsRead(FirstLineReading& reading, VersionFields& fields) {
  if (reading.phase != Phase::finished) finishLine(reading);
  if (reading.status != ReadStatus::versionFound) return reading.status;
  const std::int64_t value = reading.negative ? -reading.magnitude : reading.magnitude;
  fields = std::move(reading.fields);
  fields.buildNumber = static_cast<std::int32_t>(value);
  return ReadStatus::versionFound;
}

bool advanceBuildNumber(VersionFields& fields) {
  if (fields.buildNumber == std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  ++fields.buildNumber;
  return true;
}

bool writeVersionHeader(const VersionFields& fields, const HeaderSink& sink) {
  const std::string buildNumber = std::to_string(fields.buildNumber);
  // The version text, "first,second,third,build", between a line's prefix
  // and its suffix.
  const auto versionLine = [&](std::string_view prefix, std::string_view suffix) {
    return sink(prefix, false) && sink(fields.first, false) && sink(",", false) &&
           sink(fields.second, false) && sink(",", false) && sink(fields.third, false) &&
           sink(",", false) && sink(buildNumber, false) && sink(suffix, true);
  };
  return versionLine("#define FILEVER        ", "") && versionLine("#define PRODUCTVER     ", "") &&
         versionLine("#define STRFILEVER     \"", "\\0\"") &&
         versionLine("#define STRPRODUCTVER  \"", "\\0\"") && sink("", true);
}
