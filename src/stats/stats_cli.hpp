#pragma once
// The command line of lysim-stats: statistics of a finished run by zone and
// period, recharge for a MODFLOW 6 model, and limits of landfill rules.
#include <iosfwd>

namespace lysim::stats {

// Exit status: 0 done, 1 bad input (the message on `err`), 2 bad command line.
int stats_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lysim::stats
