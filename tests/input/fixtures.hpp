#pragma once
// Small climate and design files written by the tests into a scratch folder.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {

enum class ClimateKind { Precip, Temperature, SolarMetric, SolarLangleys };

// Value of day `day` (1..370) of year block `block` (1-based).
using DayValue = std::function<double(int block, int day)>;

// A climate file: the four header lines, then `blocks` year blocks of 37
// lines (the last one cut to `last_block_lines` lines when given). Fields are
// formatted here with printf, apart from the program's layout engine.
inline std::string climate_file(ClimateKind kind, int unit_code, const std::vector<int>& years,
                                const DayValue& value, int last_block_lines = 37) {
  char b[64];
  std::string s;
  std::snprintf(b, sizeof b, "%2d\n%2d\n", 7, unit_code);
  s += b;
  s += "TEST STATION\n";
  if (kind == ClimateKind::SolarMetric || kind == ClimateKind::SolarLangleys) {
    s += " 47.61\n";
  } else {
    for (int m = 1; m <= 12; ++m) {
      std::snprintf(b, sizeof b, "%6.2f", m * 1.25);
      s += b;
    }
    s += "\n";
  }
  for (std::size_t y = 0; y < years.size(); ++y) {
    const int lines = y + 1 == years.size() ? last_block_lines : 37;
    for (int n = 1; n <= lines; ++n) {
      const int days = (kind == ClimateKind::Precip || n < 37) ? 10 : 6;
      std::snprintf(b, sizeof b, kind == ClimateKind::Precip ? "%10d" : "%5d", years[y]);
      s += b;
      for (int k = 1; k <= days; ++k) {
        const double v = value(static_cast<int>(y) + 1, 10 * (n - 1) + k);
        const char* f = kind == ClimateKind::Precip        ? "%5.2f"
                        : kind == ClimateKind::SolarMetric ? "%7.1f"
                                                           : "%6.1f";
        std::snprintf(b, sizeof b, f, v);
        s += b;
      }
      s += "\n";
    }
  }
  return s;
}

}  // namespace lysim::testing
