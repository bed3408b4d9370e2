// Times whole runs of Quorbel beside the floor (a C program that makes only
// the system calls the job needs) and beside what a user would write
// instead (a CMake script, an awk one-liner and cp). The contenders run
// interleaved, A B C A B C ..., each in a directory of its own, with the
// header restored before every run and outside the timing. Reports the
// median wall time, its ratio to the floor's, the peak resident memory and
// the run's status. Hostile headers are Quorbel's alone: each has a bound on
// its peak memory, and the benchmark fails when a run goes over it.
//
//   quorbel_bench --quorbel PATH --floor PATH --measure-run PATH
//                 --cmake-script PATH [--rounds N] [--only TEXT]
//
// --only runs just the scenarios whose names hold TEXT.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Contender {
  std::string name;
  std::vector<std::string> command;  // run in the contender's directory
};

struct Sample {
  double milliseconds;
  long peakKiB;
  int status;
};

struct Measured {
  std::vector<double> milliseconds;
  long peakKiB = 0;
  int status = 0;
  bool wrongResult = false;
};

const std::string kTypical =
    "#define FILEVER        1,4,0,41\n#define PRODUCTVER     1,4,0,41\n"
    "#define STRFILEVER     \"1,4,0,41\\0\"\n#define STRPRODUCTVER  \"1,4,0,41\\0\"\n\n";
const std::string kBumpedStart =
    "#define FILEVER        1,4,0,42\n#define PRODUCTVER     1,4,0,42\n"
    "#define STRFILEVER     \"1,4,0,42\\0\"\n#define STRPRODUCTVER  \"1,4,0,42\\0\"\n\n";

// How a scenario lays out the header before each run, and what the run must
// give.
struct Scenario {
  std::string name;
  std::function<void(const fs::path& header)> writeHeader;
  std::vector<std::string> contenders;     // names; empty for all
  int roundsDivisor = 1;                   // fewer rounds for the expensive ones
  int status = 0;                          // as a shell sees it
  bool bumps = true;                       // whether the header ends bumped
  std::string header = "version.h";        // the argument
  long peakBoundKiB = 0;                   // 0 for no bound
  std::string bumpedStart = kBumpedStart;  // how a bumped header begins
};

// Quorbel reads a first line only as far as the build number, so memory
// stays small whatever follows it.
constexpr long kHostilePeakBoundKiB = 1536;

// Where the fields are long, memory follows them once, and the old bytes a
// failed copy would put back: the first line's length, plus the smaller of
// the old and the new header's, plus 2 MiB.
constexpr long kLongFieldMiB = 64;
constexpr long kLongFieldPeakBoundKiB = (kLongFieldMiB + kLongFieldMiB + 2) << 10;

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A short first line, then 1 GiB that no reader of the first line needs.
// The file is sparse, so restoring it costs nothing.
void writeHeaderWithGiB(const fs::path& header) {
  writeFile(header, kTypical);
  fs::resize_file(header, (std::uintmax_t{1} << 30) + kTypical.size());
}

std::function<void(const fs::path&)> headerWithFirstLineOf(std::size_t mebibytes) {
  return [mebibytes](const fs::path& header) {
    writeFile(header, "#define FILEVER        1,4,0,41," + std::string(mebibytes << 20, 'x') +
                          "\n" + kTypical);
  };
}

// A header whose first line is `before`, then `mebibytes` MiB of `filler`,
// then `after`.
std::function<void(const fs::path&)> hostileHeader(std::string before, std::size_t mebibytes,
                                                   char filler, std::string after) {
  return [=](const fs::path& header) {
    writeFile(header, before + std::string(mebibytes << 20, filler) + after + "\n" + kTypical);
  };
}

