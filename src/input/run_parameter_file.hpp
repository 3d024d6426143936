#pragma once
// The run parameter file OUTPARAM.DAT: its file names and options.
#include <iosfwd>
#include <string>
#include <vector>

#include "state/run_parameters.hpp"

namespace lysim {

// The name of the run parameter file in the run folder.
inline constexpr const char* kRunParameterFile = "OUTPARAM.DAT";

// Reads OUTPARAM.DAT in `dir`, writing the console lines that go with it to
// `console`. Bad values throw InputError before any output file is created.
RunParameters read_run_parameters(const std::string& dir, std::ostream& console);

// The output switches of OUTPARAM.DAT (lines 24 to 27) other than 0 and 1,
// each with what the run makes of it: the daily and summary switches write
// only at 1; the monthly and annual switches write at any value but 0 when
// the summary switch is 1, else only at 1.
std::vector<std::string> switch_warnings(const RunParameters& p);

}  // namespace lysim
