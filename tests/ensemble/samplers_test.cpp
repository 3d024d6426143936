// The samplers: every stratum once per parameter in a Latin hypercube, one
// parameter changing per step of a Morris trajectory, and the same numbers
// for the same seed on any machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "ensemble/samplers.hpp"
#include "ensemble/statistics.hpp"

namespace lysim::testing {
namespace {

TEST(Samplers, LatinHypercubeTakesEveryStratumOncePerParameter) {
  for (const auto& [members, parameters] : {std::pair{1, 1}, {7, 3}, {100, 2}, {256, 5}}) {
    SCOPED_TRACE(std::to_string(members) + " members");
    const ensemble::UnitDesign d = ensemble::latin_hypercube(members, parameters, 42);
    ASSERT_EQ(d.u.size(), static_cast<std::size_t>(members * parameters));
    for (int k = 0; k < parameters; ++k) {
      std::vector<int> strata;
      for (int m = 0; m < members; ++m) {
        const double u = d.at(m, k);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        strata.push_back(static_cast<int>(std::floor(u * members)));
      }
      std::sort(strata.begin(), strata.end());
      for (int s = 0; s < members; ++s) EXPECT_EQ(strata[static_cast<std::size_t>(s)], s);
    }
    // The parameters' strata are shuffled apart: not the same order twice.
    if (members > 10 && parameters > 1) {
      bool apart = false;
      for (int m = 0; m < members; ++m)
        apart = apart || std::floor(d.at(m, 0) * members) != std::floor(d.at(m, 1) * members);
      EXPECT_TRUE(apart);
    }
  }
}

TEST(Samplers, MorrisTrajectoriesChangeOneParameterPerStep) {
  const int k = 4, r = 30, levels = 4;
  const ensemble::MorrisDesign d = ensemble::morris(r, k, levels, 9);
  EXPECT_EQ(d.points.members, r * (k + 1));
  EXPECT_DOUBLE_EQ(d.delta, 2.0 / 3.0);
  std::set<int> starts;
  for (int t = 0; t < r; ++t) {
    std::vector<int> changed;
    for (int j = 0; j <= k; ++j)
      for (int p = 0; p < k; ++p) {
        // Every point on the grid of levels 0, 1/3, 2/3, 1.
        const double x = d.points.at(d.member(t, j), p) * (levels - 1);
        EXPECT_NEAR(x, std::round(x), 1e-9);
      }
    for (int j = 1; j <= k; ++j) {
      int moved = 0;
      for (int p = 0; p < k; ++p) {
        const double step = d.points.at(d.member(t, j), p) - d.points.at(d.member(t, j - 1), p);
        if (std::fabs(step) < 1e-12) continue;
        ++moved;
        changed.push_back(p);
        EXPECT_EQ(p, d.changed[static_cast<std::size_t>(t * k + j - 1)]);
        EXPECT_NEAR(step, d.change[static_cast<std::size_t>(t * k + j - 1)], 1e-12);
        EXPECT_NEAR(std::fabs(step), d.delta, 1e-12);
      }
      EXPECT_EQ(moved, 1) << "trajectory " << t << " step " << j;
    }
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<int>{0, 1, 2, 3})) << "every parameter once";
    starts.insert(static_cast<int>(std::lround(d.points.at(d.member(t, 0), 0) * 3)));
  }
  EXPECT_GT(starts.size(), 1u) << "random starts";
}

TEST(Samplers, TheSameSeedGivesTheSameNumbersOnAnyMachine) {
  // The generator's sequence is the standard's: its 10000th number from
  // the default seed is fixed by the C++ standard.
  std::mt19937_64 standard;
  standard.discard(9999);
  EXPECT_EQ(standard(), 9981545732273789042ULL);
  // The draws formed from it, as written down when the samplers were made:
  // any change of the transforms or of their order changes them.
  const ensemble::UnitDesign a = ensemble::latin_hypercube(4, 2, 2024);
  const ensemble::UnitDesign b = ensemble::latin_hypercube(4, 2, 2024);
  EXPECT_EQ(a.u, b.u);
  const std::vector<double> expected{0.083574295239622148, 0.89177372420091028, 0.75154857514542051,
                                     0.15066520030178165,  0.28505163312288079, 0.73349484614125604,
                                     0.73411268509633021,  0.43629794976537573};
  ASSERT_EQ(a.u.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(a.u[i], expected[i]) << i;
  EXPECT_NE(ensemble::latin_hypercube(4, 2, 2025).u, a.u);
  const ensemble::MorrisDesign m = ensemble::morris(2, 2, 4, 2024);
  EXPECT_EQ(m.points.u, ensemble::morris(2, 2, 4, 2024).points.u);
}

TEST(Statistics, PercentilesAndElementaryEffectsByHand) {
  const std::vector<double> x{1, 2, 4, 8, 16};
  // h = (n - 1) p: 0.2 -> 1 + 0.2; 2 -> 4; 3.8 -> 8 + 0.8 x 8.
  EXPECT_DOUBLE_EQ(ensemble::percentile(x, 0.05), 1.2);
  EXPECT_DOUBLE_EQ(ensemble::percentile(x, 0.5), 4);
  EXPECT_DOUBLE_EQ(ensemble::percentile(x, 0.95), 14.4);
  EXPECT_DOUBLE_EQ(ensemble::percentile(std::vector<double>{3}, 0.95), 3);
  // Two trajectories of two parameters: y = 10 x0 - 4 x1 gives effects of
  // 10 and -4 (per unit of the parameter) on every step, whatever the sign.
  const ensemble::MorrisDesign d = ensemble::morris(2, 2, 4, 5);
  std::vector<double> y;
  for (int m = 0; m < d.points.members; ++m)
    y.push_back(10 * d.points.at(m, 0) - 4 * d.points.at(m, 1));
  const std::vector<ensemble::Effect> e = ensemble::morris_effects(d, y);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[0].mu_star, 10, 1e-9);
  EXPECT_NEAR(e[0].mu, 10, 1e-9);
  EXPECT_NEAR(e[0].sigma, 0, 1e-9);
  EXPECT_NEAR(e[1].mu_star, 4, 1e-9);
  EXPECT_NEAR(e[1].mu, -4, 1e-9);
}

}  // namespace
}  // namespace lysim::testing
