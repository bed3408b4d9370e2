// quorbel-step: the build-time half of quorbel_bump_build(). The rules that
// the CMake function writes run it; no one types it.
//
//   quorbel-step compile <folder> <source> <object> -- <command>...
//       A target's compiles run through it. The compile of a source that
//       shows the version only preprocesses it, so that the build learns
//       what it reads (the bumped headers left out), and keeps the command,
//       which the link runs again after the bump. Any other runs as it is.
//   quorbel-step link <folder> <output> -- <command>...
//       A target's link and archive commands run through it. Where the
//       command takes the object of a source that shows the version, it
//       bumps each header under its lock, compiles those sources into
//       objects of their own and links with them; a link that fails gives
//       its numbers back. Any other command runs as it is.
//   quorbel-step now <data file>
//       The bump of EVERY_BUILD, before what shows the version is compiled.
//   quorbel-step give <data file>
//       Writes the build number that QUORBEL_BUILD_NUMBER gives.
//   quorbel-step lock [--try] <header> -- <command>...
//       Runs the command under the header's lock, as the bumps take it;
//       with --try, ends with status 75 at once where another holds it.
//
// HACKING.md says why it works this way, and which files it keeps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "step_bump.h"
#include "step_commands.h"
#include "step_data.h"
#include "step_platform.h"

