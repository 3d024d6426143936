#include "run/output_size.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "run/map_values_file.hpp"

namespace lysim {
namespace {

// Line sizes fixed by the layouts, with the line end.
constexpr std::uint64_t kSeriesLine = 2404;    // a cell's line: I6,2F11.1,183F12.6,12(1X,F12.4),...
constexpr std::uint64_t kSeriesHeader = 2376;  // once, above cell 1
constexpr std::uint64_t kAnnualLine = 153;     // I5,2F12.1,I8,1X,3F10.3,6(I4,F10.3)

// The report's sections, in bytes, as the 40 cells of the Seattle example
// write them on average (one and two subprofiles, three to seven layers).
constexpr std::uint64_t kReportCellBase = 5695;        // input echo and final water storage
constexpr std::uint64_t kReportDailyCell = 87;         // daily legend once per cell
constexpr std::uint64_t kReportDailyCellYear = 32660;  // 365 daily lines and year headers
constexpr std::uint64_t kReportMonthlyCellYear = 1555;
constexpr std::uint64_t kReportAnnualCellYear = 1355;
constexpr std::uint64_t kReportSummaryCell = 4927;  // averages and peak values

// The folder a file is written in.
std::string folder_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

OutputEstimate estimate_output_size(const RunParameters& p, const ReportSelection& report) {
  OutputEstimate e;
  const std::uint64_t cells = static_cast<std::uint64_t>(std::max(p.cell_count, 0));
  const std::uint64_t years = static_cast<std::uint64_t>(std::max(p.year_count, 0));
  if (cells == 0) return e;
  const bool metric = p.output_units != 1;

  // The grid series come with the daily output of a metric run.
  if (p.daily_output_switch == 1 && metric)
    e.series = kSeriesComponents * (kSeriesHeader + cells * kSeriesLine);
  // A line per cell and year with the annual output, the average and
  // deviation lines per cell with the summary.
  if (p.annual_output_switch == 1) e.annual += cells * years * kAnnualLine;
  if (p.summary_output_switch == 1) e.annual += cells * 2 * kAnnualLine;

  std::uint64_t per_cell = kReportCellBase;
  if (p.daily_output_switch == 1) per_cell += kReportDailyCell + years * kReportDailyCellYear;
  if (p.monthly_output_switch == 1) per_cell += years * kReportMonthlyCellYear;
  if (p.annual_output_switch == 1) per_cell += years * kReportAnnualCellYear;
  if (p.summary_output_switch == 1) per_cell += kReportSummaryCell;
  e.report = static_cast<std::uint64_t>(report.count(p.cell_count)) * per_cell;
  if (p.collect_map_values)
    e.map_values = MapValuesFile::length(p.year_count, p.collect_monthly_map_values, p.cell_count);
  return e;
}

std::string size_text(std::uint64_t bytes) {
  static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 999.5 && u < 5) {
    v /= 1000;
    ++u;
  }
  char buf[32];
  if (u == 0)
    std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(buf, sizeof buf, "%.3g %s", v, units[u]);
  return buf;
}

std::string free_space_problem(const RunFiles& files, const RunParameters& p,
                               const OutputEstimate& estimate) {
  const auto paths = output_paths(files, p);
  std::uint64_t held = 0;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) held += std::filesystem::file_size(path, ec);
  }
  if (estimate.total() <= held) return {};
  const std::uint64_t needed = estimate.total() - held;
  // The outputs may lie on several file systems: each is asked to hold the
  // whole (a simple rule, on the safe side).
  std::map<unsigned long, std::pair<std::string, std::uint64_t>> free_by_fs;
  for (const std::string& path : paths) {
    const std::string folder = folder_of(path);
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) continue;  // not knowable: not checked
    free_by_fs.emplace(st.f_fsid,
                       std::pair{folder, static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize});
  }
  for (const auto& [fs, where] : free_by_fs) {
    const auto& [folder, free] = where;
    if (needed <= free) continue;
    return "the run would write about " + size_text(needed) + " (detailed report " +
           size_text(estimate.report) + ", grid series " + size_text(estimate.series) +
           ", annual totals " + size_text(estimate.annual) +
           (estimate.map_values > 0 ? ", map values " + size_text(estimate.map_values) : "") +
           "), but the file system of '" + folder + "' has " + size_text(free) +
           " free. --report none, or --report with a list of cells, leaves the detailed report "
           "small; fewer years or the output switches of OUTPARAM.DAT shrink the rest; "
           "--no-space-check runs anyway";
  }
  return {};
}

}  // namespace lysim
