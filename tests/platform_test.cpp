// Unit tests of the platform module's portable part: which file is which,
// and the order in which runs lock them.
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// ReFS gives 128-bit file IDs whose lower halves may be equal: identities
// that differ only in the upper 64 bits are different files, in a fixed order.
TEST(FileId, FilesThatDifferOnlyInTheUpperHalfOfTheirIdAreDifferent) {
  const FileId a{7, 1, 42};
  const FileId b{7, 2, 42};
  EXPECT_FALSE(sameFile(a, b));
  EXPECT_TRUE(sameFile(a, FileId{7, 1, 42}));
  EXPECT_TRUE(locksBefore(a, b));
  EXPECT_FALSE(locksBefore(b, a));
}

// The order is the volume's, then the ID's from its upper half down: each
// pair below is in that order, and never the other way round.
TEST(FileId, LockOrderIsTotalAndStrict) {
  const std::vector<FileId> ordered = {
      {0, 0, 0}, {0, 0, kTop}, {0, 1, 0}, {0, kTop, 0}, {1, 0, 0}, {kTop, 0, 0},
  };
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    EXPECT_FALSE(locksBefore(ordered[i], ordered[i])) << i;
    for (std::size_t j = i + 1; j < ordered.size(); ++j) {
      EXPECT_TRUE(locksBefore(ordered[i], ordered[j])) << i << " before " << j;
      EXPECT_FALSE(locksBefore(ordered[j], ordered[i])) << j << " after " << i;
      EXPECT_FALSE(sameFile(ordered[i], ordered[j])) << i << " and " << j;
    }
  }
}

}  // namespace
