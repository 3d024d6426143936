// Percentiles, exceedance, region and zone means, and elementary effects.
#include "ensemble/statistics.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/errors.hpp"
#include "stats/run_maps.hpp"

namespace lysim::ensemble {

// Reduces an ensemble's results to the numbers that are reported. A limit text becomes a `Limit`,
// which `EnsembleStatistics` holds while `add` takes the cells one at a time. Each call finishes
// that cell's summary and adds its values to running sums per member, so `mean` covers only the
// cells added so far. `percentile` relies on `add` having sorted the values first.
// `morris_effects` stands apart: it needs only a Morris design and one output per member, in the
// design's member order.
double percentile(std::span<const double> x, double p) {
  if (x.empty()) return 0;
  const double h = static_cast<double>(x.size() - 1) * p;
  const std::size_t i = static_cast<std::size_t>(std::floor(h));
  // At p = 1, or with a single value, `i` is the last rank and has no neighbour to interpolate
  // with. Otherwise, five values at p = 0.95 give h = 3.8, so x[3] + 0.8 (x[4] - x[3]).
  if (i + 1 >= x.size()) return x.back();
  return x[i] + (h - static_cast<double>(i)) * (x[i + 1] - x[i]);
}

Limit parse_limit(const std::string& text) {
  const std::string usage =
      "--limit " + text +
      ": expected QUANTITY:YEARS:MM, e.g. leakage:5:20 (the largest 5-year mean of the leakage "
      "above 20 mm per year)";
  // A missing first colon carries over into `b`, so the one check below catches either colon
  // missing.
  const std::size_t a = text.find(':'), b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos) throw InputError(usage);
  Limit l;
  l.quantity = text.substr(0, a);
  // Leakage has no index of its own: it reads the recharge values, and `add` restricts it to cells
  // with a liner.
  const int q = l.leakage() ? stats::kRecharge : stats::quantity_index(l.quantity);
  if (q < 0)
    throw InputError(usage +
                     "; the quantity is recharge, leakage (the recharge of the cells with "
                     "a liner), precipitation, runoff, evapotranspiration, "
                     "lateral_drainage or storage_change");
  l.map_quantity = q + 1;
  const std::string years = text.substr(a + 1, b - a - 1), mm = text.substr(b + 1);
  auto r = std::from_chars(years.data(), years.data() + years.size(), l.years);
  // `from_chars` stops at the first character it cannot use, so the end pointer is compared too;
  // otherwise "5x" would pass as 5.
  if (r.ec != std::errc() || r.ptr != years.data() + years.size() || l.years < 1)
    throw InputError(usage + "; YEARS is a whole number of 1 or more, found '" + years + "'");
  auto s = std::from_chars(mm.data(), mm.data() + mm.size(), l.mm);
  // `from_chars` also accepts "inf" and "nan", hence the test for a finite number.
  if (s.ec != std::errc() || s.ptr != mm.data() + mm.size() || !std::isfinite(l.mm) || l.mm < 0)
    throw InputError(usage + "; MM is a number of 0 or more, found '" + mm + "'");
  return l;
}

// The sizes come from the member `zone_names_`, since the parameter has been moved from;
// `zone_names_` must stay declared before `zone_cells_` and `sums_`.
EnsembleStatistics::EnsembleStatistics(int cells, int members, std::vector<int> zone,
                                       std::vector<std::string> zone_names,
                                       std::optional<Limit> limit)
    : members_(members),
      zone_(std::move(zone)),
      zone_names_(std::move(zone_names)),
      zone_cells_(zone_names_.size(), 0),
      limit_(std::move(limit)),
      cells_(static_cast<std::size_t>(cells)),
      sums_(static_cast<std::size_t>(members) * (zone_names_.size() + 1) * kMapQuantities, 0.0),
      exceeding_(static_cast<std::size_t>(members), 0) {}

