// End-to-end tests: the real executable, run in a fresh working directory
// per case, checked byte for byte: standard output, standard error, exit
// status, and every file the directory holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The path of the executable under test, given by the build.
const fs::path kQuorbel = QUORBEL_EXECUTABLE;

// The tool's text output and the files it writes end their lines with the
// platform's line end.
const std::string kEnd = kLineEnd;

const std::string kUsage = " Usage: Quorbel <path to version .h file>" + kEnd + " ";
const std::string kMissing = "Missing arguments" + kEnd + kUsage;

std::string openFailure(const std::string& path) {
  return "Ooops! Something went wrong!" + kEnd + "Either failed to open " + path +
         " or failed to create tmpfile.txt" + kEnd;
}
std::string copyFailure(const std::string& path) {
  return "Something went wrong when copying tmpfile.txt to " + path + kEnd;
}
std::string noVersion(const std::string& path) {
  return "No version found in the first line of " + path + kEnd;
}
std::string outOfRange(const std::string& path) {
  return "The build number in " + path + " is out of range" + kEnd;
}
const std::string kWriteFailure = "Something went wrong when writing tmpfile.txt" + kEnd;

// The header as the tool writes it, for a version text such as "1,1,1,3".
std::string header(const std::string& version) {
  return "#define FILEVER        " + version + kEnd + "#define PRODUCTVER     " + version + kEnd +
         "#define STRFILEVER     \"" + version + "\\0\"" + kEnd + "#define STRPRODUCTVER  \"" +
         version + "\\0\"" + kEnd + kEnd;
}

constexpr fs::perms kReadWrite =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kNoAccess = fs::perms::none;
constexpr fs::perms kOpenToAll = fs::perms::all;
constexpr fs::perms kNotWritable = fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;

// One thing in the working directory before the run.
struct Entry {
  enum Kind { kFile, kDirectory, kSymlink, kHardLink, kFifo } kind;
  std::string path;
  std::string content;  // a file's bytes, or the target of a link
  fs::perms perms;
};

Entry file(std::string path, std::string content, fs::perms perms = kReadWrite) {
  return {Entry::kFile, std::move(path), std::move(content), perms};
}
Entry directory(std::string path, fs::perms perms = kOpenToAll) {
  return {Entry::kDirectory, std::move(path), "", perms};
}
Entry symlink(std::string path, std::string target) {
  return {Entry::kSymlink, std::move(path), std::move(target), fs::perms::unknown};
}
Entry hardLink(std::string path, std::string target) {
  return {Entry::kHardLink, std::move(path), std::move(target), fs::perms::unknown};
}
Entry fifo(std::string path, fs::perms perms = fs::perms::unknown) {
  return {Entry::kFifo, std::move(path), "", perms};
}

// What the working directory holds: each path, relative to it, with a
// file's bytes, "<directory>" or "<symlink to TARGET>".
using Snapshot = std::map<std::string, std::string>;

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct ToolRun {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // as a POSIX shell sees it
  bool timedOut = false;
};

// How long a run may take before the test ends it and fails: a run that
// waits for ever (a lock, a FIFO) must end as a failed test, not a hung one,
// and within the test's own timeout (30 s). Generous, for runs under
// valgrind or an emulator; tests that look for a wait use shorter times.
constexpr std::chrono::seconds kRunDeadline{20};

// A started run of the tool, with the capture files it writes.
struct StartedRun {
  Child child;
  fs::path captureDir;
};

StartedRun startTool(const std::vector<std::string>& command, const fs::path& workingDirectory,
                     const ChildStreams& streams = {}) {
  // The captures live outside the working directory, so that they are not
  // among the files the run leaves there.
  const fs::path captureDir = makeTemporaryDirectory();
  return {
      startChild(command, workingDirectory, captureDir / "stdout", captureDir / "stderr", streams),
      captureDir};
}

// Waits for the run to end, for at most `deadline`; one that has not ended
// by then is killed and marked as timed out.
// What an ended run gave, or a run that is killed as timed out.
ToolRun collectTool(StartedRun& started, const std::optional<ChildEnd>& end) {
  ToolRun run;
  if (end) {
    run.exitStatus = end->status;
  } else {
    killChild(started.child);
    run.timedOut = true;
  }
  run.standardOutput = readWholeFile(started.captureDir / "stdout");
  run.standardError = readWholeFile(started.captureDir / "stderr");
  fs::remove_all(started.captureDir);
  return run;
}

// Waits for the run to end, for at most `deadline`; one that has not ended
// by then is killed and marked as timed out.
ToolRun finishTool(StartedRun& started, std::chrono::milliseconds deadline = kRunDeadline) {
  return collectTool(started, waitForChild(started.child, deadline));
}

ToolRun runTool(const std::vector<std::string>& command, const fs::path& workingDirectory,
                const ChildStreams& streams = {},
                std::chrono::milliseconds deadline = kRunDeadline) {
  StartedRun started = startTool(command, workingDirectory, streams);
  return finishTool(started, deadline);
}

// Calls `visit` with each path below `root`, relative to it (UTF-8, with
// '/'), and its full path; a folder before what it holds.
template <typename Visit>
void walk(const fs::path& root, const std::string& relative, const Visit& visit) {
  const fs::path folder = relative.empty() ? root : withoutLengthLimit(root / fs::u8path(relative));
  for (const DirectoryEntry& entry : listDirectory(folder)) {
    const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
    visit(name, entry.kind, withoutLengthLimit(root / fs::u8path(name)));
    if (entry.kind == DirectoryEntry::kDirectory) walk(root, name, visit);
  }
}

Snapshot snapshot(const fs::path& root) {
  Snapshot result;
  walk(root, "", [&](const std::string& name, DirectoryEntry::Kind kind, const fs::path& path) {
    switch (kind) {
      case DirectoryEntry::kSymlink:
        result[name] = "<symlink to " + fs::read_symlink(path).string() + ">";
        break;
      case DirectoryEntry::kDirectory:
        result[name] = "<directory>";
        break;
      case DirectoryEntry::kFifo:
        result[name] = "<fifo>";
        break;
      case DirectoryEntry::kFile:
        result[name] = readWholeFile(path);
        break;
    }
  });
  return result;
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

struct EndToEndCase {
  std::string name;
  std::vector<std::string> arguments;  // "@DIR@" stands for the working directory
  std::vector<Entry> before;
  std::string output;
  int status;  // as a shell sees it
  Snapshot after;
  // Cases that need more than any file system offers. A case that needs
  // POSIX permissions runs as a user whom they stop, even when the tests run
  // as root.
  enum Needs {
    kAnyFileSystem,
    kPosixPermissions,
    kSymlinks,
    kDevices,
    kBytePaths,
    kPosixStreams,
    kOwnStandardStreams,
    kResourceLimits,
    kPathLimit,
  } needs = kAnyFileSystem;
  // How many times the same command runs; each run must give `output` and `status`.
  int runs = 1;
  // Files whose lock the test holds, as another run would, while the tool
  // runs ("@DIR@" stands for the working directory).
  std::vector<std::string> heldLocks = {};
  // A standard stream (0, 1 or 2) that the run starts without, or -1.
  int closedStream = -1;
  // Resource limits the run starts under, as options of prlimit(1).
  std::vector<std::string> limits = {};
};

const std::string kV12 = "#define FILEVER        1,1,1,2\n";
const std::string kFullV12 =
    "#define FILEVER        1,1,1,2\n#define PRODUCTVER     1,1,1,2\n"
    "#define STRFILEVER     \"1,1,1,2\\0\"\n#define STRPRODUCTVER  \"1,1,1,2\\0\"\n\n";
// Characters that a shell or cmd.exe would act on, all valid in a Windows file name.
const std::string kShellPath = "my version $(touch pwned) `touch pwned2` 'a';&^%PATH%!.h";
const std::string kNulLine = "#define FILEVER 1,1,1\0,2\n"s;
const std::string kNulBytes(4096, '\0');
// A name one byte longer than a name may be (255 bytes on Linux, 255 UTF-16
// units on Windows), and a path to version.h longer than the 4096 bytes,
// its NUL included, that Linux takes.
const std::string kOverlongName = std::string(256, 'n') + ".h";
std::string overlongPath() {
  std::string path;
  while (path.size() + std::string("version.h").size() <= 4096) path += "./";
  return path + "version.h";
}
const std::string kOverlongPath = overlongPath();
// "@64MiB@" in a case stands for 64 MiB of "x", made only when the case runs.
const std::string k64MiB = "@64MiB@";
// A version, then a first line that goes on for 64 MiB.
const std::string kHugeFirstLine = "#define FILEVER 1,2,3,4," + k64MiB + "\n";
// A first line of 64 MiB with only one token.
const std::string kHugeToken = "#define" + k64MiB + "\n" + kV12;

// Text that is no header at all.
const std::string kNotAHeader = "just some text\nsecond line\n";
const std::string kAtTheTop = "#define FILEVER 1,1,1,2147483647\n";
// Fields longer than a block that the header is read in (4 KiB), and than
// one that it is written and copied in (256 KiB).
const std::string kLongField(5000, 'f');
const std::string kHugeField(std::size_t{300} << 10, 'g');
// A first line of 4098 bytes whose build number's leading zeros run across
// the end of the first block that the header is read in (4 KiB).
const std::string kZerosAcrossABlock = "#define FILEVER 1,4,0," + std::string(4076, '0') + "1\n";
// A first line of about 500 bytes, so a new header of about 2 KiB.
const std::string kGrowing = "#define FILEVER 1,2," + std::string(450, 'v') + ",4\n";

const std::string kCtrlZLine = "#define FILEVER 1,2,3\x1A,4\n";
const std::string kSpaceCrLf = "#define FILEVER 1,2,3 \r\n";
// The CR is the last of the first 16 KiB, so the last byte of one of the
// tool's blocks (4 KiB), and the LF the first of the next.
const std::string kSpaceCrLfAcrossABlock =
    "#define" + std::string(16361, 'x') + " FILEVER 1,2,3 \r\n";

// Bytes that look like a binary file, the same on every run and platform:
// mt19937's output is fixed by the standard.
std::string binaryBytes(std::size_t size) {
  std::mt19937 generator(2026);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same bytes every run
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(generator() & 0xFF));
  return bytes;
}
const std::string kBinary = binaryBytes(4096);

