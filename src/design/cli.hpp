#pragma once
// The command line of lysim-design.
#include <ostream>

namespace lysim::builder {

// Parses the command line, builds the soil and design file and prints the
// summary. Returns 0 when the file is written, 1 on bad input (nothing
// written), 2 on a bad command line.
int design_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lysim::builder
