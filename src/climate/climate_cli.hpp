#pragma once
// The command line of lysim-climate.
#include <ostream>

namespace lysim::climate {

// Parses the command line and converts (or writes a station's files).
// Returns 0 when done, 1 on bad input (nothing written), 2 on a bad command
// line.
int climate_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lysim::climate
