#pragma once
// The periods of a statistic: calendar years, months, or a table of periods
// of whole months (such as a groundwater model's stress periods), each
// within the reported years of the run.
#include <string>
#include <vector>

#include "stats/run_maps.hpp"

namespace lysim::stats {

// A month as year * 12 + (month - 1).
using MonthIndex = long long;
inline MonthIndex month_index(int year, int month) {
  return static_cast<MonthIndex>(year) * 12 + month - 1;
}

struct Period {
  std::string label;     // "2013", "2013-05", or the table's name
  MonthIndex first = 0;  // first month
  MonthIndex last = 0;   // last month, included
  int line = 0;          // of the table, 0 for year and month
  bool whole_years() const { return first % 12 == 0 && last % 12 == 11; }
  int days() const;          // calendar days
  std::string span() const;  // "2013-01 to 2013-12"
};

// `choice`: "year", "month" or a CSV table with the columns period, start and
// end (start and end: YYYY, YYYY-MM or YYYY-MM-DD; a start on the first day
// of a month, an end on the last; end included). Throws InputError naming
// the table's line for a period outside the run's years (or one needing
// monthly values the maps do not hold), a malformed date or an end before
// its start.
std::vector<Period> read_periods(const std::string& choice, const RunMaps& run);

// The value of quantity q of every cell over a period, in mm: the sum of its
// years' values when it spans whole calendar years, else of its months'.
std::vector<double> period_values(const RunMaps& run, int q, const Period& p);

// Whether quantity q can be summed over every period (the change of storage
// only over whole years).
bool quantity_fits(int q, const std::vector<Period>& periods);

}  // namespace lysim::stats