// After a successful run: the header at `path` and tmpfile.txt both hold the
// new header; `others` are the rest of the working directory.
Snapshot updated(const std::string& path, const std::string& version, Snapshot others = {}) {
  others[path] = header(version);
  others["tmpfile.txt"] = header(version);
  return others;
}

// After a run that stopped once both files were open: the header as it was
// and tmpfile.txt created empty.
Snapshot leftAsIs(const std::string& path, const std::string& content, Snapshot others = {}) {
  others[path] = content;
  others["tmpfile.txt"] = "";
  return others;
}

const Snapshot kOnlyEmptyTemporaryFile = {{"tmpfile.txt", ""}};
const Snapshot kIncludeFolder = {{"include", "<directory>"}};

// clang-format off
const std::vector<EndToEndCase> kCases = {
    // The command line.
    {"NoArgument", {}, {file("version.h", kV12)}, kMissing, 255, {{"version.h", kV12}}},
    {"ShortHelp", {"-h"}, {file("version.h", kV12)}, kUsage, 0, {{"version.h", kV12}}},
    {"LongHelp", {"--help"}, {}, kUsage, 0, {}},
    {"HelpWithMoreArguments", {"--help", "version.h"}, {file("version.h", kV12)}, kUsage, 0,
     {{"version.h", kV12}}},
    {"HelpAfterAPathIsIgnored", {"version.h", "-h"}, {file("version.h", kV12)}, "", 0,
     updated("version.h", "1,1,1,3")},
    {"UpperCaseHIsAPath", {"-H"}, {}, openFailure("-H"), 254, kOnlyEmptyTemporaryFile},
    {"UpperCaseHelpIsAPath", {"--HELP"}, {}, openFailure("--HELP"), 254, kOnlyEmptyTemporaryFile},
    {"SlashQuestionMarkIsAPath", {"/?"}, {}, openFailure("/?"), 254, kOnlyEmptyTemporaryFile},
    {"SingleDashHelpIsAPath", {"-help"}, {}, openFailure("-help"), 254, kOnlyEmptyTemporaryFile},
    {"EmptyPath", {""}, {}, openFailure(""), 254, kOnlyEmptyTemporaryFile},

    // Updating.
    {"Updates", {"version.h"}, {file("version.h", kV12)}, "", 0, updated("version.h", "1,1,1,3")},
    {"TwoRunsAddTwo", {"version.h"}, {file("version.h", kV12)}, "", 0,
     updated("version.h", "1,1,1,4"), EndToEndCase::kAnyFileSystem, 2},
    {"RewritesAWholeHeaderAsFiveLines", {"version.h"},
     {file("version.h", kFullV12 + "#ifndef X\n#define X 1\n#endif\n")}, "", 0,
     updated("version.h", "1,1,1,3")},
    {"EmptiesAnOldTemporaryFile", {"version.h"},
     {file("version.h", kV12), file("tmpfile.txt", std::string(1000, 'x'))}, "", 0,
     updated("version.h", "1,1,1,3")},
    {"KeepsFieldsAndDropsTheCarriageReturn", {"version.h"},
     {file("version.h", "#define FILEVER 2, 0 ,\"rc1\",007\r\n#define PRODUCTVER 2,0\r\n")}, "", 0,
     updated("version.h", "2,0,\"rc1\",8")},
    {"NoLineFeedAtAll", {"version.h"}, {file("version.h", "#define FILEVER 1,2,3,-1")}, "", 0,
     updated("version.h", "1,2,3,0")},
    {"ByteOrderMark", {"version.h"}, {file("version.h", "\xEF\xBB\xBF" + kV12)}, "", 0,
     updated("version.h", "1,1,1,3")},
    {"HeaderInAnotherFolder", {"include/version.h"},
     {directory("include"), file("include/version.h", kV12)}, "", 0,
     updated("include/version.h", "1,1,1,3", kIncludeFolder)},
    {"HeaderByAbsolutePath", {"@DIR@/include/version.h"},
     {directory("include"), file("include/version.h", kV12)}, "", 0,
     updated("include/version.h", "1,1,1,3", kIncludeFolder)},
    {"PathWithSpacesAndShellCharacters", {kShellPath}, {file(kShellPath, kV12)}, "", 0,
     updated(kShellPath, "1,1,1,3")},
    {"HeaderThroughASymlink", {"link.h"},
     {file("version.h", kV12), symlink("link.h", "version.h")}, "", 0,
     updated("version.h", "1,1,1,3", {{"link.h", "<symlink to version.h>"}}),
     EndToEndCase::kSymlinks},
    {"KeepsHardLinks", {"version.h"},
     {file("version.h", kV12), hardLink("other.h", "version.h")}, "", 0,
     updated("version.h", "1,1,1,3", {{"other.h", header("1,1,1,3")}})},

    // The header not opened, or the temporary file not created.
    {"HeaderMissing", {"version.h"}, {}, openFailure("version.h"), 254, kOnlyEmptyTemporaryFile},
    {"HeaderMissingStillEmptiesTheTemporaryFile", {"version.h"}, {file("tmpfile.txt", "old")},
     openFailure("version.h"), 254, kOnlyEmptyTemporaryFile},
    {"HeaderIsADirectory", {"include"}, {directory("include")}, openFailure("include"), 254,
     leftAsIs("include", "<directory>")},
    {"HeaderUnreadable", {"version.h"}, {file("version.h", kV12, kNoAccess)},
     openFailure("version.h"), 254, leftAsIs("version.h", kV12), EndToEndCase::kPosixPermissions},
    {"TemporaryFileIsADirectory", {"version.h"},
     {file("version.h", kV12), directory("tmpfile.txt")}, openFailure("version.h"), 254,
     {{"version.h", kV12}, {"tmpfile.txt", "<directory>"}}},
    {"TemporaryFileReadOnly", {"version.h"},
     {file("version.h", kV12), file("tmpfile.txt", "old", kReadOnly)}, openFailure("version.h"),
     254, {{"version.h", kV12}, {"tmpfile.txt", "old"}}, EndToEndCase::kPosixPermissions},
    {"WorkingDirectoryNotWritable", {"version.h"},
     {file("version.h", kV12), directory(".", kNotWritable)}, openFailure("version.h"), 254,
     {{"version.h", kV12}}, EndToEndCase::kPosixPermissions},
    // A name longer than the file system takes, and a path longer than the
    // system takes, though it leads to the header ("./" over and over).
    {"NameLongerThanTheSystemTakes", {kOverlongName}, {file("version.h", kV12)},
     openFailure(kOverlongName), 254, leftAsIs("version.h", kV12)},
    {"PathLongerThanTheSystemTakes", {kOverlongPath}, {file("version.h", kV12)},
     openFailure(kOverlongPath), 254, leftAsIs("version.h", kV12), EndToEndCase::kPathLimit},

    // The header is the temporary file itself: nothing may be emptied.
    {"HeaderIsTheTemporaryFile", {"tmpfile.txt"}, {file("tmpfile.txt", kV12)},
     openFailure("tmpfile.txt"), 254, {{"tmpfile.txt", kV12}}},
    {"HeaderIsTheTemporaryFileByAnotherPath", {"include/../tmpfile.txt"},
     {directory("include"), file("tmpfile.txt", kV12)}, openFailure("include/../tmpfile.txt"),
     254, {{"include", "<directory>"}, {"tmpfile.txt", kV12}}},
    {"HeaderIsTheTemporaryFileByAbsolutePath", {"@DIR@/tmpfile.txt"},
     {file("tmpfile.txt", kV12)}, openFailure("@DIR@/tmpfile.txt"), 254, {{"tmpfile.txt", kV12}}},
    {"HeaderIsASymlinkToTheTemporaryFile", {"version.h"},
     {file("tmpfile.txt", kV12), symlink("version.h", "tmpfile.txt")}, openFailure("version.h"),
     254, {{"tmpfile.txt", kV12}, {"version.h", "<symlink to tmpfile.txt>"}},
     EndToEndCase::kSymlinks},
    {"TemporaryFileIsASymlinkToTheHeader", {"version.h"},
     {file("version.h", kV12), symlink("tmpfile.txt", "version.h")}, openFailure("version.h"),
     254, {{"version.h", kV12}, {"tmpfile.txt", "<symlink to version.h>"}},
     EndToEndCase::kSymlinks},
    {"HeaderIsAHardLinkToTheTemporaryFile", {"version.h"},
     {file("tmpfile.txt", kV12), hardLink("version.h", "tmpfile.txt")}, openFailure("version.h"),
     254, {{"tmpfile.txt", kV12}, {"version.h", kV12}}},

    // No version to advance.
    {"EmptyHeader", {"version.h"}, {file("version.h", "")}, noVersion("version.h"), 252,
     leftAsIs("version.h", "")},
    {"EmptyFirstLine", {"version.h"}, {file("version.h", "\n" + kV12)}, noVersion("version.h"),
     252, leftAsIs("version.h", "\n" + kV12)},
    {"TabBeforeTheValue", {"version.h"}, {file("version.h", "#define FILEVER\t1,1,1,2\n")},
     noVersion("version.h"), 252, leftAsIs("version.h", "#define FILEVER\t1,1,1,2\n")},
    {"IncludeGuardFirst", {"version.h"}, {file("version.h", "#ifndef VERSION_H\n" + kV12)},
     noVersion("version.h"), 252, leftAsIs("version.h", "#ifndef VERSION_H\n" + kV12)},
    {"NulBeforeTheBuildNumber", {"version.h"}, {file("version.h", kNulLine)},
     noVersion("version.h"), 252, leftAsIs("version.h", kNulLine)},

    {"BinaryBytes", {"version.h"}, {file("version.h", kBinary)}, noVersion("version.h"), 252,
     leftAsIs("version.h", kBinary)},
    {"NulBytesOnly", {"version.h"}, {file("version.h", kNulBytes)}, noVersion("version.h"), 252,
     leftAsIs("version.h", kNulBytes)},
    {"HugeFirstLineWithoutVersion", {"version.h"}, {file("version.h", kHugeToken)},
     noVersion("version.h"), 252, leftAsIs("version.h", kHugeToken)},
    {"HugeFirstLineAfterTheVersion", {"version.h"}, {file("version.h", kHugeFirstLine)}, "", 0,
     updated("version.h", "1,2,3,5")},

    // Read as text: on Windows a Ctrl-Z ends the file and a CR before a LF
    // is dropped, so that a space before the line end makes no sixth token
    // there; elsewhere both are bytes like any other.
    {"CtrlZInTheFirstLine", {"version.h"}, {file("version.h", kCtrlZLine)},
     kTextModeTranslates ? noVersion("version.h") : "", kTextModeTranslates ? 252 : 0,
     kTextModeTranslates ? leftAsIs("version.h", kCtrlZLine) : updated("version.h", "1,2,3\x1A,5")},
    {"SpaceBeforeCrLf", {"version.h"}, {file("version.h", kSpaceCrLf)},
     kTextModeTranslates ? noVersion("version.h") : "", kTextModeTranslates ? 252 : 0,
     kTextModeTranslates ? leftAsIs("version.h", kSpaceCrLf) : updated("version.h", "1,2,3,1")},
    {"SpaceBeforeCrLfAcrossABlock", {"version.h"}, {file("version.h", kSpaceCrLfAcrossABlock)},
     kTextModeTranslates ? noVersion("version.h") : "", kTextModeTranslates ? 252 : 0,
     kTextModeTranslates ? leftAsIs("version.h", kSpaceCrLfAcrossABlock)
                         : updated("version.h", "1,2,3,1")},
    {"HeaderWithoutEnd", {"/dev/zero"}, {}, noVersion("/dev/zero"), 252, kOnlyEmptyTemporaryFile,
     EndToEndCase::kDevices},

    // A build number that does not fit, or would overflow.
    {"BuildNumberTooLarge", {"version.h"}, {file("version.h", "#define FILEVER 1,1,1,2147483648\n")},
     outOfRange("version.h"), 252, leftAsIs("version.h", "#define FILEVER 1,1,1,2147483648\n")},
    {"BuildNumberTooSmall", {"version.h"}, {file("version.h", "#define FILEVER 1,1,1,-9999999999\n")},
     outOfRange("version.h"), 252, leftAsIs("version.h", "#define FILEVER 1,1,1,-9999999999\n")},
    {"BuildNumberAtTheTop", {"version.h"}, {file("version.h", "#define FILEVER 1,1,1,2147483647\n")},
     outOfRange("version.h"), 252, leftAsIs("version.h", "#define FILEVER 1,1,1,2147483647\n")},
    {"LeadingZerosAcrossTheReadBlock", {"version.h"}, {file("version.h", kZerosAcrossABlock)}, "",
     0, updated("version.h", "1,4,0,2")},
    {"BuildNumberJustBelowTheTop", {"version.h"},
     {file("version.h", "#define FILEVER 1,1,1,2147483646\n")}, "", 0,
     updated("version.h", "1,1,1,2147483647")},

    // The new header cannot be written: a full disk.
    {"TemporaryFileOnAFullDisk", {"version.h"},
     {file("version.h", kV12), symlink("tmpfile.txt", "/dev/full")}, kWriteFailure, 252,
     {{"version.h", kV12}, {"tmpfile.txt", "<symlink to /dev/full>"}}, EndToEndCase::kDevices},

    // Memory that follows the fields: a new header longer than a block of
    // the reading, and one whose fields are longer than a block of the copy.
    {"FieldsLongerThanAReadBlock", {"version.h"},
     {file("version.h", "#define FILEVER 1," + kLongField + ",3,4\n")}, "", 0,
     updated("version.h", "1," + kLongField + ",3,5")},
    {"FieldLongerThanACopyBlock", {"version.h"},
     {file("version.h", "#define FILEVER " + kHugeField + ",2,3,4\n" + kFullV12)}, "", 0,
     updated("version.h", kHugeField + ",2,3,5")},

    // A run with nothing to write leaves tmpfile.txt empty, whatever it held.
    {"NoVersionEmptiesAnOldTemporaryFile", {"version.h"},
     {file("version.h", kNotAHeader), file("tmpfile.txt", kFullV12)}, noVersion("version.h"), 252,
     leftAsIs("version.h", kNotAHeader)},
    {"OutOfRangeEmptiesAnOldTemporaryFile", {"version.h"},
     {file("version.h", kAtTheTop), file("tmpfile.txt", kFullV12)}, outOfRange("version.h"), 252,
     leftAsIs("version.h", kAtTheTop)},

    // Only regular files are locked: a device's lock is shared by every
    // process of the machine, so a run that locked one would wait for
    // unrelated runs, or for anything else that holds it.
    {"DevZeroWhileAnotherProcessLocksIt", {"/dev/zero"}, {}, noVersion("/dev/zero"), 252,
     kOnlyEmptyTemporaryFile, EndToEndCase::kDevices, 1, {"/dev/zero", "/dev/null"}},
    {"TemporaryFileIsDevNullWhileAnotherProcessLocksIt", {"version.h"},
     {file("version.h", kV12), symlink("tmpfile.txt", "/dev/null")}, kWriteFailure, 252,
     {{"version.h", kV12}, {"tmpfile.txt", "<symlink to /dev/null>"}}, EndToEndCase::kDevices, 1,
     {"/dev/zero", "/dev/null"}},

    // A FIFO cannot be rewritten as a header: refused at once, without a wait
    // for a writer. (One with a writer, a pipe and a terminal: see below.)
    {"HeaderIsAFifoWithoutAWriter", {"version.h"}, {fifo("version.h")}, openFailure("version.h"),
     254, leftAsIs("version.h", "<fifo>"), EndToEndCase::kPosixStreams},
    // Run by a user who may only read it, the FIFO is opened read-only,
    // which is what would wait for a writer (a FIFO opened read-write never
    // waits, as root may always open it).
    {"ReadOnlyFifoForAnotherUser", {"version.h"}, {fifo("version.h", kReadOnly)},
     openFailure("version.h"), 254, leftAsIs("version.h", "<fifo>"),
     EndToEndCase::kPosixPermissions},

    // A standard stream that the run starts without: the run puts /dev/null
    // in its place, so that no file it opens takes its number and gets a
    // message, as the header did.
    {"StandardOutputClosed", {"version.h"}, {file("version.h", kNotAHeader)}, "", 252,
     leftAsIs("version.h", kNotAHeader), EndToEndCase::kOwnStandardStreams, 1, {}, 1},
    {"StandardInputClosed", {"version.h"}, {file("version.h", kNotAHeader)},
     noVersion("version.h"), 252, leftAsIs("version.h", kNotAHeader),
     EndToEndCase::kOwnStandardStreams, 1, {}, 0},
    {"StandardErrorClosed", {"version.h"}, {file("version.h", kNotAHeader)},
     noVersion("version.h"), 252, leftAsIs("version.h", kNotAHeader),
     EndToEndCase::kOwnStandardStreams, 1, {}, 2},
    {"StandardErrorClosedOnSuccess", {"version.h"}, {file("version.h", kV12)}, "", 0,
     updated("version.h", "1,1,1,3"), EndToEndCase::kOwnStandardStreams, 1, {}, 2},

    // A file-size limit makes the write fail (EFBIG) instead of killing the
    // run: -4, the header as it was, and no part of a header left in
    // tmpfile.txt. Under a limit of 0 not even the message can be written
    // to the capture file.
    {"FileSizeLimitOfZero", {"version.h"}, {file("version.h", kV12)}, "", 252,
     leftAsIs("version.h", kV12), EndToEndCase::kResourceLimits, 1, {}, -1, {"--fsize=0"}},
    {"FileSizeLimitThatTheNewHeaderPasses", {"version.h"}, {file("version.h", kGrowing)},
     kWriteFailure, 252, leftAsIs("version.h", kGrowing), EndToEndCase::kResourceLimits, 1, {},
     -1, {"--fsize=1024"}},

    // The copy over the header fails; the new header waits in tmpfile.txt.
    {"HeaderReadOnly", {"version.h"}, {file("version.h", kV12, kReadOnly)},
     copyFailure("version.h"), 253, {{"version.h", kV12}, {"tmpfile.txt", header("1,1,1,3")}},
     EndToEndCase::kPosixPermissions},
};
// clang-format on

