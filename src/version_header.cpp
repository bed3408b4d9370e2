#include "version_header.h"

#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr std::size_t kSkippedTokens = 2;
constexpr std::size_t kTokensNeeded = kSkippedTokens + 4;

bool isSeparator(char c) { return c == ',' || c == ' '; }

// The white space that atoi skips in the C locale.
bool isAtoiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits off the first `tokens.size()` tokens and returns how many there
// were. Stopping there keeps a huge first line from being split whole.
template <std::size_t N>
std::size_t splitLeadingTokens(std::string_view line, std::array<std::string_view, N>& tokens) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < N) {
    while (pos < line.size() && isSeparator(line[pos])) ++pos;
    if (pos == line.size()) break;
    const std::size_t start = pos;
    while (pos < line.size() && !isSeparator(line[pos])) ++pos;
    tokens[count++] = line.substr(start, pos - start);
  }
  return count;
}

// The atoi rule (white space, an optional sign, the digits up to the first
// non-digit; no digits give 0), but with the range checked instead of
// overflowing: false when the value does not fit a signed 32-bit integer.
bool parseBuildNumber(std::string_view token, std::int32_t& number) {
  std::size_t pos = 0;
  while (pos < token.size() && isAtoiSpace(token[pos])) ++pos;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  // The magnitude of INT32_MIN is the largest one allowed; one past it is
  // already out of range, so the accumulator never grows further.
  constexpr std::int64_t kLimit =
      -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
  std::int64_t magnitude = 0;
  for (; pos < token.size() && isDigit(token[pos]); ++pos) {
    magnitude = magnitude * 10 + (token[pos] - '0');
    if (magnitude > kLimit) return false;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

std::string versionText(const VersionFields& fields) {
  return fields.first + ',' + fields.second + ',' + fields.third + ',' +
         std::to_string(fields.buildNumber);
}

}  // namespace

ReadStatus readVersionFields(std::string_view firstLine, VersionFields& fields) {
  const std::string_view line = firstLine.substr(0, firstLine.find('\0'));
  std::array<std::string_view, kTokensNeeded> tokens;
  if (splitLeadingTokens(line, tokens) < kTokensNeeded) {
    return ReadStatus::noVersion;
  }
  std::int32_t buildNumber = 0;
  if (!parseBuildNumber(tokens[kSkippedTokens + 3], buildNumber)) {
    return ReadStatus::buildNumberOutOfRange;
  }
  fields.first = std::string(tokens[kSkippedTokens]);
  fields.second = std::string(tokens[kSkippedTokens + 1]);
  fields.third = std::string(tokens[kSkippedTokens + 2]);
  fields.buildNumber = buildNumber;
  return ReadStatus::versionFound;
}

bool advanceBuildNumber(VersionFields& fields) {
  if (fields.buildNumber == std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  ++fields.buildNumber;
  return true;
}

bool writeVersionHeader(std::ostream& out, const VersionFields& fields) {
  const std::string version = versionText(fields);
  out << "#define FILEVER        " << version << std::endl;
  out << "#define PRODUCTVER     " << version << std::endl;
  out << "#define STRFILEVER     \"" << version << "\\0\"" << std::endl;
  out << "#define STRPRODUCTVER  \"" << version << "\\0\"" << std::endl;
  out << std::endl;
  return static_cast<bool>(out);
}
