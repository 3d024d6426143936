// The memory and the bytes of an ensemble, estimated before its first
// member: both grow with the members, and an ensemble that would not fit
// is stopped with the figures.
#include "ensemble/footprint.hpp"

#include <gtest/gtest.h>

#include "ensemble/members.hpp"

namespace lysim::ensemble {
namespace {

EnsembleShape region(std::int64_t members) {
  EnsembleShape s;
  s.cells = 6144;
  s.members = members;
  s.parameters = 3;
  s.zones = 9;
  s.threads = 2;
  s.window = cells_under_way(2, 1);
  s.places = std::int64_t{96} * 64;
  s.limit = true;
  return s;
}

TEST(Footprint, MemoryAndFilesGrowWithTheMembers) {
  const EnsembleSize a = estimate_ensemble_size(region(20)),
                     b = estimate_ensemble_size(region(200));
  const EnsembleSize c = estimate_ensemble_size(region(2000));
  EXPECT_GT(b.memory, a.memory);
  EXPECT_GT(b.files, a.files);
  // In a straight line: each member the same bytes more.
  EXPECT_EQ(c.memory - b.memory, 10 * (b.memory - a.memory));
  EXPECT_EQ(c.files - b.files, 10 * (b.files - a.files));
  // A member's results in each cell under way, at least.
  EXPECT_GE((b.memory - a.memory) / 180, 6u * sizeof(MemberCell));
  // The members of the cells of --report, a row each.
  EnsembleShape r = region(200);
  r.report_cells = 100;
  EXPECT_GE(estimate_ensemble_size(r).files - b.files, 100u * 200 * 60);
}

TEST(Footprint, AnEnsembleThatDoesNotFitIsStoppedWithTheFigures) {
  const EnsembleShape s = region(1'000'000);
  const EnsembleSize size = estimate_ensemble_size(s);
  EXPECT_EQ(memory_problem(s, size, size.memory), "");
  EXPECT_EQ(memory_problem(s, size, 0), "") << "not knowable: not checked";
  const std::string m = memory_problem(s, size, size.memory / 2);
  for (const char* part :
       {"the ensemble would hold about ", "1000000 members' results", "6 cells under way",
        "more than the machine's", "fewer members or --threads"})
    EXPECT_NE(m.find(part), std::string::npos) << m;
  EXPECT_EQ(space_problem(s, size, "/out", size.files), "");
  const std::string f = space_problem(s, size, "/out", 999);
  for (const char* part :
       {"the ensemble would write about ", "each of the 1000000 members in members.csv",
        "the file system of '/out' has 999 bytes free", "--no-space-check"})
    EXPECT_NE(f.find(part), std::string::npos) << f;
}

}  // namespace
}  // namespace lysim::ensemble
