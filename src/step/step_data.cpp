/*
 * Reads and writes the step's files, which hold one key=value pair on a line. Text is split by
 * readDataEntries, which also undoes the escapes; then the key readers are tried in turn, and the
 * first that knows a key takes it. Because entries with an index may arrive in any order and leave
 * gaps, readStepData ends with isWhole, which refuses them. Compile records use the same line
 * form: recordText writes what readRecord reads, and dataLine does the escaping.
 */
#include "step_data.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace {

// More headers or sources than a target can have: an index past it is a
// damaged file, which must not make the step take the memory for it.
constexpr std::size_t kMostEntries = 10000;

// Keeps a value on one line. The carriage return is escaped because readDataEntries cuts one off
// the end of a line, and the backslash so that a value with the two characters `\n` does not come
// back as a line feed.
std::string escaped(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += c;
    }
  }
  return text;
}

std::string unescaped(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char next = value[++i];
    // Before other characters the backslash simply goes, which also turns a doubled one back into
    // one.
    text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

// The index and the rest of a key such as "header.2.folder": 2 and "folder".
bool indexedKey(std::string_view key, std::string_view prefix, std::size_t& index,
                std::string_view& rest) {
  // `header.2` gives an empty rest, while `header.`, `header.2x` and an index too large for size_t
  // are refused. `index` may have been written even where the result is false.
  if (key.substr(0, prefix.size()) != prefix) return false;
  key.remove_prefix(prefix.size());
  const auto* end = key.data() + key.size();
  const auto [after, error] = std::from_chars(key.data(), end, index);
  if (error != std::errc() || after == key.data()) return false;
  rest = std::string_view(after, static_cast<std::size_t>(end - after));
  if (!rest.empty()) {
    if (rest[0] != '.') return false;
    rest.remove_prefix(1);
  }
  return true;
}

// A number of decimal digits alone, which a configure checked.
bool readNumber(std::string_view text, long long& number) {
  // The whole text has to be used up, so `12a` is refused, as is a number too large for long long.
  // A minus sign would be parsed, hence the look at the first character; `number` may have changed
  // by then.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() &&
         text[0] != '-' && text[0] != '+';
}

// Grows the list to reach the index: index 2 in an empty list makes three entries, two of them
// blank. Callers must check the index against kMostEntries first, and the reference holds only
// until the list grows again.
template <typename Entry>
Entry& entryAt(std::vector<Entry>& entries, std::size_t index) {
  if (entries.size() <= index) entries.resize(index + 1);
  return entries[index];
}

// True means that the key belongs to a header, not that it was stored: index 9999 is the last one
// kept, and a higher one is dropped silently. Unknown fields are ignored as well.
bool readHeaderKey(std::string_view key, const std::string& value, StepData& data) {
  std::size_t index = 0;
  std::string_view rest;
  if (!indexedKey(key, "header.", index, rest)) return false;
  if (index >= kMostEntries) return true;
  BumpedHeader& header = entryAt(data.headers, index);
  if (rest.empty()) header.path = value;
  if (rest == "folder") header.folder = value;
  if (rest == "from") header.from = value;
  if (rest == "resources") header.resources = value == "1";
  return true;
}

// Follows the same rules as readHeaderKey, for the list of sources.
bool readSourceKey(std::string_view key, const std::string& value, StepData& data) {
  std::size_t index = 0;
  std::string_view rest;
  if (!indexedKey(key, "source.", index, rest)) return false;
  if (index >= kMostEntries) return true;
  ShownSource& source = entryAt(data.sources, index);
  if (rest.empty()) source.path = value;
  if (rest == "compiled") source.compiled = value;
  if (rest == "iquote") source.iquote = value == "1";
  return true;
}

}  // namespace

DataEntries readDataEntries(std::string_view text) {
  DataEntries entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Cut before the escapes are undone, so that a carriage return belonging to the value, still
    // written as `\r` here, is not lost.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first equals sign splits the line, so a value may hold more of them. Lines without one,
    // or without a key, are skipped.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    entries.emplace_back(std::string(line.substr(0, equals)), unescaped(line.substr(equals + 1)));
  }
  return entries;
}

// Puts together the lines before the first target, which the targets share, and the target's own
// section. With `top=/t`, `target=a`, `x=1`, `target=b`, `y=2` on lines of their own, `b` gets
// `top=/t`, `target=b`, `y=2`. `part` is untouched where the target is not found.
bool targetPartOf(std::string_view text, std::string_view target, std::string& part) {
  // A line of the data starts the text or follows a line feed: a value's
  // own line feeds are escaped.
  const auto lineStarting = [text](std::string_view start, std::size_t from) {
    if (from == 0 && text.substr(0, start.size()) == start) return std::size_t{0};
    // Starts at the character before `from`, since a line that begins exactly at `from` has its
    // line feed there.
    const std::size_t at = text.find("\n" + std::string(start), from == 0 ? 0 : from - 1);
    return at == std::string_view::npos ? at : at + 1;
  };
  // The line feed at the end keeps `app` from matching the section of `app2`.
  const std::size_t own = lineStarting("target=" + std::string(target) + "\n", 0);
  if (own == std::string_view::npos) return false;
  // One past the own line, so that the search finds the section after it and not the same one
  // again.
  const std::size_t next = lineStarting("target=", own + 1);
  part.assign(text.substr(0, lineStarting("target=", 0)));
  part.append(text.substr(own, next == std::string_view::npos ? next : next - own));
  return true;
}

