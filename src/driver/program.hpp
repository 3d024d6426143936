#pragma once
// The program as a whole: run parameters, files, console dialogue and the
// grid run, in the working folder `dir`.
#include <iosfwd>
#include <string>

namespace lysim {

// Reads OUTPARAM.DAT in `dir`, talks to the user on `in`/`out`, runs every
// cell and returns the exit status: 0 when done (or stopped by answer 2), 1
// on bad input or a file that cannot be read or written, with the message
// on `err`.
int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lysim