// Runs the command through measure_run, which reports its time and memory.
Sample runOnce(const fs::path& measureRun, const std::vector<std::string>& command,
               const fs::path& directory, int expectedStatus) {
  std::vector<std::string> arguments = {measureRun.string(), directory.string()};
  arguments.insert(arguments.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, report[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  std::string line;
  char buffer[128];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  int status = 0;
  if (spawned == 0) waitpid(child, &status, 0);
  long long nanoseconds = 0;
  long peakKiB = 0;
  int exitStatus = -1;
  if (spawned != 0 ||
      std::sscanf(line.c_str(), "%lld %ld %d", &nanoseconds, &peakKiB, &exitStatus) != 3 ||
      exitStatus != expectedStatus) {
    throw std::runtime_error(command.front() + " ended with " + std::to_string(exitStatus) +
                             " in " + directory.string());
  }
  return {static_cast<double>(nanoseconds) / 1e6, peakKiB, exitStatus};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::map<std::string, Measured> measure(const Scenario& scenario,
                                        const std::vector<Contender>& contenders, int rounds,
                                        const fs::path& scratch, const fs::path& measureRun) {
  std::vector<const Contender*> taking;
  for (const Contender& contender : contenders) {
    if (scenario.contenders.empty() ||
        std::find(scenario.contenders.begin(), scenario.contenders.end(), contender.name) !=
            scenario.contenders.end()) {
      taking.push_back(&contender);
    }
  }
  std::map<std::string, Measured> results;
  constexpr int kWarmUpRounds = 2;
  for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
    // Each round starts with the next contender, so that none always runs
    // right after the same other one.
    std::rotate(taking.begin(), taking.begin() + 1, taking.end());
    for (const Contender* contender : taking) {
      const fs::path directory = scratch / contender->name;
      fs::create_directories(directory);
      // A header that the run leaves as it was is written once.
      if (scenario.bumps || round == 0) scenario.writeHeader(directory / "version.h");
      std::vector<std::string> command = contender->command;
      std::replace(command.begin(), command.end(), std::string("version.h"), scenario.header);
      const Sample sample = runOnce(measureRun, command, directory, scenario.status);
      if (round < kWarmUpRounds) continue;
      Measured& measured = results[contender->name];
      measured.milliseconds.push_back(sample.milliseconds);
      measured.peakKiB = std::max(measured.peakKiB, sample.peakKiB);
      measured.status = sample.status;
      // Every contender must really have done the job.
      if (scenario.bumps) {
        std::ifstream header(directory / "version.h", std::ios::binary);
        std::string start(scenario.bumpedStart.size(), '\0');
        header.read(start.data(), static_cast<std::streamsize>(start.size()));
        measured.wrongResult |= start != scenario.bumpedStart;
      }
    }
  }
  return results;
}

// Prints the scenario's rows; false when a run went over its memory bound.
bool report(const Scenario& scenario, const std::vector<Contender>& contenders,
            const std::map<std::string, Measured>& results) {
  const auto floor = results.find("floor");
  const double floorMedian = floor == results.end() ? 0 : median(floor->second.milliseconds);
  std::printf("\n%s\n", scenario.name.c_str());
  std::printf("  %-16s %10s %10s %12s %6s %6s\n", "contender", "median ms", "x floor", "peak MiB",
              "status", "runs");
  bool withinBounds = true;
  for (const Contender& contender : contenders) {
    const auto found = results.find(contender.name);
    if (found == results.end()) continue;
    const Measured& measured = found->second;
    const double value = median(measured.milliseconds);
    const bool overBound = scenario.peakBoundKiB > 0 && measured.peakKiB > scenario.peakBoundKiB;
    withinBounds &= !overBound;
    const std::string ratio =
        floorMedian > 0 ? std::to_string(value / floorMedian).substr(0, 4) : "";
    std::printf("  %-16s %10.3f %10s %12.2f %6d %6zu%s%s\n", contender.name.c_str(), value,
                ratio.c_str(), static_cast<double>(measured.peakKiB) / 1024.0, measured.status,
                measured.milliseconds.size(), measured.wrongResult ? "  WRONG RESULT" : "",
                overBound ? "  OVER THE MEMORY BOUND" : "");
  }
  return withinBounds;
}

std::map<std::string, std::string> parseOptions(int argc, char** argv) {
  std::map<std::string, std::string> options{{"--rounds", "200"}, {"--only", ""}};
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* required : {"--quorbel", "--floor", "--measure-run", "--cmake-script"}) {
    if (options.count(required) == 0) {
      throw std::runtime_error(std::string("missing ") + required +
                               "; usage: quorbel_bench --quorbel PATH --floor PATH "
                               "--measure-run PATH --cmake-script PATH [--rounds N] [--only TEXT]");
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const auto options = parseOptions(argc, argv);
    const int rounds = std::max(1, std::stoi(options.at("--rounds")));
    const fs::path measureRun = fs::absolute(options.at("--measure-run"));
    const std::vector<Contender> contenders = {
        {"quorbel", {fs::absolute(options.at("--quorbel")).string(), "version.h"}},
        {"floor", {fs::absolute(options.at("--floor")).string(), "version.h"}},
        {"cmake-script",
         {"cmake", "-DHEADER=version.h", "-P",
          fs::absolute(options.at("--cmake-script")).string()}},
        {"awk-and-cp",
         {"/bin/sh", "-c",
          "awk -F'[ ,]+' 'NR == 1 { v = $3 \",\" $4 \",\" $5 \",\" $6 + 1; "
          "printf \"#define FILEVER        %s\\n#define PRODUCTVER     %s\\n"
          "#define STRFILEVER     \\\"%s\\\\0\\\"\\n#define STRPRODUCTVER  "
          "\\\"%s\\\\0\\\"\\n\\n\", "
          "v, v, v, v; exit }' version.h > tmpfile.txt && cp tmpfile.txt version.h"}},
    };
    const std::vector<Scenario> scenarios = {
        {"typical header (the five lines Quorbel writes)",
         [](const fs::path& header) { writeFile(header, kTypical); },
         {},
         1},
        {"short first line, then 1 GiB", writeHeaderWithGiB, {"quorbel", "floor"}, 1},
        {"first line of 1 MiB", headerWithFirstLineOf(1), {"quorbel", "floor"}, 4},
        {"first line of 16 MiB", headerWithFirstLineOf(16), {"quorbel", "floor"}, 10},
        {"first line of 64 MiB", headerWithFirstLineOf(64), {"quorbel", "floor"}, 20},
        // Hostile headers. Reading stops early on the first four; the last
        // two must be read to their end. Where a header must be cut from
        // many MiB, the cut is the kernel's work, as the floor shows.
        {"hostile: /dev/zero",
         [](const fs::path&) {},
         {"quorbel"},
         1,
         252,
         false,
         "/dev/zero",
         kHostilePeakBoundKiB},
        {"hostile: 256 MiB after the build number",
         hostileHeader("#define FILEVER        1,4,0,41,", 256, 'x', ""),
         {"quorbel", "floor"},
         20,
         0,
         true,
         "version.h",
         kHostilePeakBoundKiB},
        {"hostile: 64 MiB of separators after the build number",
         hostileHeader("#define FILEVER        1,4,0,41", 64, ',', "9"),
         {"quorbel", "floor"},
         10,
         0,
         true,
         "version.h",
         kHostilePeakBoundKiB},
        {"hostile: 64 MiB of digits in the build number",
         hostileHeader("#define FILEVER        1,4,0,", 64, '7', ""),
         {"quorbel"},
         10,
         252,
         false,
         "version.h",
         kHostilePeakBoundKiB},
        {"hostile: a first token of 64 MiB",
         hostileHeader("#define", 64, 'x', " FILEVER 1,4,0,41"),
         {"quorbel"},
         10,
         0,
         true,
         "version.h",
         kHostilePeakBoundKiB},
        {"hostile: 64 MiB of leading zeros before the build number",
         hostileHeader("#define FILEVER        1,4,0,", 64, '0', "41"),
         {"quorbel"},
         10,
         0,
         true,
         "version.h",
         kHostilePeakBoundKiB},
        // The fields are written back, four times over: memory follows them
        // once, and the new header (256 MiB) goes through tmpfile.txt.
        {"a third field of 64 MiB",
         hostileHeader("#define FILEVER        1,4,", kLongFieldMiB, 'x', ",41"),
         {"quorbel"},
         20,
         0,
         true,
         "version.h",
         kLongFieldPeakBoundKiB,
         "#define FILEVER        1,4,xxxx"},
    };

    const fs::path scratch =
        fs::temp_directory_path() / ("quorbel-bench-" + std::to_string(getpid()));
    std::printf("%d rounds (fewer for the large first lines), contenders interleaved\n", rounds);
    bool withinBounds = true;
    for (const Scenario& scenario : scenarios) {
      if (scenario.name.find(options.at("--only")) == std::string::npos) continue;
      const int scenarioRounds = std::max(3, rounds / scenario.roundsDivisor);
      withinBounds &= report(scenario, contenders,
                             measure(scenario, contenders, scenarioRounds, scratch, measureRun));
      std::fflush(stdout);
    }
    fs::remove_all(scratch);
    return withinBounds ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorbel_bench: %s\n", error.what());
    return 1;
  }
}
