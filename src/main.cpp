// Quorbel: advances the build number of a version header by one.
//
// A build runs it once, before compiling the executable that the header
// describes. It reads the header's first line, writes the new header into
// "tmpfile.txt" in the working directory, then copies that over the header.
// It says nothing on success; every failure is one message on standard
// output and a status the build step can test.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "version_header.h"

namespace {

enum ExitStatus {
  kUpdated = 0,
  kMissingArguments = -1,
  kNotOpened = -2,
  kNotCopied = -3,
  kNotUpdated = -4,
};

constexpr const char* kTemporaryFileName = "tmpfile.txt";
constexpr const char* kUsage = " Usage: Quorbel <path to version .h file>\n ";

void printUsage() { std::cout << kUsage << std::flush; }

void printOpenFailure(const std::string& headerPath) {
  std::cout << "Ooops! Something went wrong!" << std::endl;
  std::cout << "Either failed to open " << headerPath << " or failed to create "
            << kTemporaryFileName << std::endl;
}

void printNoVersion(const std::string& headerPath) {
  std::cout << "No version found in the first line of " << headerPath << std::endl;
}

void printOutOfRange(const std::string& headerPath) {
  std::cout << "The build number in " << headerPath << " is out of range" << std::endl;
}

void printWriteFailure() {
  std::cout << "Something went wrong when writing " << kTemporaryFileName << std::endl;
}

void printCopyFailure(const std::string& headerPath) {
  std::cout << "Something went wrong when copying " << kTemporaryFileName << " to " << headerPath
            << std::endl;
}

// True when the header is the temporary file itself, by name or through a
// link. Creating the temporary file would then empty the user's header
// before it is read.
bool headerIsTemporaryFile(const std::string& headerPath) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(headerPath, kTemporaryFileName, error);
  return same && !error;
}

// Opening a directory for reading succeeds on some systems and only the
// reads fail; a directory is no header anywhere.
bool isDirectory(const std::string& headerPath) {
  std::error_code error;
  return std::filesystem::is_directory(headerPath, error);
}

bool readFirstLine(std::istream& header, std::string& firstLine) {
  return static_cast<bool>(std::getline(header, firstLine));
}

// Replaces the header's content with the temporary file's. The header file
// itself stays, so it keeps its permissions, owner and hard links, and a
// read-only header makes the copy fail.
//
// The new bytes go over the old ones from the start, and only then is the
// file cut to its new length: a run killed at any point leaves a header that
// begins with either its old first line or the complete new header, never an
// empty one.
bool copyTemporaryFileOverHeader(const std::string& headerPath) {
  std::ifstream source(kTemporaryFileName, std::ios::binary);
  // Copying through a stream turns a read error into a failed state, where
  // reading the buffer directly would throw.
  std::ostringstream copy;
  copy << source.rdbuf();
  if (!source.is_open() || copy.fail()) return false;
  const std::string content = copy.str();
  std::fstream target(headerPath, std::ios::in | std::ios::out | std::ios::binary);
  target.write(content.data(), static_cast<std::streamsize>(content.size()));
  target.close();
  if (target.fail()) return false;
  std::error_code error;
  std::filesystem::resize_file(headerPath, content.size(), error);
  return !error;
}

}  // namespace

// cppcheck-suppress constParameter ; the standard fixes main's signature
int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cout << "Missing arguments\n";
    printUsage();
    return kMissingArguments;
  }
  const std::string headerPath = argv[1];
  if (headerPath == "-h" || headerPath == "--help") {
    printUsage();
    return kUpdated;
  }
  if (headerIsTemporaryFile(headerPath)) {
    printOpenFailure(headerPath);
    return kNotOpened;
  }

  std::ifstream header(headerPath);
  std::ofstream temporaryFile(kTemporaryFileName);
  if (!header.good() || !temporaryFile.good() || isDirectory(headerPath)) {
    printOpenFailure(headerPath);
    return kNotOpened;
  }

  std::string firstLine;
  VersionFields fields;
  const ReadStatus status = readFirstLine(header, firstLine) ? readVersionFields(firstLine, fields)
                                                             : ReadStatus::noVersion;
  if (status == ReadStatus::noVersion) {
    printNoVersion(headerPath);
    return kNotUpdated;
  }
  if (status == ReadStatus::buildNumberOutOfRange || !advanceBuildNumber(fields)) {
    printOutOfRange(headerPath);
    return kNotUpdated;
  }

  const bool written = writeVersionHeader(temporaryFile, fields);
  header.close();
  temporaryFile.close();
  if (!written || temporaryFile.fail()) {
    printWriteFailure();
    return kNotUpdated;
  }

  if (!copyTemporaryFileOverHeader(headerPath)) {
    printCopyFailure(headerPath);
    return kNotCopied;
  }
  return kUpdated;
}
