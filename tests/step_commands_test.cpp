// The build's commands as CMake writes them, recorded from each version and
// generator (tests/step_commands/cmake-<version>.table, made by record.sh,
// whose builds worked), and what quorbel-step must make of each: the same
// rewriting must come out as the step ran it when the row was recorded. A
// CMake that writes its commands otherwise shows here as a row that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "step_commands.h"
#include "step_data.h"

namespace {

struct Row {
  std::string name;
  std::string group;
  std::string kind;
  std::string directory;
  std::vector<std::string> place;
  Arguments arguments;
  std::map<std::size_t, std::string> responses;
  Arguments ran;
  std::map<std::size_t, std::string> ranResponses;
  Arguments version;
  std::map<std::size_t, std::string> versionResponses;
  std::string depfile;
  std::string kept;
  bool hasDepfile = false;
};

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A key "<prefix>response.<n>" gives n.
bool responseIndex(const std::string& key, const std::string& prefix, std::size_t& index) {
  const std::string start = prefix + "response.";
  if (key.compare(0, start.size(), start) != 0) return false;
  index = std::stoul(key.substr(start.size()));
  return true;
}

void addEntry(Row& row, const std::string& key, const std::string& value) {
  std::size_t index = 0;
  if (key == "directory") row.directory = value;
  if (key == "place") row.place.push_back(value);
  if (key == "argument") row.arguments.push_back(value);
  if (key == "ran.argument") row.ran.push_back(value);
  if (key == "version.argument") row.version.push_back(value);
  if (key == "depfile") {
    row.depfile = value;
    row.hasDepfile = true;
  }
  if (key == "depfile.kept") row.kept = value;
  if (responseIndex(key, "", index)) row.responses[index] = value;
  if (responseIndex(key, "ran.", index)) row.ranResponses[index] = value;
  if (responseIndex(key, "version.", index)) row.versionResponses[index] = value;
}

std::vector<Row> recordedRows() {
  std::vector<Row> found;
  std::vector<std::filesystem::path> tables;
  for (const auto& entry : std::filesystem::directory_iterator(QUORBEL_STEP_COMMANDS_DIR))
    if (entry.path().extension() == ".table") tables.push_back(entry.path());
  std::sort(tables.begin(), tables.end());
  for (const auto& table : tables) {
    for (const auto& [key, value] : readDataEntries(fileText(table))) {
      if (key == "row") {
        found.emplace_back();
        found.back().name = value;
        const std::size_t space = value.find_last_of(' ');
        found.back().group = value.substr(0, space);
        found.back().kind = value.substr(space + 1);
      } else if (!found.empty()) {
        addEntry(found.back(), key, value);
      }
    }
  }
  return found;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> recorded = recordedRows();
  return recorded;
}

// The response files that a row's command names, by path, as the build had
// them when it ran the command.
ResponseFileReader readerOf(const Arguments& arguments, const std::map<std::size_t, std::string>& responses) {
  return [&arguments, &responses](const std::string& path, std::string& content) {
    for (const auto& [index, text] : responses) {
      if (index < arguments.size() && arguments[index] == "@" + path) {
        content = text;
        return true;
      }
    }
    return false;
  };
}

class RecordedCommand : public testing::TestWithParam<std::size_t> {};

TEST(RecordedCommands, HoldRowsOfEachKind) {
  ASSERT_FALSE(rows().empty());
  EXPECT_TRUE(std::any_of(rows().begin(), rows().end(), [](const Row& row) { return row.kind == "link"; }));
  EXPECT_TRUE(std::any_of(rows().begin(), rows().end(),
                          [](const Row& row) { return !row.version.empty(); }));
}

TEST_P(RecordedCommand, ComesOutAsTheStepRanIt) {
  const Row& row = rows()[GetParam()];
  SCOPED_TRACE(row.name);
  if (row.kind == "compile") {
    ASSERT_EQ(row.place.size(), 4U);
    const std::string& source = row.place[2];
    const std::string& object = row.place[3];
    // In the build: a compile only preprocesses; anything else on the
    // source (a scan for modules) runs as it is.
    Arguments built = row.arguments;
    if (compilesInto(row.arguments, object)) {
      EXPECT_TRUE(preprocessingOnly(built, object, "/dev/null"));
    }
    EXPECT_EQ(built, row.ran);
    if (row.hasDepfile) {
      EXPECT_EQ(depfileWithout(row.depfile,
                               [&](const std::string& file) {
                                 return absolutePath(row.directory, file) == "/SOURCE/version.h";
                               }),
                row.kept);
    }
    if (row.version.empty()) return;
    // In the link: into the version object, from a copy of the source
    // beside a copy of the header where the step ran it so.
    CompileRecord record{row.place[0], source, object, row.directory, row.arguments,
                         {row.responses.begin(), row.responses.end()}};
    const std::string versionObject = versionObjectOf(object);
    Arguments command = versionCompile(record, versionObject, source);
    const auto iquote = std::find(row.version.begin(), row.version.end(), "-iquote");
    if (iquote != row.version.end()) {
      // The copy stands in the version object's folder of copies, as deep
      // as the source includes the header from above (d/ a level): where,
      // package_away_from_header shows; here, that it is compiled so.
      ASSERT_LT(iquote + 2, row.version.end());
      const std::string& copy = *(iquote + 2);
      const std::string away = absolutePath(row.directory, versionObject) + ".away/";
      ASSERT_EQ(copy.compare(0, away.size(), away), 0) << copy;
      std::string rest = copy.substr(away.size());
      while (rest.compare(0, 2, "d/") == 0) rest.erase(0, 2);
      EXPECT_EQ(rest, fileNameOf(source));
      EXPECT_TRUE(compileFromCopy(command, source, copy));
    }
    const CommandWithFiles run = withRecordedResponseFiles(command, record, versionObject);
    EXPECT_EQ(run.arguments, row.version);
    for (const auto& [copy, text] : run.responseFiles) {
      const auto at = std::find(row.version.begin(), row.version.end(), "@" + copy);
      ASSERT_NE(at, row.version.end()) << copy;
      EXPECT_EQ(row.versionResponses.at(static_cast<std::size_t>(at - row.version.begin())), text);
    }
    return;
  }
  // A link takes the version objects of its group's compiles, where it
  // names them.
  std::vector<std::string> objects;
  for (const std::string& word : linkWords(row.arguments, readerOf(row.arguments, row.responses))) {
    for (const Row& compile : rows()) {
      if (compile.group == row.group && compile.kind == "compile" && !compile.version.empty() &&
          absolutePath(compile.directory, compile.place[3]) == absolutePath(row.directory, word))
        objects.push_back(word);
    }
  }
  const CommandWithFiles link =
      linkWithVersionObjects(row.arguments, objects, readerOf(row.arguments, row.responses));
  EXPECT_EQ(link.arguments, row.ran);
  for (const auto& [copy, text] : link.responseFiles) {
    const auto at = std::find(row.ran.begin(), row.ran.end(), "@" + copy);
    ASSERT_NE(at, row.ran.end()) << copy;
    EXPECT_EQ(row.ranResponses.at(static_cast<std::size_t>(at - row.ran.begin())), text);
  }
}

std::string rowName(const testing::TestParamInfo<std::size_t>& info) {
  std::string name = rows()[info.param].name + " " + std::to_string(info.param);
  for (char& c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

// The forms a dependency file may take that the recorded builds need not
// show: the bumped header's name escaped, on a line of its own, as an empty
// rule of -MP, with CR LF line ends, or the only prerequisite.
TEST(DepfileWithout, LeavesOutTheBumpedHeaderInEachWrittenForm) {
  struct Case {
    const char* name;
    const char* depfile;
    const char* kept;
  };
  const Case cases[] = {
      {"one line", "a.o: a.c my\\ dir/v.h b.h\n", "a.o: \\\n  a.c \\\n  b.h\n"},
      {"continued lines", "a.o: a.c \\\n my\\ dir/v.h \\\n b.h\n", "a.o: \\\n  a.c \\\n  b.h\n"},
      {"CR LF", "a.o: a.c \\\r\n my\\ dir/v.h\r\n", "a.o: \\\n  a.c\n"},
      {"-MP's empty rules", "a.o: a.c my\\ dir/v.h b.h\nmy\\ dir/v.h:\nb.h:\n",
       "a.o: \\\n  a.c \\\n  b.h\nb.h:\n"},
      {"the only prerequisite", "a.o: my\\ dir/v.h\n", "a.o:\n"},
      {"a $ and a # in names", "a.o: $$x.c \\#y.h my\\ dir/v.h\n", "a.o: \\\n  $$x.c \\\n  \\#y.h\n"},
      {"no bumped header", "a.o: a.c b.h\n", "a.o: \\\n  a.c \\\n  b.h\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(depfileWithout(c.depfile, [](const std::string& file) { return file == "my dir/v.h"; }),
              c.kept);
  }
}

// A folder's data holds the build's lines and then each target's from its
// target= line: a target reads the build's and its own, wherever it stands,
// and no other's, even one whose name starts with its own.
TEST(FolderData, GivesEachTargetTheBuildsLinesAndItsOwn) {
  const std::string data =
      "wired=1\ntop=/b\ntarget=app\nheader.0=/s/target=app\nsource.0=/s/a.c\n"
      "target=app2\nsource.0=/s/b.c\ntarget=last\nsource.0=/s/c.c\n";
  struct Case {
    const char* target;
    bool found;
    const char* part;
  };
  const Case cases[] = {
      {"app", true, "wired=1\ntop=/b\ntarget=app\nheader.0=/s/target=app\nsource.0=/s/a.c\n"},
      {"app2", true, "wired=1\ntop=/b\ntarget=app2\nsource.0=/s/b.c\n"},
      {"last", true, "wired=1\ntop=/b\ntarget=last\nsource.0=/s/c.c\n"},
      {"ap", false, ""},
      {"other", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string part;
    EXPECT_EQ(targetPartOf(data, c.target, part), c.found);
    if (c.found) {
      EXPECT_EQ(part, c.part);
    }
  }
  std::string part;
  EXPECT_TRUE(targetPartOf("target=alone\nsource.0=/s/a.c", "alone", part));
  EXPECT_EQ(part, "target=alone\nsource.0=/s/a.c");
}

// A target's compiles take its headers, the version sources compiled as
// they are, and the stand-ins that the link compiles resource scripts for.
TEST(FolderData, TellsTheCompilesWhatShowsTheVersion) {
  const CompileData data = readCompileData(
      "header.0=/s/v.h\nheader.0.folder=/b/q\nheader.1=/s/w.h\nsource.0=/s/a.c\n"
      "source.0.compiled=/s/a.c\nsource.1=/s/r.rc\nsource.1.compiled=/b/quorbel/t/1/r.rc\n");
  EXPECT_EQ(data.headers, (std::vector<std::string>{"/s/v.h", "/s/w.h"}));
  EXPECT_EQ(data.shown, (std::vector<std::string>{"/s/a.c"}));
  EXPECT_EQ(data.standins, (std::vector<std::string>{"/b/quorbel/t/1/r.rc"}));
}

INSTANTIATE_TEST_SUITE_P(Recorded, RecordedCommand,
                         testing::Range(std::size_t{0}, rows().size()), rowName);

}  // namespace
