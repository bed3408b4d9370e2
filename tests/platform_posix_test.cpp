// Unit tests of the POSIX platform module's handling of the command line.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"

namespace {

// Older kernels and other systems may start a program with an empty argument
// list, not even its name: argc is 0 and argv[0] the null pointer. Linux
// turns that into one empty name, so it is shown here, on the call itself.
TEST(TakeFirstArgument, AnEmptyListHasNone) {
  char* argv[] = {nullptr};
  std::string storage;
  const char* argument = "not taken";
  takeFirstArgument(0, argv, storage, argument);
  EXPECT_EQ(argument, nullptr);
}

// The argument is argv's own, not a copy, and the ones after it do not count.
TEST(TakeFirstArgument, IsTheOneAfterTheProgramsName) {
  std::string program = "Quorbel";
  std::string header = "version.h";
  std::string more = "-h";
  char* argv[] = {program.data(), header.data(), more.data(), nullptr};
  std::string storage;
  const char* argument = "not taken";
  takeFirstArgument(1, argv, storage, argument);
  EXPECT_EQ(argument, nullptr);
  takeFirstArgument(3, argv, storage, argument);
  EXPECT_EQ(argument, header.data());
}

}  // namespace