// Folders whose names a header's path must reach the system with unchanged,
// whatever their letters: several scripts, spaces, a path longer than
// Windows's old limit of 260 characters, and bytes that are not UTF-8 where
// a path is bytes.
struct Folder {
  const char* what;
  std::string path;
  EndToEndCase::Needs needs = EndToEndCase::kAnyFileSystem;
};

std::string longPath() {
  std::string path = "long";
  for (int i = 0; i < 8; ++i) path += "/a folder name forty characters long, " + std::to_string(i);
  return path;
}

const std::vector<Folder> kFolders = {
    {"Cyrillic", "Проект"},
    {"Chinese", "版本 2"},
    {"Greek", "ελληνικά"},
    {"Hebrew", "עברית"},
    {"Emoji", "emoji 🎉"},
    {"Latin", "café"},
    {"LongerThanWindowsOldLimit", longPath()},
    {"NotUtf8", "bytes \xFF\xFE", EndToEndCase::kBytePaths},
};

// The folder and each folder above it, as a snapshot shows them.
Snapshot foldersOf(const std::string& path) {
  Snapshot folders;
  for (std::size_t end = path.find('/'); end != std::string::npos; end = path.find('/', end + 1)) {
    folders[path.substr(0, end)] = "<directory>";
  }
  folders[path] = "<directory>";
  return folders;
}

