#pragma once
// Numbers in the messages of the checks.
#include <string>

namespace lysim {

// A value as a message shows it: the shortest text printf's %g gives (2000,
// 0.35, 1e-07, inf), and NaN for a value that is not a number.
std::string message_number(double v);

}  // namespace lysim
