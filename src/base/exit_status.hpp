#pragma once
// The exit statuses of lysim's programs.

namespace lysim {

inline constexpr int kExitDone = 0;        // the run is done, or stopped by answer 2
inline constexpr int kExitBadInput = 1;    // bad input, or a file that cannot be read or written
inline constexpr int kExitBadCommand = 2;  // bad command line

}  // namespace lysim
