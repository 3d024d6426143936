#pragma once
// Texts of numbers in the design builder's messages.
#include <string>

namespace lysim::builder {

// The shortest text of `v` that reads back as `v` (all the digits a 32-bit
// or 64-bit value carries, as a message needs them to show why a value does
// not fit).
std::string value_text(float v);
std::string value_text(double v);

}  // namespace lysim::builder
