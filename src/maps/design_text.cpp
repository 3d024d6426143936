// Exact texts of 32-bit reals for the fixed columns of the soil and design
// file, checked by reading them back the way the run does.
#include "maps/design_text.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "layout/layout.hpp"
#include "state/errors.hpp"

namespace lysim::design {
namespace {

std::string chars(float v, std::chars_format fmt) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, fmt);
  return std::string(b, r.ptr);
}

// Exponent form as the design files carry it: "7.19E-04", "1.0E+01".
std::string exponent_form(float v) {
  std::string s = chars(v, std::chars_format::scientific);  // "7.19e-04", "1e+01"
  const std::size_t e = s.find('e');
  std::string mant = s.substr(0, e), ex = s.substr(e + 1);
  if (mant.find('.') == std::string::npos) mant += ".0";
  return mant + "E" + ex;
}

// Shorter exponent forms the fixed-column reader also takes, for a narrow
// field: the exponent without "E", "+" and leading zeros ("7.19-4"), and the
// digits as a whole number before it ("719-6").
std::array<std::string, 2> compact_exponent_forms(float v) {
  const std::string s = chars(v, std::chars_format::scientific);  // "-7.19e-04"
  const std::size_t e = s.find('e');
  const std::string mant = s.substr(0, e);
  int ex = std::stoi(s.substr(e + 1));
  const auto exponent = [](int x) { return (x < 0 ? "-" : "E") + std::to_string(x < 0 ? -x : x); };
  std::string digits;
  for (char c : mant)
    if (c >= '0' && c <= '9') digits += c;
  const std::string sign = mant[0] == '-' ? "-" : "";
  return {mant + exponent(ex), sign + digits + exponent(ex - static_cast<int>(digits.size()) + 1)};
}

std::string fixed_form(float v) {
  std::string s = chars(v, std::chars_format::fixed);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

// What the run reads from `text` right-aligned in a real field of `width`.
bool reads_back(const std::string& text, float v, int width) {
  static const layout::Layout field10{"(F10.0)"};
  if (width != 10 || static_cast<int>(text.size()) > width) return false;
  float back = 0;
  const std::array<layout::Target, 1> t{{back}};
  try {
    field10.read_line(std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text, t);
  } catch (const InputError&) {
    return false;
  }
  return std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(v);
}

}  // namespace

std::string value_text(float v) { return chars(v, std::chars_format::general); }
std::string value_text(double v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general);
  return std::string(b, r.ptr);
}

std::string exact_field(float v, int width) {
  if (!std::isfinite(v)) throw InputError("value " + value_text(v) + " is not a finite number");
  const bool fixed_first = v == 0.0f || std::fabs(v) >= 0.01f;
  const auto [compact, whole] = compact_exponent_forms(v);
  std::array<std::string, 4> tries;
  if (fixed_first)
    tries = {fixed_form(v), exponent_form(v), compact, whole};
  else
    tries = {exponent_form(v), fixed_form(v), compact, whole};
  for (const std::string& t : tries)
    if (reads_back(t, v, width)) return t;
  throw InputError("value " + value_text(v) + " cannot be written exactly in " +
                   std::to_string(width) + " columns; round it to fewer significant digits");
}

std::string fitting_field(double v, int width) {
  try {
    return exact_field(static_cast<float>(v), width);
  } catch (const InputError&) {
  }
  // The closest of the fixed and exponent texts that fit.
  std::string best;
  double best_error = std::numeric_limits<double>::infinity();
  const auto consider = [&](const char* text, int n) {
    if (n > width || !reads_back(text, std::strtof(text, nullptr), width)) return;
    const double error = std::fabs(std::strtod(text, nullptr) - v);
    if (error < best_error) {
      best = text;
      best_error = error;
    }
  };
  char b[64];
  for (int decimals = 9; decimals >= 1; --decimals)
    consider(b, std::snprintf(b, sizeof b, "%.*f", decimals, v));
  for (int digits = 6; digits >= 0; --digits)
    consider(b, std::snprintf(b, sizeof b, "%.*E", digits, v));
  if (!best.empty()) return best;
  throw InputError("value " + value_text(v) + " cannot be written in " + std::to_string(width) +
                   " columns");
}

}  // namespace lysim::design
