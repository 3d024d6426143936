#pragma once
// Unit conversions of the model. Single-precision constants, as the model
// has always used them: a named constexpr float gives the same bits as the
// literal it replaces, also when it meets a double (x_d * kMmPerInch
// multiplies by (double)25.4f).
namespace lysim {

inline constexpr float kMmPerInch = 25.4f;  // millimetres per inch
inline constexpr float kCmPerInch = 2.54f;  // centimetres per inch

// Degrees Celsius from degrees Fahrenheit, in the two forms the model uses.
// The snow and soil-evaporation formulas were fitted with 5/9 rounded to
// five digits (0.55556); the vegetation's heat units divide by 1.8 exactly.
// The two differ in the last bits, so each formula keeps its own.
inline float celsius_fitted(float fahrenheit) { return (fahrenheit - 32.0f) * 0.55556f; }
inline float celsius_exact(float fahrenheit) { return (fahrenheit - 32.0f) / 1.8f; }

}  // namespace lysim
