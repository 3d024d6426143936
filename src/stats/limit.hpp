#pragma once
// A quantity of a run against the limits of landfill rules: per cell the
// largest mean over a moving window of N years, and the largest share of
// the precipitation over such a window, against a limit in mm per year
// and/or a share of precipitation.
//
// The windows are runs of N consecutive reported years of the run (the
// calendar years it reports; the warm-up year is never reported). For the
// window of the years y .. y + N - 1:
//
//   mean  = (Q(y) + ... + Q(y + N - 1)) / N                      mm per year
//   share = (Q(y) + ... + Q(y + N - 1)) / (P(y) + ... + P(y + N - 1))
//
// with Q the quantity's and P the precipitation's yearly totals of the
// cell; a cell holds when the largest mean is at most the limit in mm and
// the largest share at most the limit share (each when given).
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stats/run_maps.hpp"

namespace lysim::stats {

struct LimitRequest {
  std::string run_dir;
  std::string quantity = "recharge";  // a quantity of the maps, or "leakage"
  int window = 5;                     // years
  std::optional<double> limit_mm;     // mm per year
  std::optional<double> limit_share;  // of the precipitation, 0..1
  std::string output;                 // folder
};

struct CellVerdict {
  bool judged = false;  // leakage: only cells with a liner
  double max_mean = 0;  // mm per year
  int mean_window = 0;  // first year (climate year) of the window
  double max_share = 0;
  int share_window = 0;
  bool holds = true;
};

// The largest mean of a cell's yearly values (one per reported year, in
// order) over windows of `window` consecutive years: a window's sum (each
// value widened to double, in year order) over `window`, with the index of
// the first window's first year that reaches it.
struct WindowMean {
  double mean = 0;
  int first = 0;
};
WindowMean largest_window_mean(std::span<const float> yearly, int window);

// The part of the lattice `g` that the cells `judged` (per cell of the run)
// span, two places around (all of it when none is judged), with the index
// of each cell in it (-1 outside).
maps::MapGrid judged_extent(const maps::MapGrid& g, const std::vector<bool>& judged);

// The verdict of every cell of the run. Throws InputError for a window
// longer than the run or a quantity the maps do not hold.
std::vector<CellVerdict> judge_cells(const RunMaps& run, const LimitRequest& request);

// Writes limit_cells.csv, limit.tif, limit_map.png and limit_summary.txt
// into the output folder; the summary also goes to `out`.
void write_limit_check(const LimitRequest& request, std::ostream& out);

}  // namespace lysim::stats
