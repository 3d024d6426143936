#pragma once
// The samplers of an ensemble: where each member lies in the unit cube of
// the parameters (0 to 1 each, the share of the parameter's distribution
// below the member's value). Both are seeded and give the same numbers for
// the same seed on any machine: the generator is std::mt19937_64, whose
// sequence the C++ standard fixes, and every draw from it is formed here
// (the distributions of the standard library differ between libraries).
#include <cstdint>
#include <random>
#include <vector>

namespace lysim::ensemble {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Uniform in [0, 1): the top 53 bits of a draw.
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  // Uniform among 0 .. n - 1 (n at least 1), without bias: draws that fall in
  // the incomplete last run of n values are drawn again.
  std::uint64_t below(std::uint64_t n);

 private:
  std::mt19937_64 engine_;
};

// Members x parameters numbers in [0, 1], member by member.
struct UnitDesign {
  int members = 0, parameters = 0;
  std::vector<double> u;
  double at(int member, int parameter) const {
    return u[static_cast<std::size_t>(member) * static_cast<std::size_t>(parameters) +
             static_cast<std::size_t>(parameter)];
  }
};

// A Latin hypercube: the unit interval of every parameter cut into
// `members` strata of equal width, each stratum taken by exactly one member,
// the strata of each parameter shuffled apart from the others'. For each
// parameter in turn: a random permutation of the strata (Fisher-Yates, from
// the last place down), then a uniform place within each member's stratum,
// member by member: u = (stratum + uniform) / members.
UnitDesign latin_hypercube(int members, int parameters, std::uint64_t seed);

// Morris's elementary effects: `trajectories` walks through a grid of
// `levels` values per parameter (0, 1/(levels - 1), ..., 1), each starting
// at a random grid point and changing one parameter per step, every
// parameter once, in a random order, by delta = levels / (2 (levels - 1)):
// up from the lower half of the levels, down from the upper half. A
// trajectory is parameters + 1 members: its start, then one per step.
struct MorrisDesign {
  UnitDesign points;
  int trajectories = 0, levels = 0;
  double delta = 0;
  // Per trajectory and step (1 .. parameters): the parameter that changes
  // and its change (+delta or -delta), at [t * parameters + step - 1].
  std::vector<int> changed;
  std::vector<double> change;
  int member(int trajectory, int step) const { return trajectory * (points.parameters + 1) + step; }
};
// For each trajectory in turn: the start's level of each parameter
// (below(levels)), then the order of the steps (Fisher-Yates, as above).
MorrisDesign morris(int trajectories, int parameters, int levels, std::uint64_t seed);

}  // namespace lysim::ensemble
