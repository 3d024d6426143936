// Exact texts of 32-bit reals for the fixed columns of the soil and design
// file, checked by reading them back the way the run does.
#include "maps/design_text.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The same without "E", "+" and a leading zero of the exponent ("7.19-4"),
// which the fixed-column reader also takes: the last resort for a narrow
// field.
std::string compact_exponent_form(float v) {
  std::string s = chars(v, std::chars_format::scientific);
  const std::size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  const char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  if (sign == '+') return mant + "E" + digits;
  return mant + "-" + digits;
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
  std::array<std::string, 4> tries;
  if (fixed_first)
    tries = {fixed_form(v), exponent_form(v), compact_exponent_form(v), ""};
  else
    tries = {exponent_form(v), fixed_form(v), compact_exponent_form(v), ""};
  for (const std::string& t : tries)
    if (!t.empty() && reads_back(t, v, width)) return t;
  throw InputError("value " + value_text(v) + " cannot be written exactly in " +
                   std::to_string(width) + " columns; round it to fewer significant digits");
}

}  // namespace lysim::design