// The key is written as given, so it must hold neither an equals sign nor a line feed.
std::string dataLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += escaped(value);
  line += '\n';
  return line;
}

// The keys of the data that hold one word of text each.
bool readTextKey(const std::string& key, const std::string& value, StepData& data) {
  // Pairs each key with the member it fills; where a key comes twice, the later value stays.
  const std::pair<const char*, std::string StepData::*> keys[] = {
      {"target", &StepData::target},
      {"generator", &StepData::generator}, {"top", &StepData::top},
      {"quorbel", &StepData::quorbel}, {"stamp", &StepData::stamp},
      {"times", &StepData::times}};
  const auto* found = std::find_if(std::begin(keys), std::end(keys),
                                  [&](const auto& entry) { return key == entry.first; });
  if (found == std::end(keys)) return false;
  data.*(found->second) = value;
  return true;
}

// False means a bad value and stops the reading. An unknown key gives true and is ignored, so this
// reader has to be tried last.
bool readNumberKey(const std::string& key, const std::string& value, StepData& data,
                   std::string& problem) {
  if (key == "number" && !readNumber(value, data.number)) {
    problem = "the build number " + value + " is no number";
    return false;
  }
  if (key != "lock_limit") return true;
  long long limit = 0;
  // 0 to 86400 is accepted, which also keeps the cast to int below from overflowing.
  if (!readNumber(value, limit) || limit > 86400) {
    problem = "the lock limit " + value + " is no number of seconds";
    return false;
  }
  data.lockLimit = static_cast<int>(limit);
  return true;
}

// Catches the blank entries that entryAt makes: data with `header.1` but no `header.0` is refused
// here. Empty lists pass.
bool isWhole(const StepData& data, std::string& problem) {
  for (const BumpedHeader& header : data.headers) {
    if (header.path.empty() || header.folder.empty()) {
      problem = "a header of the data has no path or no folder";
      return false;
    }
  }
  for (const ShownSource& source : data.sources) {
    if (source.path.empty() || source.compiled.empty()) {
      problem = "a source of the data has no path";
      return false;
    }
  }
  return true;
}

// Adds to `data` without clearing it, so it should be given a fresh one; after a false result it
// may be partly filled.
bool readStepData(std::string_view text, StepData& data, std::string& problem) {
  for (const auto& [key, value] : readDataEntries(text)) {
    if (readHeaderKey(key, value, data) || readSourceKey(key, value, data) ||
        readTextKey(key, value, data))
      continue;
    if (!readNumberKey(key, value, data, problem)) return false;
  }
  return isWhole(data, problem);
}

// Uses the header and source keys alone and reports no problem: a bad number or lock limit does
// not matter here.
CompileData readCompileData(std::string_view text) {
  StepData step;
  for (const auto& [key, value] : readDataEntries(text))
    if (!readHeaderKey(key, value, step)) (void)readSourceKey(key, value, step);
  CompileData data;
  for (const BumpedHeader& header : step.headers) data.headers.push_back(header.path);
  // A resource script is compiled from its stand-in, a file of its own.
  for (const ShownSource& source : step.sources)
    (source.compiled == source.path ? data.shown : data.standins).push_back(source.compiled);
  return data;
}

// The order of the argument lines is the order of the command, and the number in a response key is
// a position in it.
std::string recordText(const CompileRecord& record) {
  std::string text = dataLine("folder", record.folder) + dataLine("source", record.source) +
                     dataLine("object", record.object) + dataLine("directory", record.directory);
  for (const std::string& argument : record.arguments) text += dataLine("argument", argument);
  for (const auto& [index, content] : record.responseFiles)
    text += dataLine("response." + std::to_string(index), content);
  return text;
}

// Arguments and response files are appended, so `record` should start empty.
bool readRecord(std::string_view text, CompileRecord& record) {
  for (const auto& [key, value] : readDataEntries(text)) {
    std::size_t index = 0;
    std::string_view rest;
    if (indexedKey(key, "response.", index, rest) && rest.empty()) {
      record.responseFiles.emplace_back(index, value);
    } else if (key == "folder") {
      record.folder = value;
    } else if (key == "source") {
      record.source = value;
    } else if (key == "object") {
      record.object = value;
    } else if (key == "directory") {
      record.directory = value;
    } else if (key == "argument") {
      record.arguments.push_back(value);
    }
  }
  // Checked once the lines are read, because a response line may come before the argument it
  // points to.
  for (const auto& [index, content] : record.responseFiles)
    if (index >= record.arguments.size()) return false;
  // An empty source or directory is let through; the other fields are needed to run the compile
  // again.
  return !record.folder.empty() && !record.object.empty() && !record.arguments.empty();
}

std::string recordPathOf(const std::string& object) { return object + ".quorbel"; }
