#pragma once
// The statistics of an ensemble, gathered cell by cell: each cell's
// members are reduced as soon as the cell is done (its percentiles and its
// probability of exceeding the limit), so the memory does not grow with
// the members beyond one cell's and a row per member of region and zone
// means.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ensemble/members.hpp"
#include "ensemble/samplers.hpp"

namespace lysim::ensemble {

// The percentile `p` (0 to 1) of sorted values by linear interpolation
// between the closest ranks: with n values x[0] <= ... <= x[n-1] and
// h = (n - 1) p, x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h])
// (the definition numpy and R use by default).
double percentile(std::span<const double> sorted, double p);

// The limit of the landfill question: the largest moving-window mean of a
// quantity over `years` consecutive reported years above `mm` per year.
struct Limit {
  std::string quantity;  // recharge, leakage (recharge of the cells with a liner), or another
  int map_quantity = 0;  // kMapPrecipitation..kMapStorageChange
  int years = 0;
  double mm = 0;
  bool leakage() const { return quantity == "leakage"; }
};
// Reads QUANTITY:YEARS:MM; throws InputError saying what is wrong.
Limit parse_limit(const std::string& text);

inline constexpr double kPercentiles[3] = {0.05, 0.50, 0.95};

// Of one cell over the members.
struct CellSummary {
  float recharge[3] = {0, 0, 0};    // 5th, 50th and 95th percentile of mean annual recharge, mm/yr
  float recharge_mean = 0;          // mean over the members
  bool liner = false;               // leakage: the same water, at a cell with a liner
  std::optional<float> exceedance;  // share of the members above the limit; none: not judged
};

class EnsembleStatistics {
 public:
  // `zone` of every cell of the run (an index into `zone_names`, -1: none).
  EnsembleStatistics(int cells, int members, std::vector<int> zone,
                     std::vector<std::string> zone_names, std::optional<Limit> limit);

  // Cell `cell` (its place in the run, from 1) with its members' values;
  // cells come in order.
  void add(int cell, std::span<const MemberCell> members);

  int cells() const { return static_cast<int>(cells_.size()); }
  int members() const { return members_; }
  const std::vector<CellSummary>& summaries() const { return cells_; }
  const std::vector<std::string>& zone_names() const { return zone_names_; }
  const std::optional<Limit>& limit() const { return limit_; }
  // Member m's mean over the region's cells (zone -1) or a zone's of
  // quantity q (kMapPrecipitation..kMapStorageChange) of the cells' means.
  double mean(int member, int q, int zone = -1) const;
  // The climate years the members reported.
  int first_year() const { return first_year_; }
  int last_year() const { return last_year_; }
  // Cells of member m above the limit.
  int exceeding(int member) const { return exceeding_[static_cast<std::size_t>(member)]; }

 private:
  std::size_t at(int member, int q, int zone) const;

  int members_;
  std::vector<int> zone_;
  std::vector<std::string> zone_names_;
  std::vector<int> zone_cells_;
  std::optional<Limit> limit_;
  std::vector<CellSummary> cells_;
  int added_ = 0;
  int first_year_ = 0, last_year_ = 0;
  // [member][zone + 1][quantity]: sums over the cells, in cell order.
  std::vector<double> sums_;
  std::vector<int> exceeding_;
};

// Morris's mean absolute elementary effect of a parameter, with the mean
// and the standard deviation (n - 1) of its effects over the trajectories.
// An effect is the change of the output over one step divided by the
// parameter's change in the unit cube (delta, of either sign).
struct Effect {
  double mu_star = 0, mu = 0, sigma = 0;
};
// The effects of every parameter on the output `y` (one value per member).
std::vector<Effect> morris_effects(const MorrisDesign& d, const std::vector<double>& y);

}  // namespace lysim::ensemble
