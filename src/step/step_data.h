// What the step reads and keeps between its runs: the data that the
// configure writes for each target and header, and the record of a version
// source's compile that the link compiles again. One "key=value" a line, with
// a backslash, a line feed and a carriage return in a value escaped, so that
// a path is data, never code.
#ifndef QUORBEL_STEP_DATA_H
#define QUORBEL_STEP_DATA_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using DataEntries = std::vector<std::pair<std::string, std::string>>;

// The entries of a data file, in order; lines without a "=" are skipped.
DataEntries readDataEntries(std::string_view text);

// The part of a folder's data that one of its targets reads: the build's
// lines, before the first "target=" line, and the target's own, from its
// "target=<name>" line to the next. False where the target has none.
bool targetPartOf(std::string_view text, std::string_view target, std::string& part);

// One line of a data file, ended by its line feed.
std::string dataLine(std::string_view key, std::string_view value);

// A header that the target bumps.
struct BumpedHeader {
  std::string path;
  // The build tree's folder where Quorbel runs for it and leaves tmpfile.txt.
  std::string folder;
  // The committed file that FROM names, or "".
  std::string from;
  // Whether a resource script shows it, which holds 16 bits of a number.
  bool resources = false;
};

// A source that shows the version: compiled in the link, after the bump.
struct ShownSource {
  // The source as the project names it.
  std::string path;
  // The file that the build compiles for it: the source itself, or for a
  // resource script its stand-in.
  std::string compiled;
  // Whether its compiler takes -iquote (GCC, Clang), so that it can compile
  // away from the headers.
  bool iquote = false;
};

// What the configure wrote for a target, or for the step of a header
// (EVERY_BUILD, a given number).
struct StepData {
  std::string target;
  // "ninja" or "make": how the build shows a command's output.
  std::string generator;
  std::string top;
  std::string quorbel;
  std::string stamp;
  // Where each link adds the times of its parts (QUORBEL_STEP_TIMES), or "".
  std::string times;
  // The build number that QUORBEL_BUILD_NUMBER gives, or -1.
  long long number = -1;
  int lockLimit = 600;
  std::vector<BumpedHeader> headers;
  std::vector<ShownSource> sources;
};

// False, saying why in `problem`, where a value is not what it must be.
bool readStepData(std::string_view text, StepData& data, std::string& problem);

// What the target's compiles need: its headers and the files it compiles
// that show them, as the target's data lists them.
struct CompileData {
  std::vector<std::string> headers;
  // The sources that show the version, and the stand-ins of resource
  // scripts, which the link compiles the scripts in place of.
  std::vector<std::string> shown;
  std::vector<std::string> standins;
};

CompileData readCompileData(std::string_view text);

// A version source's compile as the build ran it: what the link runs again,
// after the bump, into an object of its own.
struct CompileRecord {
  // The target's data folder, whose link alone may use the record.
  std::string folder;
  // The file compiled and its object, as the command names them.
  std::string source;
  std::string object;
  std::string directory;
  std::vector<std::string> arguments;
  // The response files (@file) among the arguments, by their index: Ninja
  // deletes a compile's own once the compile is done.
  std::vector<std::pair<std::size_t, std::string>> responseFiles;
};

std::string recordText(const CompileRecord& record);
bool readRecord(std::string_view text, CompileRecord& record);

// Where the record of the compile that makes `object` is kept: beside it.
std::string recordPathOf(const std::string& object);

#endif  // QUORBEL_STEP_DATA_H
