#pragma once
// Number texts of the design builder: values written into the fixed columns
// of the soil and design file so that the run reads back the very same
// 32-bit value, and short texts of values for messages.
#include <string>

namespace lysim::design {

// The shortest text of `v` that reads back as `v` (for messages).
std::string value_text(float v);
std::string value_text(double v);

// A text of at most `width` characters that the run's read of a real field
// of that width (F10.0 for the soil and design file) turns back into exactly
// `v`: the shortest round-trip digits, in fixed form (always with a decimal
// point) when that fits and |v| >= 0.01, else in exponent form ("7.19E-04").
// Each text is read back with the run's own field reader before it is
// returned. Throws InputError when no such text fits in `width` columns.
std::string exact_field(float v, int width = 10);

// A computed value (a coordinate, a latitude): exact_field of its 32-bit
// value when that fits, else the value rounded to the decimals that fit. The
// record then holds what the run reads from the text.
std::string fitting_field(double v, int width = 10);

}  // namespace lysim::design