// For each folder: a header under it is bumped, and a missing one is named
// in the open failure exactly as given.
std::vector<EndToEndCase> folderCases() {
  std::vector<EndToEndCase> cases;
  for (const Folder& folder : kFolders) {
    const std::string headerPath = folder.path + "/version.h";
    Snapshot missing = foldersOf(folder.path);
    missing["tmpfile.txt"] = "";
    cases.push_back({std::string("HeaderUnder") + folder.what,
                     {headerPath},
                     {directory(folder.path), file(headerPath, kV12)},
                     "",
                     0,
                     updated(headerPath, "1,1,1,3", foldersOf(folder.path)),
                     folder.needs});
    cases.push_back({std::string("MissingHeaderUnder") + folder.what,
                     {headerPath},
                     {directory(folder.path)},
                     openFailure(headerPath),
                     254,
                     missing,
                     folder.needs});
  }
  return cases;
}

std::vector<EndToEndCase> allCases() {
  std::vector<EndToEndCase> cases = kCases;
  const std::vector<EndToEndCase> folders = folderCases();
  cases.insert(cases.end(), folders.begin(), folders.end());
  return cases;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

// The tool as an unprivileged user can run it: a copy outside the build
// tree, whose folders that user may not be able to enter. Removed when the
// tests end.
class UnprivilegedToolCopy {
 public:
  UnprivilegedToolCopy() : dir_(makeTemporaryDirectory()) {
    fs::copy_file(kQuorbel, path());
    fs::permissions(dir_, kNotWritable);
  }
  UnprivilegedToolCopy(const UnprivilegedToolCopy&) = delete;
  UnprivilegedToolCopy& operator=(const UnprivilegedToolCopy&) = delete;
  ~UnprivilegedToolCopy() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path path() const { return dir_ / kQuorbel.filename(); }

 private:
  fs::path dir_;
};

fs::path toolForUnprivilegedUser() {
  static const UnprivilegedToolCopy copy;
  return copy.path();
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EndToEndCase& c, std::ostream* out) { *out << c.name; }

// A command that the tool runs under, such as valgrind, from the environment
// variable QUORBEL_TEST_WRAPPER: words separated by spaces.
std::vector<std::string> toolWrapper() {
  const char* wrapper = std::getenv("QUORBEL_TEST_WRAPPER");  // NOLINT(concurrency-mt-unsafe)
  std::vector<std::string> words;
  std::istringstream in(wrapper == nullptr ? "" : wrapper);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The emulator that runs the tool where the tests run a cross build's tool on
// another machine (qemu-user), from the build: words separated by spaces.
std::vector<std::string> toolEmulator() {
  std::vector<std::string> words;
  std::istringstream in(QUORBEL_TEST_EMULATOR);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The command that runs the tool, through the emulator where there is one.
std::vector<std::string> toolCommand(const std::vector<std::string>& arguments,
                                     const fs::path& tool = kQuorbel) {
  std::vector<std::string> command = toolEmulator();
  command.push_back(tool.string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Why the tool does not run as a process of its own here, seen by the
// system as itself, or nullptr where it does.
const char* whyTheToolIsNotItself() {
  if (!toolWrapper().empty()) return "the tool runs under a wrapper (valgrind)";
  if (!toolEmulator().empty()) return "the tool runs under an emulator";
  return nullptr;
}

// Makes the directory and those above it one at a time: MinGW's
// create_directories gives up on paths longer than 260 characters.
void createDirectories(const fs::path& path) {
  if (fs::exists(path)) return;
  createDirectories(path.parent_path());
  fs::create_directory(path);
}

// A fresh working directory per test, removed afterwards.
class WorkingDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    workingDirectory_ = makeTemporaryDirectory();
    // Open to all, so that an unprivileged run may create tmpfile.txt.
    fs::permissions(workingDirectory_, kOpenToAll);
  }

  void TearDown() override {
    // Permissions a case set must not stop the clean-up of a non-root run.
    fs::permissions(workingDirectory_, kOpenToAll);
    std::vector<fs::path> paths;
    walk(workingDirectory_, "",
         [&](const std::string&, DirectoryEntry::Kind kind, const fs::path& path) {
           if (kind != DirectoryEntry::kSymlink) fs::permissions(path, kOpenToAll);
           paths.push_back(path);
         });
    // What a folder holds goes before the folder.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) fs::remove(*path);
    fs::remove(workingDirectory_);
  }

  std::string substituted(const std::string& text) const {
    std::string result = replaceAll(text, "@DIR@", workingDirectory_.string());
    if (result.find(k64MiB) == std::string::npos) return result;
    return replaceAll(result, k64MiB, std::string(std::size_t{64} << 20, 'x'));
  }

  void arrange(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
      const fs::path path = withoutLengthLimit(workingDirectory_ / fs::u8path(entry.path));
      switch (entry.kind) {
        case Entry::kFile:
          writeFile(path, substituted(entry.content));
          break;
        case Entry::kDirectory:
          createDirectories(path);
          break;
        case Entry::kSymlink:
          fs::create_symlink(entry.content, path);
          break;
        case Entry::kHardLink:
          fs::create_hard_link(withoutLengthLimit(workingDirectory_ / fs::u8path(entry.content)),
                               path);
          break;
        case Entry::kFifo:
          makeFifo(path);
          break;
      }
    }
    // Last, so that a read-only folder can still be filled first.
    for (const Entry& entry : entries) {
      if (entry.perms != fs::perms::unknown) {
        fs::permissions(withoutLengthLimit(workingDirectory_ / fs::u8path(entry.path)),
                        entry.perms);
      }
    }
  }

  fs::path workingDirectory_;
};

class EndToEnd : public WorkingDirectory, public ::testing::WithParamInterface<EndToEndCase> {
 protected:
  std::vector<std::string> command(const EndToEndCase& c) const {
    const bool dropRights = c.needs == EndToEndCase::kPosixPermissions && runningAsRoot();
    std::vector<std::string> command =
        dropRights ? unprivilegedPrefix() : std::vector<std::string>{};
    if (!c.limits.empty()) {
      command.emplace_back("prlimit");
      command.insert(command.end(), c.limits.begin(), c.limits.end());
      command.emplace_back("--");
    }
    const std::vector<std::string> wrapper = toolWrapper();
    command.insert(command.end(), wrapper.begin(), wrapper.end());
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(substituted(argument));
    const std::vector<std::string> tool =
        toolCommand(arguments, dropRights ? toolForUnprivilegedUser() : kQuorbel);
    command.insert(command.end(), tool.begin(), tool.end());
    return command;
  }
};

// Why this system cannot run a case, or nullptr where it can.
const char* whyNotHere(EndToEndCase::Needs needs) {
  switch (needs) {
    case EndToEndCase::kPosixPermissions:
      return kWithoutPosixPermissions;
    case EndToEndCase::kSymlinks:
      return kWithoutSymlinks;
    case EndToEndCase::kDevices:
      return kWithoutDevices;
    case EndToEndCase::kBytePaths:
      return kWithoutBytePaths;
    case EndToEndCase::kPosixStreams:
      return kWithoutPosixStreams;
    case EndToEndCase::kOwnStandardStreams:
      if (kWithoutPosixStreams != nullptr) return kWithoutPosixStreams;
      // valgrind, or an emulator, opens files of its own before the tool's
      // first call, and those take the closed stream's number.
      if (const char* why = whyTheToolIsNotItself()) return why;
      break;
    case EndToEndCase::kResourceLimits:
      if (kWithoutPosixStreams != nullptr) return "prlimit(1) is a Linux command";
      if (const char* why = whyTheToolIsNotItself()) return why;
      break;
    case EndToEndCase::kPathLimit:
      return kWithoutPathLimit;
    case EndToEndCase::kAnyFileSystem:
      break;
  }
  return nullptr;
}

// A run must not wait for a lock that another process holds on a file that
// no run needs to lock, nor for a FIFO's writer: those end within seconds.
std::chrono::milliseconds deadlineFor(const EndToEndCase& c) {
  const bool hasFifo = std::any_of(c.before.begin(), c.before.end(),
                                   [](const Entry& entry) { return entry.kind == Entry::kFifo; });
  const bool endsAtOnce = !c.heldLocks.empty() || hasFifo;
  return endsAtOnce ? std::chrono::seconds(10) : kRunDeadline;
}

TEST_P(EndToEnd, Run) {
  const EndToEndCase& c = GetParam();
  if (const char* why = whyNotHere(c.needs)) GTEST_SKIP() << why;
  arrange(c.before);
  std::vector<HeldLock> locks;
  for (const std::string& path : c.heldLocks) locks.push_back(holdToolLock(substituted(path)));
  ChildStreams streams;
  streams.closed = c.closedStream;
  for (int run = 1; run <= c.runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const ToolRun result = runTool(command(c), workingDirectory_, streams, deadlineFor(c));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.standardOutput, substituted(c.output));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, c.status);
  }
  for (HeldLock& lock : locks) releaseToolLock(lock);
  Snapshot expected;
  for (const auto& [path, content] : c.after) expected[path] = substituted(content);
  EXPECT_EQ(snapshot(workingDirectory_), expected);
}

