// Paths of the files a run names, and numbers in messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/message_number.hpp"
#include "base/paths.hpp"

namespace lysim::testing {
namespace {

// An empty folder or "." adds no prefix, a trailing slash is not doubled, and an absolute name
// drops the folder.
TEST(JoinPath, RelativeNamesInTheFolderAbsoluteOnesAsTheyAre) {
  struct Case {
    const char *dir, *name, *path;
  } cases[] = {{"", "P.DAT", "P.DAT"},
               {".", "P.DAT", "P.DAT"},
               {"run", "P.DAT", "run/P.DAT"},
               {"run/", "P.DAT", "run/P.DAT"},
               {"run", "/data/P.DAT", "/data/P.DAT"},
               {"/a/b", "c/P.DAT", "/a/b/c/P.DAT"}};
  // Two pairs of cases expect the same path, so the inputs are printed to tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.path) << c.dir << " " << c.name;
}

TEST(MessageNumber, ShortestTextAndNaNWrittenOut) {
  EXPECT_EQ(message_number(2000), "2000");
  // 0.35 has no exact binary form: 17 digits would give 0.34999999999999998.
  EXPECT_EQ(message_number(0.35), "0.35");
  EXPECT_EQ(message_number(-90), "-90");
  EXPECT_EQ(message_number(1e-7), "1e-07");
  EXPECT_EQ(message_number(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(message_number(std::nan("")), "NaN");
  // The sign of a NaN must not reach the text.
  EXPECT_EQ(message_number(-std::nan("")), "NaN");
}

}  // namespace
}  // namespace lysim::testing