namespace {

constexpr int kFailed = 1;
constexpr int kLockHeld = 75;

void sayUsage() {
  say("quorbel-step is run by the rules of quorbel_bump_build(), as HACKING.md describes: compile, "
      "link, now, give or lock.");
}

// ---- Locks -----------------------------------------------------------------

std::string durationText(int seconds) {
  if (seconds % 60 == 0 && seconds >= 60) {
    const int minutes = seconds / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string holderText(const LockHolder& holder) {
  std::string text = holder.process > 0 ? "process " + std::to_string(holder.process) : "another process";
  if (!holder.note.empty()) text += " (" + holder.note + ")";
  return text;
}

// Lets a header's lock go, leaving `leave` in it for the next bump; where
// that is empty, a number that another build gave back stays while the
// header still holds it, unless this step took it (HeaderLock::left
// emptied).
void letGo(HeaderLock& lock, const BumpedHeader& header, const std::string& leave) {
  std::string kept = leave;
  if (kept.empty() && !lock.left.empty() && lock.left == fingerprintOf(header.path)) kept = lock.left;
  unlockHeader(lock, kept);
}

// The locks of a step's headers, taken in one order for every build, so
// that two steps that bump the same headers never each wait for the other.
struct HeldLocks {
  std::vector<std::size_t> order;
  std::vector<HeaderLock> locks;
};

struct Locking {
  std::string note;
  int limit = 600;
  // Under Ninja, which shows a command's output only once it ends, a wait is
  // told on the terminal.
  bool onTerminal = false;
  bool tryOnly = false;
};

bool lockAll(const std::vector<BumpedHeader>& headers, const Locking& locking, HeldLocks& held,
             int& failure) {
  held.locks.assign(headers.size(), HeaderLock{});
  held.order.clear();
  std::vector<std::string> files;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    held.order.push_back(i);
    files.push_back(lockFileOf(headers[i].path));
  }
  std::sort(held.order.begin(), held.order.end(),
            [&](std::size_t a, std::size_t b) { return files[a] < files[b]; });
  for (std::size_t taken = 0; taken < held.order.size(); ++taken) {
    const BumpedHeader& header = headers[held.order[taken]];
    LockWait wait;
    wait.giveUpAfter = locking.tryOnly ? 0 : locking.limit;
    wait.saysItWaits = [&](const LockHolder& holder) {
      sayNow("Quorbel's bump has waited " + durationText(wait.sayAfter) + " for the lock of " +
                 header.path + ", which " + holderText(holder) + " holds; it waits on, for up to " +
                 durationText(locking.limit) +
                 ". A build stopped with Ctrl-Z keeps the lock until it goes on (fg) or ends.\n",
             locking.onTerminal);
    };
    std::string problem;
    LockHolder holder;
    const LockOutcome outcome =
        lockHeader(header.path, locking.note, wait, held.locks[held.order[taken]], problem, holder);
    if (outcome == LockOutcome::taken) continue;
    for (std::size_t i = 0; i < taken; ++i)
      letGo(held.locks[held.order[i]], headers[held.order[i]], "");
    if (outcome == LockOutcome::refused) {
      say(problem);
      failure = kFailed;
    } else if (locking.tryOnly) {
      failure = kLockHeld;
    } else {
      say("Quorbel's bump gave up after " + durationText(locking.limit) +
          " waiting for the lock of " + header.path + ", which " + holderText(holder) +
          " holds; it took no number.");
      failure = kFailed;
    }
    return false;
  }
  return true;
}

// Lets the locks go, `leave[i]` left in header i's.
void unlockAll(HeldLocks& held, const std::vector<BumpedHeader>& headers,
               const std::vector<std::string>& leave) {
  for (std::size_t i = 0; i < held.locks.size(); ++i)
    letGo(held.locks[i], headers[i], i < leave.size() ? leave[i] : "");
}

// Gives back the numbers that a step took (`taken`, the headers'
// fingerprints after its bump) and did not ship, where no other bump came
// since: the next bump takes them as they are.
void giveBack(const std::vector<BumpedHeader>& headers, const std::vector<std::string>& taken,
              const Locking& locking) {
  HeldLocks held;
  int failure = 0;
  if (!lockAll(headers, locking, held, failure)) return;
  std::vector<std::string> leave;
  for (std::size_t i = 0; i < headers.size(); ++i)
    leave.push_back(fingerprintOf(headers[i].path) == taken[i] ? taken[i] : "");
  unlockAll(held, headers, leave);
}

// ---- The command line ------------------------------------------------------

// The words after "--", and what stands before it.
bool splitAtSeparator(const std::vector<std::string>& words, std::vector<std::string>& before,
                      std::vector<std::string>& after) {
  const auto separator = std::find(words.begin(), words.end(), "--");
  if (separator == words.end()) return false;
  before.assign(words.begin(), separator);
  after.assign(separator + 1, words.end());
  return true;
}

bool useData(const std::string& text, const std::string& file, StepData& data) {
  std::string problem;
  if (!readStepData(text, data, problem)) {
    say("Quorbel's build step cannot use " + file + ": " + problem + "; configure the build again.");
    return false;
  }
  return true;
}

bool readData(const std::string& file, StepData& data) {
  std::string text;
  if (!readFile(file, text)) {
    say("Quorbel's build step cannot read " + file + "; configure the build again.");
    return false;
  }
  return useData(text, file, data);
}

// The data of a target, whose folder is quorbel/<target> of the folder
// whose data.txt holds every target's.
bool readTargetData(const std::string& folder, std::string& file, std::string& part) {
  file = folderOf(folder) + "/data.txt";
  std::string text;
  if (!readFile(file, text)) {
    say("Quorbel's build step cannot read " + file + "; configure the build again.");
    return false;
  }
  if (!targetPartOf(text, fileNameOf(folder), part)) {
    say("Quorbel's build step finds no data for " + fileNameOf(folder) + " in " + file +
        "; configure the build again.");
    return false;
  }
  return true;
}

int runHere(const Arguments& command) {
  int status = 0;
  if (!runProgram(command, "", status)) return kFailed;
  return status;
}

// ---- compile ---------------------------------------------------------------

bool isOneOf(const std::string& path, const std::vector<std::string>& headers) {
  const std::string name = fileNameOf(path);
  return std::any_of(headers.begin(), headers.end(), [&](const std::string& header) {
    return fileNameOf(header) == name && sameFile(path, header);
  });
}

// The record of a compile: the command, and the response files it names,
// which may be gone by the time the link runs it again.
CompileRecord recordOf(const std::string& folder, const std::string& source,
                       const std::string& object, const std::string& directory,
                       const Arguments& command) {
  CompileRecord record{folder, source, object, directory, command, {}};
  for (std::size_t i = 0; i < command.size(); ++i) {
    std::string content;
    if (command[i].size() > 1 && command[i][0] == '@' &&
        readFile(absolutePath(directory, command[i].substr(1)), content))
      record.responseFiles.emplace_back(i, content);
  }
  return record;
}

// Leaves the bumped headers out of what the build knows the compile read:
// a bump then makes no compile out of date.
bool dropHeadersFromDepfile(const Arguments& command, const std::string& directory,
                            const std::vector<std::string>& headers) {
  const std::string depfile = depfileOf(command);
  if (depfile.empty()) return true;
  const std::string path = absolutePath(directory, depfile);
  std::string text;
  if (!readFile(path, text)) return true;
  const std::string kept = depfileWithout(
      text, [&](const std::string& file) { return isOneOf(absolutePath(directory, file), headers); });
  return kept == text || writeFile(path, kept);
}

int compile(const std::vector<std::string>& words) {
  std::vector<std::string> place;
  Arguments command;
  if (!splitAtSeparator(words, place, command) || place.size() < 3 || command.empty()) {
    sayUsage();
    return kFailed;
  }
  const std::string& folder = place[0];
  const std::string& source = place[place.size() - 2];
  const std::string& object = place[place.size() - 1];
  std::string file;
  std::string text;
  if (!readTargetData(folder, file, text)) return kFailed;
  const CompileData data = readCompileData(text);
  const std::string directory = workingDirectory();
  const std::string compiled = absolutePath(directory, source);
  const bool shows = std::find(data.shown.begin(), data.shown.end(), compiled) != data.shown.end();
  const bool standsIn =
      std::find(data.standins.begin(), data.standins.end(), compiled) != data.standins.end();
  if (!shows && !standsIn) becomeProgram(command);
  if (shows && !compilesInto(command, object)) {
    // Another command on the source, such as the scan of its imports for
    // C++ modules: what it read is what the compile will read, the bumped
    // headers left out.
    const int status = runHere(command);
    if (status == 0 && !dropHeadersFromDepfile(command, directory, data.headers)) return kFailed;
    return status;
  }

  // A source that shows the version is compiled in the link; here it is
  // only preprocessed, which tells the build what it reads, and its object
  // is an empty file until the link. A resource script's stand-in reads
  // nothing, and compiles as it is.
  Arguments run = command;
  const bool preprocessed = shows && preprocessingOnly(run, object, kNullDevice);
  const int status = runHere(run);
  if (status != 0) return status;
  if (preprocessed && !writeFile(absolutePath(directory, object), "")) {
    say("Quorbel's build step cannot write " + object + ".");
    return kFailed;
  }
  if (!dropHeadersFromDepfile(command, directory, data.headers)) {
    say("Quorbel's build step cannot rewrite the dependency file of " + object + ".");
    return kFailed;
  }
  const CompileRecord record = recordOf(folder, source, object, directory, command);
  if (!writeFile(recordPathOf(absolutePath(directory, object)), recordText(record))) {
    say("Quorbel's build step cannot keep the command that compiles " + source + ".");
    return kFailed;
  }
  return 0;
}

// ---- link ------------------------------------------------------------------

// A version source's object that the link names, and how to make its own.
struct ShownObject {
  // The argument or response file word that names the build's object.
  std::string word;
  CompileRecord record;
  ShownSource source;
  std::string versionObject;
  // Compiled from a copy, away from the headers: the command, and where the
  // copies of the headers go ("" for a header it does not include so).
  Arguments awayCommand;
  std::string awayFolder;
  std::string awayCopy;
  std::vector<std::string> headerCopies;
};

ResponseFileReader responseFilesIn(const std::string& directory) {
  return [directory](const std::string& path, std::string& content) {
    return readFile(absolutePath(directory, path), content);
  };
}

// The version sources' objects that the command takes: those with a
// record of this target's compile beside them.
std::vector<ShownObject> shownObjectsOf(const Arguments& command, const std::string& directory,
                                        const std::string& folder) {
  std::vector<ShownObject> shown;
  for (const std::string& word : linkWords(command, responseFilesIn(directory))) {
    if (word.empty() || word[0] == '-') continue;
    const std::string object = absolutePath(directory, word);
    std::string text;
    ShownObject entry;
    if (!readFile(recordPathOf(object), text) || !readRecord(text, entry.record) ||
        entry.record.folder != folder)
      continue;
    entry.word = word;
    shown.push_back(std::move(entry));
  }
  return shown;
}

bool startsWithAByteOrderMark(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

// Plans the compile of a version source away from the headers, which other
// links may bump meanwhile: a copy of the source in a folder of the link's
// own, at such a place that the copies of the headers stand to it as the
// headers stand to the source, so that its own #include finds them. Where
// that cannot be shown to hold (no -iquote, a source that includes no header
// by a plain relative name, a byte-order mark, which counts only at the
// start of a file), it is compiled under the locks instead.
void planAwayCompile(ShownObject& entry, const std::vector<BumpedHeader>& headers) {
  const std::string& real = entry.source.path;
  std::string text;
  if (!entry.source.iquote || real != entry.source.compiled || !readFile(real, text) ||
      startsWithAByteOrderMark(text))
    return;
  const std::vector<std::string> names = quotedIncludes(text);
  const std::string folder = folderOf(real);
  std::vector<std::string> named(headers.size());
  std::size_t up = 0;
  bool any = false;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    for (const std::string& name : names) {
      if (!isPlainRelativeName(name)) continue;
      const std::string path = absolutePath(folder, name);
      if (path != headers[i].path && !sameFile(path, headers[i].path)) continue;
      named[i] = name;
      any = true;
      std::size_t ups = 0;
      while (name.compare(ups * 3, 3, "../") == 0) ++ups;
      up = std::max(up, ups);
      break;
    }
  }
  if (!any) return;
  entry.awayFolder = absolutePath(entry.record.directory, entry.versionObject) + ".away";
  std::string copyFolder = entry.awayFolder;
  for (std::size_t i = 0; i < up; ++i) copyFolder += "/d";
  const std::string copy = copyFolder + "/" + fileNameOf(real);
  Arguments command = versionCompile(entry.record, entry.versionObject, entry.record.source);
  if (!compileFromCopy(command, entry.record.source, copy)) return;
  entry.awayCommand = command;
  entry.awayCopy = copy;
  for (std::size_t i = 0; i < headers.size(); ++i)
    entry.headerCopies.push_back(named[i].empty() ? "" : absolutePath(copyFolder, named[i]));
}

// Writes the copy of the source, which says where it comes from: the
// compiler's messages, __FILE__ and the debugger name the source itself.
bool writeAwayCopies(const ShownObject& entry) {
  removePath(entry.awayFolder);
  std::string text;
  if (!readFile(entry.source.path, text)) return false;
  std::string name;
  for (const char c : entry.source.path) {
    if (c == '\\' || c == '"') name += '\\';
    name += c;
  }
  return makeFolders(folderOf(entry.awayCopy)) &&
         writeFile(entry.awayCopy, "#line 1 \"" + name + "\"\n" + text);
}

bool copyHeadersFor(const ShownObject& entry, const std::vector<BumpedHeader>& headers) {
  for (std::size_t i = 0; i < entry.headerCopies.size(); ++i) {
    const std::string& place = entry.headerCopies[i];
    std::string text;
    if (place.empty()) continue;
    if (!readFile(headers[i].path, text) || !makeFolders(folderOf(place)) || !writeFile(place, text))
      return false;
  }
  return true;
}

// Whether the compile of a version object read one of the headers after all
// (through another file that includes it), as its dependency file says.
bool readAHeader(const ShownObject& entry, const std::vector<BumpedHeader>& headers) {
  std::string text;
  if (!readFile(absolutePath(entry.record.directory, entry.versionObject + ".d"), text)) return true;
  std::vector<std::string> paths;
  paths.reserve(headers.size());
  for (const BumpedHeader& header : headers) paths.push_back(header.path);
  bool read = false;
  (void)depfileWithout(text, [&](const std::string& file) {
    read = read || isOneOf(absolutePath(entry.record.directory, file), paths);
    return false;
  });
  return read;
}

bool compileVersionObject(const ShownObject& entry, const Arguments& command) {
  const CommandWithFiles run =
      withRecordedResponseFiles(command, entry.record, entry.versionObject);
  for (const auto& [copy, content] : run.responseFiles)
    if (!writeFile(absolutePath(entry.record.directory, copy), content)) return false;
  int status = 0;
  return runProgram(run.arguments, entry.record.directory, status) && status == 0;
}

// Under make, the build's own object becomes the version object, newer than
// all it was made from and older than the link's output: a make with
// nothing changed finds it up to date, and a link that make runs without
// the step after a configure (once the call is gone) takes a real object.
// Ninja keeps the time at which it made each object in its deps log, and
// would make one again that changed since, so there the object stays.
bool keepVersionObject(const ShownObject& entry, const std::string& generator) {
  if (generator == "ninja") return true;
  std::string object;
  return readFile(absolutePath(entry.record.directory, entry.versionObject), object) &&
         writeFile(absolutePath(entry.record.directory, entry.record.object), object);
}

bool compileNearHeaders(const ShownObject& entry) {
  return compileVersionObject(
      entry, versionCompile(entry.record, entry.versionObject, entry.source.path));
}

int linkAsTheBuildDid(const Arguments& command, const std::string& directory,
                      const std::vector<ShownObject>& shown) {
  std::vector<std::string> objects;
  for (const ShownObject& entry : shown)
    if (fileExists(absolutePath(directory, versionObjectOf(entry.word)))) objects.push_back(entry.word);
  const CommandWithFiles run = linkWithVersionObjects(command, objects, responseFilesIn(directory));
  for (const auto& [copy, text] : run.responseFiles)
    if (!writeFile(absolutePath(directory, copy), text)) return kFailed;
  const int status = runHere(run.arguments);
  for (const auto& [copy, text] : run.responseFiles) removePath(absolutePath(directory, copy));
  return status;
}

// The times of a link's parts, in milliseconds, for QUORBEL_STEP_TIMES.
struct PartTimes {
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  std::string line;
};

void timePart(PartTimes& times, const char* part) {
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - times.last).count();
  char text[64];
  (void)std::snprintf(text, sizeof text, "\t%s=%.2f", part, ms);
  times.line += text;
  times.last = now;
}

struct Link {
  StepData data;
  Locking locking;
  std::vector<ShownObject> shown;
  std::vector<std::string> taken;
  PartTimes times;
};

// Adds the link's times to QUORBEL_STEP_TIMES's file: a line of the target's
// name, then each part's milliseconds (reading and planning, the wait for
// the locks, the bump and what compiles under them, the compiles away from
// them, the link).
void reportTimes(const Link& link) {
  if (!link.data.times.empty())
    (void)appendToFile(link.data.times, link.data.target + link.times.line + "\n");
}

// Bumps every header under its lock, and takes the fingerprints of the
// numbers taken; then copies them for the compiles away from the headers,
// and compiles under the lock those that cannot be.
bool bumpAndCompileNear(Link& link, const std::vector<std::size_t>& near, int& failure) {
  HeldLocks held;
  if (!lockAll(link.data.headers, link.locking, held, failure)) return false;
  timePart(link.times, link.taken.empty() ? "lock" : "lock_again");
  const bool again = !link.taken.empty();
  bool bumped = true;
  for (std::size_t i = 0; i < link.data.headers.size() && bumped; ++i) {
    const BumpedHeader& header = link.data.headers[i];
    // Compiled again: a number of its own only where another link bumped.
    if (again && fingerprintOf(header.path) == link.taken[i]) continue;
    bumped = bumpHeader(link.data.quorbel, header, held.locks[i].left);
    held.locks[i].left.clear();
    if (bumped) warnOfANumberPast16Bits(header);
  }
  link.taken.clear();
  for (const BumpedHeader& header : link.data.headers) link.taken.push_back(fingerprintOf(header.path));
  if (!bumped) {
    unlockAll(held, link.data.headers, {});
    failure = kFailed;
    return false;
  }
  for (const ShownObject& entry : link.shown) {
    if (!entry.awayCommand.empty() && !again && !copyHeadersFor(entry, link.data.headers)) {
      say("Quorbel's bump cannot copy the headers for " + entry.source.path + ".");
      unlockAll(held, link.data.headers, link.taken);
      failure = kFailed;
      return false;
    }
  }
  for (const std::size_t index : near) {
    if (!compileNearHeaders(link.shown[index])) {
      say(link.shown[index].source.path + ", which shows the version of " + link.data.target +
          ", did not compile; the build numbers it was to show are given back.");
      unlockAll(held, link.data.headers, link.taken);
      failure = kFailed;
      return false;
    }
  }
  unlockAll(held, link.data.headers, {});
  timePart(link.times, "bump");
  return true;
}

int failAndGiveBack(const Link& link, const std::string& message) {
  giveBack(link.data.headers, link.taken, link.locking);
  say(message);
  return kFailed;
}

// Finds each version object's source among the target's and plans its
// compile: away from the header where it can, near it (under the lock)
// where it cannot.
bool planVersionCompiles(Link& link, std::vector<std::size_t>& near,
                         std::vector<std::size_t>& away) {
  for (std::size_t i = 0; i < link.shown.size(); ++i) {
    ShownObject& entry = link.shown[i];
    const std::string compiled = absolutePath(entry.record.directory, entry.record.source);
    const auto source = std::find_if(link.data.sources.begin(), link.data.sources.end(),
                                     [&](const ShownSource& s) { return s.compiled == compiled; });
    if (source == link.data.sources.end()) {
      say("Quorbel's build step finds " + compiled + " among no sources of " + link.data.target +
          " that show the version; configure the build again.");
      return false;
    }
    entry.source = *source;
    entry.versionObject = versionObjectOf(entry.record.object);
    planAwayCompile(entry, link.data.headers);
    if (!entry.awayCommand.empty() && !writeAwayCopies(entry)) entry.awayCommand.clear();
    (entry.awayCommand.empty() ? near : away).push_back(i);
  }
  return true;
}

// Compiles the version objects away from the header; those that read it
// after all (through a file that includes it) are to compile again near it.
bool compileAway(const Link& link, const std::vector<std::size_t>& away,
                 std::vector<std::size_t>& again, int& failure) {
  for (const std::size_t index : away) {
    const ShownObject& entry = link.shown[index];
    if (!compileVersionObject(entry, entry.awayCommand)) {
      failure = failAndGiveBack(link, entry.source.path + ", which shows the version of " +
                                          link.data.target +
                                          ", did not compile; the build numbers it was to show "
                                          "are given back.");
      return false;
    }
    if (readAHeader(entry, link.data.headers)) again.push_back(index);
  }
  return true;
}

// The link, with the version objects in place of the build's, in its
// arguments and in copies of its response files.
int linkWithTheVersion(Link& link, const Arguments& command, const std::string& directory) {
  std::vector<std::string> objects;
  objects.reserve(link.shown.size());
  for (const ShownObject& entry : link.shown) objects.push_back(entry.word);
  const CommandWithFiles run = linkWithVersionObjects(command, objects, responseFilesIn(directory));
  std::vector<std::string> copies;
  for (const auto& [copy, text] : run.responseFiles) {
    if (!writeFile(absolutePath(directory, copy), text))
      return failAndGiveBack(link, "Quorbel's bump cannot write " + copy + ".");
    copies.push_back(copy);
  }
  const int status = runHere(run.arguments);
  for (const std::string& copy : copies) removePath(absolutePath(directory, copy));
  timePart(link.times, "link");
  reportTimes(link);
  if (status != 0)
    return failAndGiveBack(link, "The link of " + link.data.target +
                                     " failed; the build numbers it took are given back, unless "
                                     "another link has bumped the header since.");
  return 0;
}

int linkTarget(const std::vector<std::string>& words) {
  std::vector<std::string> place;
  Arguments command;
  if (!splitAtSeparator(words, place, command) || place.size() < 2 || command.empty()) {
    sayUsage();
    return kFailed;
  }
  const std::string& folder = place[0];
  const std::string& output = place[1];
  const std::string directory = workingDirectory();
  Link link;
  link.shown = shownObjectsOf(command, directory, folder);
  if (link.shown.empty()) becomeProgram(command);
  // An install's own link again (make install, where CMake cannot change a
  // program's RPATH in place) makes a copy of what the build linked: it
  // takes the version objects that the build's link made, and no number.
  if (absolutePath(directory, output).find("/CMakeFiles/CMakeRelink.dir/") != std::string::npos)
    return linkAsTheBuildDid(command, directory, link.shown);
  std::string file;
  std::string text;
  if (!readTargetData(folder, file, text) || !useData(text, file, link.data)) return kFailed;
  link.locking.note = "a build in " + link.data.top + ", linking " + link.data.target;
  link.locking.limit = link.data.lockLimit;
  link.locking.onTerminal = link.data.generator == "ninja";

  std::vector<std::size_t> near;
  std::vector<std::size_t> away;
  if (!planVersionCompiles(link, near, away)) return kFailed;
  timePart(link.times, "prepare");
  int failure = 0;
  std::vector<std::size_t> again;
  if (!bumpAndCompileNear(link, near, failure) || !compileAway(link, away, again, failure))
    return failure;
  timePart(link.times, "compile");
  if (!again.empty() && !bumpAndCompileNear(link, again, failure)) return failure;
  for (const ShownObject& entry : link.shown) {
    if (!keepVersionObject(entry, link.data.generator))
      return failAndGiveBack(link, "Quorbel's bump cannot write " + entry.record.object + ".");
  }
  return linkWithTheVersion(link, command, directory);
}

// ---- now, give, lock -------------------------------------------------------

Locking lockingOf(const StepData& data, const std::string& doing) {
  Locking locking;
  locking.note = "a build in " + data.top + ", " + doing;
  locking.limit = data.lockLimit;
  locking.onTerminal = data.generator == "ninja";
  return locking;
}

int bumpNow(const std::vector<std::string>& words) {
  StepData data;
  if (words.size() != 1 || !readData(words[0], data) || data.headers.size() != 1) return kFailed;
  HeldLocks held;
  int failure = 0;
  if (!lockAll(data.headers, lockingOf(data, "bumping"), held, failure)) return failure;
  const bool bumped = bumpHeader(data.quorbel, data.headers[0], held.locks[0].left);
  held.locks[0].left.clear();
  if (bumped) warnOfANumberPast16Bits(data.headers[0]);
  unlockAll(held, data.headers, {});
  if (!bumped) return kFailed;
  return writeFile(data.stamp, "") ? 0 : kFailed;
}

int giveNumber(const std::vector<std::string>& words) {
  StepData data;
  if (words.empty() || !readData(words[0], data) || data.headers.size() != 1) return kFailed;
  HeldLocks held;
  int failure = 0;
  if (!lockAll(data.headers, lockingOf(data, "writing its build number"), held, failure))
    return failure;
  const bool written = data.number >= 0 && writeGivenNumber(data.quorbel, data.headers[0], data.number);
  unlockAll(held, data.headers, {});
  if (!written) return kFailed;
  return writeFile(data.stamp, "") ? 0 : kFailed;
}

int runUnderLock(const std::vector<std::string>& words) {
  std::vector<std::string> place;
  Arguments command;
  if (!splitAtSeparator(words, place, command) || place.empty() || command.empty()) {
    sayUsage();
    return kFailed;
  }
  Locking locking;
  locking.tryOnly = place[0] == "--try";
  locking.note = "a command in " + workingDirectory() + ", " + command[0];
  BumpedHeader header;
  header.path = absolutePath(workingDirectory(), place.back());
  header.folder = ".";
  HeldLocks held;
  int failure = 0;
  if (!lockAll({header}, locking, held, failure)) return failure;
  const int status = runHere(command);
  unlockAll(held, {header}, {});
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "compile") return compile(words);
  if (mode == "link") return linkTarget(words);
  if (mode == "now") return bumpNow(words);
  if (mode == "give") return giveNumber(words);
  if (mode == "lock") return runUnderLock(words);
  sayUsage();
  return kFailed;
}