INSTANTIATE_TEST_SUITE_P(Quorbel, EndToEnd, ::testing::ValuesIn(allCases()),
                         [](const auto& instance) { return instance.param.name; });

TEST_F(WorkingDirectory, CopyKeepsTheHeadersPermissionsOwnerAndLinks) {
  if (kWithoutPosixPermissions != nullptr) GTEST_SKIP() << kWithoutPosixPermissions;
  arrange({file("version.h", kV12,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read),
           hardLink("other.h", "version.h")});
  const fs::path headerPath = workingDirectory_ / "version.h";
  giveToUnprivilegedUser(headerPath);
  const FileIdentity before = identityOf(headerPath);
  ASSERT_EQ(before.links, 2U);

  const ToolRun result = runTool(toolCommand({"version.h"}), workingDirectory_);
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;

  EXPECT_EQ(identityOf(headerPath), before);
  EXPECT_EQ(readWholeFile(headerPath), header("1,1,1,3"));
  EXPECT_EQ(readWholeFile(workingDirectory_ / "other.h"), header("1,1,1,3"));
}

// What cannot be rewritten as a header, with something to read: a FIFO
// with a writer, standard input from a pipe, a terminal. Each is refused at
// once, without being read or locked, and does not hold up a second run in
// the same working directory.
TEST_F(WorkingDirectory, AStreamIsRefusedAtOnceAndHoldsUpNoOtherRun) {
  if (kWithoutPosixStreams != nullptr) GTEST_SKIP() << kWithoutPosixStreams;
  const std::string text = "#define FILEVER 1,2,3,4";
  arrange({file("version.h", kV12), fifo("fifo.h")});
  const int fifoWriter = fifoWriterWith(workingDirectory_ / "fifo.h", text);
  const auto [pipeReader, pipeWriter] = pipeWith(text);
  std::string terminal;
  const int terminalController = openPseudoTerminal(terminal);
  struct Stream {
    const char* what;
    std::string header;
    ChildStreams streams;
  };
  ChildStreams fromPipe;
  fromPipe.input = pipeReader;
  const std::vector<Stream> streams = {
      {"a FIFO with a writer", "fifo.h", {}},
      {"standard input from a pipe", "/dev/stdin", fromPipe},
      {"a terminal", terminal, {}},
  };
  int bumps = 0;
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.what);
    StartedRun refused = startTool(toolCommand({stream.header}), workingDirectory_, stream.streams);
    StartedRun other = startTool(toolCommand({"version.h"}), workingDirectory_);
    const ToolRun refusedResult = finishTool(refused, std::chrono::seconds(10));
    const ToolRun otherResult = finishTool(other, std::chrono::seconds(10));
    EXPECT_FALSE(refusedResult.timedOut);
    EXPECT_EQ(refusedResult.exitStatus, 254);
    EXPECT_EQ(refusedResult.standardOutput, openFailure(stream.header));
    EXPECT_EQ(refusedResult.standardError, "");
    EXPECT_FALSE(otherResult.timedOut);
    EXPECT_EQ(otherResult.exitStatus, 0);
    EXPECT_EQ(readWholeFile(workingDirectory_ / "version.h"),
              header("1,1,1," + std::to_string(3 + bumps++)));
  }
  for (const int descriptor : {fifoWriter, pipeReader, pipeWriter, terminalController}) {
    closeDescriptor(descriptor);
  }
}

// A header that this machine also serves over Samba or NFS has a lease on
// it, which a file server holds on the files it serves: the run waits, as
// any open does, for the holder to let go, and updates the header.
TEST_F(WorkingDirectory, ALeasedHeaderIsUpdatedOnceItsHolderLetsGo) {
  if (kWithoutLeases != nullptr) GTEST_SKIP() << kWithoutLeases;
  arrange({file("version.h", kV12)});
  HeldLease lease = holdReadLease(workingDirectory_ / "version.h");
  const ToolRun result =
      runTool(toolCommand({"version.h"}), workingDirectory_, {}, std::chrono::seconds(10));
  const bool broken = leaseWasBroken();
  releaseLease(lease);
  EXPECT_TRUE(broken) << "the run did not meet the lease";
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(snapshot(workingDirectory_), updated("version.h", "1,1,1,3"));
}

