// The detailed report read back as text.
#include "support/report_text.hpp"

#include <fstream>
#include <sstream>

namespace lysim::testing {

// Reads skip + 1 numbers after the first occurrence of the label and keeps the last: "LAYER 5
// 12.3" gives 5 with skip 0 and 12.3 with skip 1. The label must occur in the line.
double number_after(const std::string& line, const std::string& label, int skip) {
  std::istringstream in(line.substr(line.find(label) + label.size()));
  double v = 0;
  for (int i = 0; i <= skip; ++i) in >> v;
  return v;
}

std::vector<ReportYear> report_years(const fs::path& report) {
  std::ifstream in(report);
  std::vector<ReportYear> years;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find("ANNUAL TOTALS FOR YEAR") != std::string::npos) {
      years.emplace_back();
      years.back().year = static_cast<int>(number_after(line, "YEAR"));
      inside = true;
      continue;
    }
    if (!inside) continue;
    ReportYear& y = years.back();
    // Position 0 ties the label, with its three blanks, to the start of the line.
    if (line.find("   PRECIPITATION") == 0) y.precipitation = number_after(line, "PRECIPITATION");
    if (line.find("   RUNOFF") == 0) y.runoff = number_after(line, "RUNOFF");
    if (line.find("   EVAPOTRANSPIRATION") == 0) y.et = number_after(line, "EVAPOTRANSPIRATION");
    if (line.find("DRAINAGE COLLECTED FROM LAYER") != std::string::npos)
      y.drainage += number_after(line, "LAYER", 1);
    if (line.find("PERC./LEAKAGE THROUGH LAYER") != std::string::npos) {
      // Assigned, not summed as the drainage is: the last percolation line of the year stays.
      y.bottom = number_after(line, "LAYER", 1);
      ++y.subprofiles;
    }
    if (line.find("CHANGE IN WATER STORAGE") != std::string::npos) {
      y.storage = number_after(line, "STORAGE");
      // Closes the section, so that like labels before the next annual heading are not read.
      inside = false;
    }
  }
  return years;
}

}  // namespace lysim::testing
