#pragma once
// The detailed report read back as text, for tests that check other outputs
// against it.
#include <string>
#include <vector>

#include "support/case_files.hpp"

namespace lysim::testing {

// The report's annual sections of every cell, in order: year by year the six
// quantities of the maps as printed (mm).
struct ReportYear {
  int year = 0;
  double precipitation = 0, runoff = 0, et = 0, drainage = 0, bottom = 0, storage = 0;
  int subprofiles = 0;  // percolation lines: one per subprofile
};

// The number after `label` in `line` (`skip` numbers further on).
double number_after(const std::string& line, const std::string& label, int skip = 0);

std::vector<ReportYear> report_years(const fs::path& report);

}  // namespace lysim::testing