// A message written to a pipe whose reader has gone is lost, and the run
// still ends with its own status, not with SIGPIPE.
TEST_F(WorkingDirectory, AMessageToAPipeWithoutAReaderEndsWithTheRunsStatus) {
  if (kWithoutPosixStreams != nullptr) GTEST_SKIP() << kWithoutPosixStreams;
  const std::vector<std::pair<std::vector<std::string>, int>> runs = {
      {{}, 255}, {{"--help"}, 0}, {{"missing.h"}, 254}};
  for (const auto& [arguments, status] : runs) {
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments.front());
    ChildStreams streams;
    streams.output = pipeWithoutReader();
    const ToolRun result = runTool(toolCommand(arguments), workingDirectory_, streams);
    closeDescriptor(streams.output);
    EXPECT_EQ(result.exitStatus, status);
    EXPECT_EQ(result.standardError, "");
  }
}

// Whether the tool runs as itself, so that what the system tells of its
// memory is the tool's: not under valgrind, an emulator or a sanitizer's
// runtime, which have memory of their own.
const char* whyMemoryIsNotTheTools() {
#if defined(__SANITIZE_ADDRESS__)
  return "the sanitizers' runtime has memory of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return "the sanitizers' runtime has memory of its own";
#endif
#endif
  return whyTheToolIsNotItself();
}

// A run of the tool whose peak memory is its own: started by a small
// program of its own (bench/measure_run.c), since a child counts the memory
// of the process that started it, here many MiB. Its output is lost.
struct MeasuredRun {
  int exitStatus = -1;
  long peakKiB = 0;
};

MeasuredRun runMeasured(const std::string& header, const fs::path& workingDirectory) {
  const ToolRun run =
      runTool({QUORBEL_MEASURE_RUN, workingDirectory.string(), kQuorbel.string(), header},
              workingDirectory);
  std::istringstream line(run.standardOutput);
  long long nanoseconds = 0;
  MeasuredRun measured;
  line >> nanoseconds >> measured.peakKiB >> measured.exitStatus;
  return measured;
}

// Why a run's own peak memory cannot be measured here, or nullptr.
const char* whyPeakMemoryIsNotMeasured() {
  if (const char* why = whyMemoryIsNotTheTools()) return why;
  if (std::string(QUORBEL_MEASURE_RUN).empty()) return "no program here measures a run's peak memory";
  return nullptr;
}

// Writes `size` bytes of `filler`, a block at a time, so that the test itself
// stays small.
void writeFiller(std::ofstream& out, std::size_t size, char filler) {
  const std::string block(std::size_t{1} << 20, filler);
  for (std::size_t left = size; left > 0; left -= std::min(left, block.size())) {
    out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
  }
}

// Writes a header of `before`, `size` bytes of `filler`, `after`, and then
// `tailSize` bytes of '/', a block at a time.
void writeLargeHeader(const fs::path& path, const std::string& before, std::size_t size,
                      char filler, const std::string& after, std::size_t tailSize = 0) {
  std::ofstream out(path, std::ios::binary);
  out << before;
  writeFiller(out, size, filler);
  out << after;
  writeFiller(out, tailSize, '/');
  ASSERT_TRUE(out.good());
}

// Memory follows what must be held once: the fields read from the first
// line, and the old bytes that a failed copy would put back, no more than
// the smaller of the old and the new header. The new header itself goes
// through tmpfile.txt a block at a time and is never held whole.
TEST_F(WorkingDirectory, PeakMemoryFollowsTheFieldsAndTheBytesAFailedCopyPutsBack) {
  if (const char* why = whyPeakMemoryIsNotMeasured()) GTEST_SKIP() << why;
  arrange({directory("small"), file("small/version.h", kV12)});
  const MeasuredRun small = runMeasured("version.h", workingDirectory_ / "small");
  ASSERT_EQ(small.exitStatus, 0);

  // A third field of 16 MiB: the new header is four times as long.
  constexpr std::size_t kField = std::size_t{16} << 20;
  const std::string before = "#define FILEVER 1,2,";
  const std::string after = ",4\n";
  writeLargeHeader(workingDirectory_ / "version.h", before, kField, 'x', after);
  const MeasuredRun large = runMeasured("version.h", workingDirectory_);
  ASSERT_EQ(large.exitStatus, 0);
  // Four lines of "1,2,<field>,5": with their prefixes, suffixes and line
  // ends, 128 bytes besides the fields; and the empty line.
  EXPECT_EQ(fs::file_size(workingDirectory_ / "version.h"), 4 * kField + 128 + 1);

  const long firstLineKiB = static_cast<long>((before.size() + kField + after.size()) >> 10);
  const long oldHeaderKiB = firstLineKiB;  // the old header is its first line
  const long marginKiB = 2048;
  EXPECT_LE(large.peakKiB, small.peakKiB + firstLineKiB + oldHeaderKiB + marginKiB)
      << "a small header's run peaks at " << small.peakKiB << " KiB";
}

// Memory that runs out ends the run with its own status, -4, and the message
// of the step it was in, and leaves tmpfile.txt as that step's failures do:
// empty after a failure to read or to write the new header, holding the new
// header after one of the copy. The header stays whole, and standard error
// empty. Limits on the address space from the least that a small header's
// run needs upwards, until the run goes through, for headers that reach each
// step: a field of 200 KiB, and one of 64 KiB with 1.2 MiB after the first
// line, which the copy keeps in part; tmpfile.txt holds an earlier header to
// start with. The path is never copied: a long one is named whole in the
// open failure (its length passes what the system opens), at every limit.
TEST_F(WorkingDirectory, MemoryThatRunsOutEndsTheRunWithTheStatusOfItsStep) {
  if (const char* why = whyMemoryIsNotTheTools()) GTEST_SKIP() << why;
  if (kWithoutPosixStreams != nullptr) GTEST_SKIP() << "prlimit(1) is a Linux command";
  const auto runUnder = [&](long limitKiB, const std::string& path) {
    return runTool({"prlimit", "--as=" + std::to_string(limitKiB << 10), "--", kQuorbel.string(),
                    path},
                   workingDirectory_);
  };
  // Far below what the program needs to start, it fails before it touches
  // a file.
  writeFile(workingDirectory_ / "version.h", kV12);
  const ToolRun unstarted = runUnder(256, "version.h");
  EXPECT_NE(unstarted.exitStatus, 0);
  EXPECT_EQ(snapshot(workingDirectory_), (Snapshot{{"version.h", kV12}}));
  long startKiB = 512;
  while (runUnder(startKiB, "version.h").exitStatus != 0) {
    startKiB += 128;
    ASSERT_LT(startKiB, 1 << 20) << "no limit up to 1 GiB lets a small header's run through";
  }

  const std::string field200(200 << 10, 'f');
  const std::string field64(64 << 10, 'f');
  std::string tail;
  while (tail.size() < (std::size_t{12} << 20) / 10) tail += "// a line that the copy goes over\n";
  struct Shape {
    const char* what;
    std::string old;
    std::string bumped;
  };
  const std::vector<Shape> shapes = {
      {"a field of 200 KiB", "#define FILEVER 1,2," + field200 + ",4\n",
       header("1,2," + field200 + ",5")},
      {"a field of 64 KiB and 1.2 MiB after it", "#define FILEVER 1,2," + field64 + ",4\n" + tail,
       header("1,2," + field64 + ",5")},
  };
  std::map<std::string, int> failures;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    for (long limitKiB = startKiB;; limitKiB += 64) {
      SCOPED_TRACE("address space of " + std::to_string(limitKiB) + " KiB");
      ASSERT_LT(limitKiB, 1 << 20);
      writeFile(workingDirectory_ / "version.h", shape.old);
      writeFile(workingDirectory_ / "tmpfile.txt", kFullV12);
      const ToolRun result = runUnder(limitKiB, "version.h");
      const std::string headerAfter = readWholeFile(workingDirectory_ / "version.h");
      const std::string temporaryAfter = readWholeFile(workingDirectory_ / "tmpfile.txt");
      EXPECT_EQ(result.standardError, "");
      if (result.exitStatus == 0) {
        EXPECT_EQ(headerAfter, shape.bumped);
        EXPECT_EQ(temporaryAfter, shape.bumped);
        break;
      }
      EXPECT_EQ(result.exitStatus, 252);
      EXPECT_EQ(headerAfter, shape.old);
      ++failures[result.standardOutput];
      if (result.standardOutput == noVersion("version.h") ||
          result.standardOutput == kWriteFailure) {
        EXPECT_EQ(temporaryAfter, "");
      } else if (result.standardOutput == copyFailure("version.h")) {
        EXPECT_EQ(temporaryAfter, shape.bumped);
      } else {
        ADD_FAILURE() << "the message of no step: '" << result.standardOutput << "'";
      }
    }
  }
  for (const std::string& message :
       {noVersion("version.h"), kWriteFailure, copyFailure("version.h")}) {
    EXPECT_GT(failures[message], 0) << "no limit met the step that ends with: " << message;
  }

  // The argument takes room of its own, so that below some limit above the
  // small header's the program cannot start at all (the C library's start
  // fails, or the stack cannot grow): from the first limit at which it
  // starts, each run names the whole path.
  const std::string pathOf120KiB = std::string(120 << 10, 'p') + ".h";
  bool started = false;
  for (long limitKiB = startKiB; limitKiB < startKiB + 2048; limitKiB += 64) {
    SCOPED_TRACE("a path of 120 KiB, address space of " + std::to_string(limitKiB) + " KiB");
    writeFile(workingDirectory_ / "tmpfile.txt", kFullV12);
    const ToolRun result = runUnder(limitKiB, pathOf120KiB);
    if (!started && result.standardOutput.empty() && result.exitStatus != 254) continue;
    started = true;
    EXPECT_EQ(result.exitStatus, 254);
    EXPECT_EQ(result.standardOutput, openFailure(pathOf120KiB));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(readWholeFile(workingDirectory_ / "tmpfile.txt"), "");
  }
  EXPECT_TRUE(started) << "no limit let a run with a path of 120 KiB start";
}