// Zone -1, the whole region, takes the first slot of each member. With two zones, member 1 in zone
// 0 starts at (1 * 3 + 1) * kMapQuantities.
std::size_t EnsembleStatistics::at(int member, int q, int zone) const {
  return (static_cast<std::size_t>(member) * (zone_names_.size() + 1) +
          static_cast<std::size_t>(zone + 1)) *
             kMapQuantities +
         static_cast<std::size_t>(q - 1);
}

// `members` must not be empty, and a cell must be added once only, or it would weigh double in the
// means.
void EnsembleStatistics::add(int cell, std::span<const MemberCell> members) {
  CellSummary& c = cells_[static_cast<std::size_t>(cell - 1)];
  const int zone = zone_[static_cast<std::size_t>(cell - 1)];
  if (zone >= 0) ++zone_cells_[static_cast<std::size_t>(zone)];
  if (added_++ == 0) {
    first_year_ = members.front().first_year;
    last_year_ = members.front().last_year;
  }
  std::vector<double> recharge;
  recharge.reserve(members.size());
  double sum = 0;
  for (const MemberCell& m : members) {
    recharge.push_back(m.mean[kMapBottomOutflow - 1]);
    sum += m.mean[kMapBottomOutflow - 1];
  }
  // Only this copy is sorted; `members` keeps its order because its index selects the rows of
  // `sums_` and `exceeding_`.
  std::sort(recharge.begin(), recharge.end());
  for (int k = 0; k < 3; ++k)
    c.recharge[k] = static_cast<float>(percentile(recharge, kPercentiles[k]));
  c.recharge_mean = static_cast<float>(sum / static_cast<double>(members.size()));
  c.liner = members.front().liner;
  // A cell that is not judged keeps an empty exceedance, distinct from a share of 0.
  const bool judged = limit_ && (!limit_->leakage() || c.liner);
  int above = 0;
  for (std::size_t m = 0; m < members.size(); ++m) {
    for (int q = 1; q <= kMapQuantities; ++q) {
      const double v = members[m].mean[static_cast<std::size_t>(q - 1)];
      sums_[at(static_cast<int>(m), q, -1)] += v;
      if (zone >= 0) sums_[at(static_cast<int>(m), q, zone)] += v;
    }
    if (judged && members[m].window_max > limit_->mm) {
      ++above;
      ++exceeding_[m];
    }
  }
  if (judged)
    c.exceedance =
        static_cast<float>(static_cast<double>(above) / static_cast<double>(members.size()));
}

double EnsembleStatistics::mean(int member, int q, int zone) const {
  const int n = zone < 0 ? added_ : zone_cells_[static_cast<std::size_t>(zone)];
  return n > 0 ? sums_[at(member, q, zone)] / n : 0;
}

std::vector<Effect> morris_effects(const MorrisDesign& d, const std::vector<double>& y) {
  const int k = d.points.parameters;
  std::vector<std::vector<double>> effects(static_cast<std::size_t>(k));
  for (int t = 0; t < d.trajectories; ++t)
    for (int j = 1; j <= k; ++j) {
      // With three parameters, trajectory 1 and step 2 give entry 4, the change between members 5
      // and 6.
      const std::size_t step = static_cast<std::size_t>(t * k + j - 1);
      const double change = y[static_cast<std::size_t>(d.member(t, j))] -
                            y[static_cast<std::size_t>(d.member(t, j - 1))];
      // The change keeps its sign, so an output that falls on a downward step counts as a positive
      // effect.
      effects[static_cast<std::size_t>(d.changed[step])].push_back(change / d.change[step]);
    }
  std::vector<Effect> out;
  for (const std::vector<double>& e : effects) {
    Effect f;
    const double n = static_cast<double>(e.size());
    double sum = 0, size = 0;
    for (double x : e) {
      sum += x;
      size += std::fabs(x);
    }
    f.mu = sum / n;
    // Effects of 2 and -2 cancel to mu 0 but give mu_star 2.
    f.mu_star = size / n;
    double ss = 0;
    for (double x : e) ss += (x - f.mu) * (x - f.mu);
    f.sigma = e.size() > 1 ? std::sqrt(ss / (n - 1)) : 0;
    out.push_back(f);
  }
  return out;
}

}  // namespace lysim::ensemble
