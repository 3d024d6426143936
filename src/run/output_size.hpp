#pragma once
// How much a run writes, estimated before its first cell, and whether the
// file systems of its output files have room for it.
#include <cstdint>
#include <string>

#include "run/report_selection.hpp"
#include "run/run_files.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

struct OutputEstimate {
  std::uint64_t report = 0;  // bytes of the detailed report
  std::uint64_t annual = 0;  // the annual totals file
  std::uint64_t series = 0;  // the twelve grid series files together
  std::uint64_t map_values =
      0;  // the map values kept on the disk while a run with maps is under way
  std::uint64_t total() const { return report + annual + series + map_values; }
};

// The bytes a whole run writes, from its cell count, years, units, output
// switches and report selection. The series and annual files are exact
// (fixed-width lines; the annual file's header above the years before 1961
// of cell 1 is left out); the report is estimated from the sizes of its
// sections in a typical profile of one or two subprofiles: its daily lines
// are 72 to 132 columns wide with the number of subprofiles, so that for
// four to six subprofiles the report is up to 2.5 times the estimate. A run
// that keeps map values (p.collect_map_values) also holds their file until
// it ends.
OutputEstimate estimate_output_size(const RunParameters& p, const ReportSelection& report);

// "4.7 MB", "117 GB": bytes in decimal units, three significant digits.
std::string size_text(std::uint64_t bytes);

// The free space where the output files go, against the bytes still to be
// written: the estimate less what the output files hold now (a stopped run
// keeps it, a new run frees it). Returns an empty text when there is room,
// else the message that stops the run: both figures and the options that
// shrink the output.
std::string free_space_problem(const RunFiles& files, const RunParameters& p,
                               const OutputEstimate& estimate);

}  // namespace lysim