// While the copy runs, memory holds the old bytes that a failed copy would
// put back, and no longer the fields, whose memory is given back once they
// are in tmpfile.txt: a run peaks at about the smaller of the two headers,
// with a long field in each of the three kept fields in turn and an old
// header ten times longer than its first line.
TEST_F(WorkingDirectory, TheFieldsAreGivenBackBeforeTheCopy) {
  if (const char* why = whyPeakMemoryIsNotMeasured()) GTEST_SKIP() << why;
  arrange({directory("small"), file("small/version.h", kV12)});
  const MeasuredRun small = runMeasured("version.h", workingDirectory_ / "small");
  ASSERT_EQ(small.exitStatus, 0);

  constexpr std::size_t kField = std::size_t{4} << 20;
  constexpr std::size_t kTail = std::size_t{40} << 20;
  const std::vector<std::pair<std::string, std::string>> layouts = {
      {"#define FILEVER ", ",2,3,4\n"}, {"#define FILEVER 1,", ",3,4\n"}, {"#define FILEVER 1,2,", ",4\n"}};
  for (const auto& [before, after] : layouts) {
    SCOPED_TRACE("the field after " + before);
    writeLargeHeader(workingDirectory_ / "version.h", before, kField, 'x', after, kTail);
    const MeasuredRun large = runMeasured("version.h", workingDirectory_);
    ASSERT_EQ(large.exitStatus, 0);
    // The new header is the smaller one: four lines that each hold the field.
    const long newHeaderKiB = static_cast<long>(fs::file_size(workingDirectory_ / "version.h") >> 10);
    const long marginKiB = 2048;
    EXPECT_LE(large.peakKiB, small.peakKiB + newHeaderKiB + marginKiB)
        << "a small header's run peaks at " << small.peakKiB << " KiB";
  }
}

