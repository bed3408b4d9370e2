// Unit tests of the POSIX platform module's handling of the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"

namespace {

// Older kernels and other systems may start a program with an empty argument
// list, not even its name: argc is 0 and argv[0] the null pointer. Linux
// turns that into one empty name, so it is shown here, on the call itself.
TEST(CommandLineArguments, AnEmptyListHasNoArguments) {
  char* argv[] = {nullptr};
  EXPECT_EQ(commandLineArguments(0, argv), std::vector<std::string>{});
}

TEST(CommandLineArguments, AreThoseAfterTheProgramsName) {
  std::string program = "Quorbel";
  std::string header = "version.h";
  std::string more = "-h";
  char* argv[] = {program.data(), header.data(), more.data(), nullptr};
  EXPECT_EQ(commandLineArguments(1, argv), std::vector<std::string>{});
  EXPECT_EQ(commandLineArguments(3, argv), (std::vector<std::string>{"version.h", "-h"}));
}

}  // namespace
