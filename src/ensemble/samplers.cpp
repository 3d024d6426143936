// Latin hypercube and Morris designs from one portable generator.
#include "ensemble/samplers.hpp"

#include <numeric>
#include <utility>

namespace lysim::ensemble {
namespace {

// A random order of 0 .. n - 1: Fisher-Yates from the last place down.
std::vector<int> permutation(int n, Random& r) {
  std::vector<int> p(static_cast<std::size_t>(n));
  std::iota(p.begin(), p.end(), 0);
  for (int i = n - 1; i > 0; --i)
    std::swap(p[static_cast<std::size_t>(i)],
              p[static_cast<std::size_t>(r.below(static_cast<std::uint64_t>(i) + 1))]);
  return p;
}

}  // namespace

std::uint64_t Random::below(std::uint64_t n) {
  // The largest multiple of n that the 64 bits hold: draws at or above it
  // would favour the small values.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    const std::uint64_t x = engine_();
    if (x < limit) return x % n;
  }
}

UnitDesign latin_hypercube(int members, int parameters, std::uint64_t seed) {
  Random r(seed);
  UnitDesign d{members, parameters, {}};
  d.u.resize(static_cast<std::size_t>(members) * static_cast<std::size_t>(parameters));
  for (int k = 0; k < parameters; ++k) {
    const std::vector<int> stratum = permutation(members, r);
    for (int m = 0; m < members; ++m)
      d.u[static_cast<std::size_t>(m) * static_cast<std::size_t>(parameters) +
          static_cast<std::size_t>(k)] =
          (stratum[static_cast<std::size_t>(m)] + r.uniform()) / members;
  }
  return d;
}

MorrisDesign morris(int trajectories, int parameters, int levels, std::uint64_t seed) {
  Random r(seed);
  MorrisDesign d;
  d.trajectories = trajectories;
  d.levels = levels;
  d.delta = levels / (2.0 * (levels - 1));
  d.points.members = trajectories * (parameters + 1);
  d.points.parameters = parameters;
  d.points.u.reserve(static_cast<std::size_t>(d.points.members) *
                     static_cast<std::size_t>(parameters));
  for (int t = 0; t < trajectories; ++t) {
    std::vector<double> x(static_cast<std::size_t>(parameters));
    for (double& v : x)
      v = static_cast<double>(r.below(static_cast<std::uint64_t>(levels))) / (levels - 1);
    d.points.u.insert(d.points.u.end(), x.begin(), x.end());
    for (int k : permutation(parameters, r)) {
      double& v = x[static_cast<std::size_t>(k)];
      // Up from the lower half of the levels, down from the upper half.
      const double step = v + d.delta <= 1 + 1e-12 ? d.delta : -d.delta;
      v = std::min(1.0, std::max(0.0, v + step));
      d.changed.push_back(k);
      d.change.push_back(step);
      d.points.u.insert(d.points.u.end(), x.begin(), x.end());
    }
  }
  return d;
}

}  // namespace lysim::ensemble