// tmpfile.txt is created as any file the user makes: rw for all, less the
// user's umask.
TEST_F(WorkingDirectory, CreatesTheTemporaryFileWithTheUsersUmask) {
  if (kWithoutPosixPermissions != nullptr) GTEST_SKIP() << kWithoutPosixPermissions;
  arrange({file("version.h", kV12)});
  for (const auto& [mask, mode] :
       {std::pair{022U, 0644U}, std::pair{002U, 0664U}, std::pair{0U, 0666U}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    fs::remove(workingDirectory_ / "tmpfile.txt");
    const unsigned previous = setFileCreationMask(mask);
    const ToolRun result = runTool(toolCommand({"version.h"}), workingDirectory_);
    setFileCreationMask(previous);
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(identityOf(workingDirectory_ / "tmpfile.txt").mode & 0777U, mode);
  }
}

// The system clears a file's set-user-ID bit, and its set-group-ID bit where
// the group may execute it, when a user other than root writes it; the copy
// is such a write, and leaves the bits as the system does.
TEST_F(WorkingDirectory, AWriteByAUserOtherThanRootClearsTheSetIdBitsAsTheSystemDoes) {
  if (kWithoutPosixPermissions != nullptr) GTEST_SKIP() << kWithoutPosixPermissions;
  for (const auto& [before, after] : {std::pair{06755U, 0755U}, std::pair{02644U, 02644U}}) {
    SCOPED_TRACE("mode " + std::to_string(before));
    arrange({file("version.h", kV12)});
    const fs::path headerPath = workingDirectory_ / "version.h";
    giveToUnprivilegedUser(headerPath);
    fs::permissions(headerPath, static_cast<fs::perms>(before));
    std::vector<std::string> command = unprivilegedPrefix();
    const std::vector<std::string> tool =
        toolCommand({"version.h"}, runningAsRoot() ? toolForUnprivilegedUser() : kQuorbel);
    command.insert(command.end(), tool.begin(), tool.end());
    const ToolRun result = runTool(command, workingDirectory_);
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(identityOf(headerPath).mode & 07777U, after);
    EXPECT_EQ(readWholeFile(headerPath), header("1,1,1,3"));
    fs::remove(headerPath);
  }
}

// Files over 2 GiB: a header, and a tmpfile.txt left by something else, that
// a 32-bit build without 64-bit offsets could not even open. Sparse, so that
// they cost no disk.
TEST_F(WorkingDirectory, FilesOverTwoGiBAreUpdatedAsAnyOther) {
  constexpr std::uintmax_t kThreeGiB = std::uintmax_t{3} << 30;
  for (const char* large : {"version.h", "tmpfile.txt"}) {
    SCOPED_TRACE(std::string("a sparse 3 GiB ") + large);
    arrange({file("version.h", kV12), file("tmpfile.txt", "")});
    fs::resize_file(workingDirectory_ / large, kThreeGiB);
    const ToolRun result = runTool(toolCommand({"version.h"}), workingDirectory_);
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(snapshot(workingDirectory_), updated("version.h", "1,1,1,3"));
  }
}

// Runs that overlap: each pattern starts its runners at once, and each
// runner runs the tool again and again in its own working directory. Without
// locks, runs that share a tmpfile.txt copy each other's headers, and runs
// that share a header lose bumps; with them, every run makes its whole
// update, so each header rises by exactly its number of runs.
struct Runner {
  std::string folder;  // the working directory, relative to the test's
  std::string header;  // the argument, relative to the folder
};

struct ConcurrentCase {
  const char* name;
  std::vector<Entry> before;
  std::vector<Runner> runners;
  // Each header afterwards, as the version text it holds.
  std::map<std::string, std::string> versions;
};

// Runs per runner: enough that every pattern fails without locks.
constexpr int kRounds = 25;
const std::string kV10 = "#define FILEVER        1,1,1,0\n";

std::string version(int buildNumber) { return "1,1,1," + std::to_string(buildNumber); }

std::vector<Runner> eightRunners(const std::string& folderPrefix, const std::string& header) {
  std::vector<Runner> runners;
  for (int i = 1; i <= 8; ++i) {
    runners.push_back({folderPrefix.empty() ? "." : folderPrefix + std::to_string(i), header});
  }
  return runners;
}

std::vector<Entry> eightFolders(const std::string& prefix) {
  std::vector<Entry> folders;
  for (int i = 1; i <= 8; ++i) folders.push_back(directory(prefix + std::to_string(i)));
  return folders;
}

std::vector<Entry> with(std::vector<Entry> entries, const Entry& entry) {
  entries.push_back(entry);
  return entries;
}

// clang-format off
const std::vector<ConcurrentCase> kConcurrentCases = {
    {"TwoHeadersInOneWorkingDirectory", {file("a.h", kV10), file("b.h", kV10)},
     {{".", "a.h"}, {".", "b.h"}}, {{"a.h", version(kRounds)}, {"b.h", version(kRounds)}}},
    {"OneHeaderFromEightWorkingDirectories", with(eightFolders("folder"), file("version.h", kV10)),
     eightRunners("folder", "../version.h"), {{"version.h", version(8 * kRounds)}}},
    {"EightRunsOnOneHeaderInOneWorkingDirectory", {file("version.h", kV10)},
     eightRunners("", "version.h"), {{"version.h", version(8 * kRounds)}}},
    // Each run's header is the other's tmpfile.txt: runs that took their
    // locks by role would each hold the lock the other waits for.
    {"EachHeaderIsTheOthersTemporaryFile",
     {directory("A"), directory("B"), file("A/tmpfile.txt", kV10), file("B/tmpfile.txt", kV10)},
     {{"A", "../B/tmpfile.txt"}, {"B", "../A/tmpfile.txt"}, {"A", "../B/tmpfile.txt"},
      {"B", "../A/tmpfile.txt"}},
     {{"A/tmpfile.txt", version(4 * kRounds)}, {"B/tmpfile.txt", version(4 * kRounds)}}},
};
// clang-format on

void PrintTo(const ConcurrentCase& c, std::ostream* out) { *out << c.name; }

class ConcurrentRuns : public WorkingDirectory,
                       public ::testing::WithParamInterface<ConcurrentCase> {};

TEST_P(ConcurrentRuns, RaiseEachHeaderByItsNumberOfRuns) {
  const ConcurrentCase& c = GetParam();
  arrange(c.before);
  // One thread starts every run and waits for them all, in turns: under an
  // emulator (qemu-user) a child started from one of several threads can
  // hang in its start.
  struct Running {
    StartedRun run;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<std::optional<Running>> running(c.runners.size());
  std::vector<std::vector<ToolRun>> results(c.runners.size());
  const auto start = [&](std::size_t i) {
    const Runner& runner = c.runners[i];
    running[i] = Running{startTool(toolCommand({runner.header}), workingDirectory_ / runner.folder),
                         std::chrono::steady_clock::now()};
  };
  for (std::size_t i = 0; i < c.runners.size(); ++i) start(i);
  for (std::size_t left = c.runners.size(); left > 0;) {
    for (std::size_t i = 0; i < c.runners.size(); ++i) {
      if (!running[i]) continue;
      std::optional<ChildEnd> end =
          waitForChild(running[i]->run.child, std::chrono::milliseconds(0));
      const bool late = std::chrono::steady_clock::now() - running[i]->since > kRunDeadline;
      if (!end && !late) continue;
      results[i].push_back(collectTool(running[i]->run, end));
      running[i].reset();
      if (results[i].size() < kRounds) {
        start(i);
      } else {
        --left;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  for (const std::vector<ToolRun>& runs : results) {
    for (const ToolRun& run : runs) {
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardOutput, "");
      EXPECT_EQ(run.standardError, "");
    }
  }
  for (const auto& [path, expected] : c.versions) {
    EXPECT_EQ(readWholeFile(workingDirectory_ / path), header(expected)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Quorbel, ConcurrentRuns, ::testing::ValuesIn(kConcurrentCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Each lock a run takes, seen in the system's lock table, so that a missing
// lock fails every time and not by chance: the test holds the lock that a
// run would hold, starts the run, waits until the table shows the run waiting
// for it, checks that neither file has changed (tmpfile.txt is there before
// the run, so that its creation is no change), lets go, and checks the run's
// result.
struct LockCase {
  const char* name;
  std::vector<Entry> before;
  const char* header;  // the argument
  const char* held;    // the file whose lock the test holds
  // For the order: the file that the run must already hold while it waits,
  // which is made to come first in the order; nullptr where either may.
  const char* takenFirst;
  // Written over the header while the run waits, or nullptr: the run must
  // then bump that, which it can read only after the wait.
  const char* rewrittenHeader;
  std::string output;
  int status;
  Snapshot after;
};

const char* const kV77 = "#define FILEVER        7,7,7,70\n";

// clang-format off
const std::vector<LockCase> kLockCases = {
    {"WaitsForTheHeadersLock", {file("version.h", kV12), file("tmpfile.txt", "old")}, "version.h",
     "version.h", nullptr, kV77, "", 0, updated("version.h", "7,7,7,71")},
    {"WaitsForTheTemporaryFilesLock", {file("version.h", kV12), file("tmpfile.txt", "old")},
     "version.h", "tmpfile.txt", nullptr, kV77, "", 0, updated("version.h", "7,7,7,71")},
    {"EmptiesTheTemporaryFileOnlyUnderItsLock", {file("tmpfile.txt", "old")}, "version.h",
     "tmpfile.txt", nullptr, nullptr, openFailure("version.h"), 254, kOnlyEmptyTemporaryFile},
    // Runs lock in the order of the files' identities, not by their roles.
    {"LocksTheHeaderFirstWhereItComesFirst", {file("version.h", kV12), file("tmpfile.txt", "")},
     "version.h", "tmpfile.txt", "version.h", nullptr, "", 0, updated("version.h", "1,1,1,3")},
    {"LocksTheTemporaryFileFirstWhereItComesFirst",
     {file("version.h", kV12), file("tmpfile.txt", "")}, "version.h", "version.h", "tmpfile.txt",
     nullptr, "", 0, updated("version.h", "1,1,1,3")},
};
// clang-format on

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

std::uint64_t inodeOf(const fs::path& path) { return identityOf(path).inode; }

class Locks : public WorkingDirectory, public ::testing::WithParamInterface<LockCase> {
 protected:
  // Swaps the two files' names where needed, so that `first` comes first in
  // the order in which runs lock (on one file system, the inodes' order).
  void putFirstInTheOrder(const std::string& first, const std::string& second) {
    const fs::path a = workingDirectory_ / first;
    const fs::path b = workingDirectory_ / second;
    if (inodeOf(a) < inodeOf(b)) return;
    const std::string contentA = readWholeFile(a);
    const std::string contentB = readWholeFile(b);
    fs::rename(a, workingDirectory_ / "swapping");
    fs::rename(b, a);
    fs::rename(workingDirectory_ / "swapping", b);
    writeFile(a, contentA);
    writeFile(b, contentB);
  }
};

// How long a run may take to reach the lock it waits for.
constexpr std::chrono::seconds kUntilItWaits{20};

TEST_P(Locks, ARunWaitsForEachLockInTurn) {
  const LockCase& c = GetParam();
  if (kWithoutLockTable != nullptr) GTEST_SKIP() << kWithoutLockTable;
  arrange(c.before);
  if (c.takenFirst != nullptr) putFirstInTheOrder(c.takenFirst, c.held);
  const Snapshot before = snapshot(workingDirectory_);

  HeldLock lock = holdToolLock(workingDirectory_ / c.held);
  StartedRun started = startTool(toolCommand({c.header}), workingDirectory_);
  const auto deadline = std::chrono::steady_clock::now() + kUntilItWaits;
  LockState state;
  while (!(state = lockStateOf(started.child, workingDirectory_ / c.held)).awaited &&
         std::chrono::steady_clock::now() < deadline &&
         waitForChild(started.child, std::chrono::milliseconds(0)) == std::nullopt) {
  }
  EXPECT_TRUE(state.awaited) << "the run did not wait for the lock of " << c.held;
  EXPECT_EQ(snapshot(workingDirectory_), before) << "a file changed while the run waited";
  if (c.takenFirst != nullptr) {
    EXPECT_TRUE(lockStateOf(started.child, workingDirectory_ / c.takenFirst).held)
        << "the run waited for " << c.held << " without holding " << c.takenFirst;
  }
  if (c.rewrittenHeader != nullptr) writeFile(workingDirectory_ / c.header, c.rewrittenHeader);
  releaseToolLock(lock);

  const ToolRun result = finishTool(started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.standardOutput, c.output);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(snapshot(workingDirectory_), c.after);
}

INSTANTIATE_TEST_SUITE_P(Quorbel, Locks, ::testing::ValuesIn(kLockCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Where the system shows no lock table (Wine), a run's wait is seen by time:
// the window starts only once the run has opened its files (tmpfile.txt
// exists), so that a slow start cannot pass for a wait.
TEST_F(WorkingDirectory, ARunWaitsForTheHeadersLockForAsLongAsItIsHeld) {
  arrange({file("version.h", kV12)});
  const fs::path headerPath = workingDirectory_ / "version.h";
  HeldLock lock = holdToolLock(headerPath);
  StartedRun started = startTool(toolCommand({"version.h"}), workingDirectory_);
  const auto deadline = std::chrono::steady_clock::now() + kUntilItWaits;
  while (!fs::exists(workingDirectory_ / "tmpfile.txt") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(waitForChild(started.child, std::chrono::milliseconds(500)), std::nullopt)
      << "the run ended while the test held the header's lock";
  EXPECT_EQ(readWholeFile(headerPath), kV12);
  writeFile(headerPath, kV77);
  releaseToolLock(lock);

  const ToolRun result = finishTool(started);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(snapshot(workingDirectory_), updated("version.h", "7,7,7,71"));
}

}  // namespace
