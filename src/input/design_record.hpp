#pragma once
// The soil and design records: a cell's record read into its state, and the
// check of the file's records before the run.
#include <string>
#include <vector>

#include "input/climate.hpp"
#include "input/design_fields.hpp"
#include "input/record_selection.hpp"
#include "layout/layout.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// Steps before the soil-water characteristics: fixed design values, the
// record (with its continuation lines), the cell-number check (a console
// line to the cell's notes), unit conversions, the humidity table, the layer count.
void read_cell_record(SimulationState& s, layout::LineSource& design);

// Steps after the soil-water characteristics: frozen-soil history, winter
// solar pass with the thaw constants, and the solar header read again, of
// the cell's weather `c`.
void finish_cell_record(SimulationState& s, const ClimateData& c);

// A record read from a design file as it stands (values unconverted), with
// the problems that would keep a run from using it (a field that cannot be
// read, a tab, a line cut short, a value outside its range), each located
// as the checks before a run locate them. Empty problems: the run can use it.
struct DesignRecordRead {
  design::Record record;
  int first_line = 0;  // line of the file the record starts on
  std::vector<std::string> problems;
};
DesignRecordRead read_design_record(layout::LineSource& design);

// What the check of the design file found that does not stop the run.
struct DesignFileCheck {
  std::vector<std::string> warnings;  // the first 100, each naming its place
  int warning_count = 0;              // all of them
  bool numbers_repeat = false;        // a cell number is used by more than one record
};

// Reads the first `cell_count` records of the design file (of the records
// `chosen`, when given) before the run and checks their values against the
// table of fields (input/design_fields.hpp). Throws one InputError listing
// every bad record (file, line, columns, field, what was expected and found),
// so that a long run never dies half way; returns the warnings (implausible
// values, soil values the model corrects, cell numbers too wide for the
// annual totals file or the grid series files).
DesignFileCheck check_design_file(const std::string& path, int cell_count,
                                  const NumberRanges* chosen = nullptr);
// The same for the run of `p` (its cell count): cell numbers too wide are
// said for the files the run writes.
DesignFileCheck check_design_file(const std::string& path, const RunParameters& p,
                                  const NumberRanges* chosen = nullptr);

}  // namespace lysim
