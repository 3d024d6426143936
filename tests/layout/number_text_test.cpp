// Fixed-point, exponent and G fields round the exact binary value of the
// number to nearest, ties to even, as C's printf does: checked against printf on many
// floats and doubles of every size, on exact ties and on the values where the
// rounding carries into one more digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/layout.hpp"

namespace lysim::testing {
namespace {

using layout::Layout;
using layout::Value;

std::string printf_text(const char* format, int d, double v) {
  char b[600];
  std::snprintf(b, sizeof b, format, d, v);
  return b;
}

// Fw.d from printf: the zero before the point goes when the text would not
// fit otherwise; a text that still does not fit is w stars.
std::string fixed_reference(double v, int w, int d) {
  std::string s = printf_text("%.*f", d, v);
  if (d == 0) s += '.';
  if (static_cast<int>(s.size()) > w) {
    const std::size_t z = s[0] == '-' ? 1 : 0;
    if (s.compare(z, 2, "0.") == 0) s.erase(z, 1);
  }
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Ew.d from printf: [-]0.DDDDE+XX ([-]0.DDDD+XXX for a three-digit
// exponent), the zero dropped when the text would not fit otherwise.
std::string exp_reference(double v, int w, int d) {
  const std::string e = printf_text("%.*E", d - 1, std::fabs(v));  // D.DDDE+XX
  std::string digits = e.substr(0, 1) + e.substr(2, static_cast<std::size_t>(d - 1));
  int x = std::atoi(e.c_str() + e.find('E') + 1) + 1;
  if (v == 0 || digits.find_first_not_of('0') == std::string::npos) x = 0;
  char tail[16];
  std::snprintf(tail, sizeof tail, std::abs(x) > 99 ? "%c%03d" : "E%c%02d", x < 0 ? '-' : '+',
                std::abs(x));
  std::string s = std::string(std::signbit(v) ? "-" : "") + "0." + digits + tail;
  if (static_cast<int>(s.size()) > w) s.erase(s[0] == '-' ? 1 : 0, 1);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Gw.d from printf: the fixed form with 4 blanks when the value rounded to d
// significant digits lies in [0.1, 10^d) or is 0, else Ew.d.
std::string gen_reference(double v, int w, int d) {
  int decimals = d - 1;
  if (v != 0) {
    const std::string e = printf_text("%.*e", d - 1, v);
    const int k = std::atoi(std::strchr(e.c_str(), 'e') + 1) + 1;
    if (k < 0 || k > d) return exp_reference(v, w, d);
    decimals = d - k;
  }
  const std::string f = fixed_reference(v, w - 4, decimals);
  if (f.find('*') != std::string::npos) return std::string(static_cast<std::size_t>(w), '*');
  return f + "    ";
}

std::vector<double> values() {
  std::vector<double> v = {0.0,      -0.0,    0.125,       -0.125,
                           2.5,      3.5,     0.5,         1.5,
                           0.0625,   0.03125, 9.99995,     9.9995,
                           0.099995, 0.09995, 99999.5,     999.95,
                           -999.95,  1e-9,    -1e-9,       1e15,
                           9.007e15, 1.0e16,  123456789.0, 0.1,
                           0.3,      1.0 / 3, 2.0 / 3,     4503599627370495.5,
                           1e15,     1.5e15,  -1.5e15,     999999999999999.9};
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-9, 9);
  for (int i = 0; i < 20000; ++i) {
    const double x = mant(rng) * std::pow(10.0, expo(rng)) * (i % 3 == 0 ? -1 : 1);
    v.push_back(x);
    v.push_back(static_cast<double>(static_cast<float>(x)));  // a float, as most values are
  }
  // Just around the powers of ten, where rounding to d significant digits
  // carries into one more digit, or does not.
  for (int j = -4; j <= 9; ++j)
    for (int d : {4, 5, 7})
      for (int m = -30; m <= 30; ++m) {
        const double x = std::pow(10.0, j) * (1 + m * std::pow(10.0, -d - 2));
        v.push_back(x);
        v.push_back(-x);
        v.push_back(static_cast<double>(static_cast<float>(x)));
      }
  // Ties of the decimal rounding: multiples of 2^-k just at a half unit.
  for (int i = 1; i < 2000; ++i) v.push_back(i / 8.0 + 0.0625), v.push_back(-i / 16.0);
  // Every binary exponent: the powers of two and the largest values below
  // them, where the digits before the point are first estimated.
  for (int e = -1074; e <= 1023; ++e) {
    const double x = std::ldexp(1.0, e);
    v.push_back(x);
    v.push_back(-std::nextafter(x, 0.0));
  }
  // Binary fractions m / 2^s whose m x 10^d lies just below or above 2^64,
  // with s on both sides of 64: where the rounding leaves 64-bit integers.
  for (int d = 0; d <= 17; ++d)
    for (int step = -2; step <= 2; ++step)
      for (int s : {1, 30, 52, 63, 64, 65}) {
        const auto m = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(std::ldexp(1.0, 64) / std::pow(10.0, d)) + step,
            (std::uint64_t{1} << 53) - 1);
        v.push_back(std::ldexp(static_cast<double>(m | 1), -s));
      }
  return v;
}

TEST(NumberText, IntegerFieldsAsPrintf) {
  std::vector<long long> table = {0, LLONG_MIN, LLONG_MAX, LLONG_MIN + 1};
  for (long long p = 1; p <= LLONG_MAX / 10; p *= 10)
    for (long long x : {p - 1, p, p + 1, 10 * p - 1}) table.push_back(x), table.push_back(-x);
  for (int w = 1; w <= 21; ++w) {
    const Layout L("(I" + std::to_string(w) + ")");
    for (long long v : table) {
      char b[64];
      std::snprintf(b, sizeof b, "%*lld", w, v);
      const std::string want =
          static_cast<int>(std::strlen(b)) > w ? std::string(static_cast<std::size_t>(w), '*') : b;
      std::string got;
      L.write(got, std::vector<Value>{Value(v)});
      ASSERT_EQ(got, want + "\n") << "I" << w << " of " << v;
    }
  }
}

TEST(NumberText, FixedFieldsRoundAsPrintf) {
  // {3, 2} and {4, 3}: a zero before the point that must go, and a
  // negative that does not fit; {20, 4}: 15 digits before the point, where
  // |v| x 10^4 reaches 10^19.
  const std::vector<std::pair<int, int>> fields = {{3, 2},  {4, 3},  {5, 2},   {7, 3},
                                                   {8, 4},  {9, 4},  {10, 0},  {12, 6},
                                                   {15, 4}, {20, 4}, {25, 17}, {40, 20}};
  for (auto [w, d] : fields) {
    const Layout L("(F" + std::to_string(w) + "." + std::to_string(d) + ")");
    for (double v : values()) {
      std::string got;
      L.write(got, std::vector<Value>{Value(v)});
      ASSERT_EQ(got, fixed_reference(v, w, d) + "\n") << "F" << w << "." << d << " of " << v;
    }
  }
}

TEST(NumberText, ExponentFieldsRoundAsPrintf) {
  std::vector<double> table = values();
  // Beyond the exact integer path: tiny, huge, subnormal, three-digit and
  // four-digit exponents.
  for (double x : {1e-17, 3.3e-18, 1e-25, 1e-99, 1e-100, 1.5e-101, 1e-300, 4.9e-324, 1e16, 9.007e15,
                   1e17, 1e99, 1e100, 2.5e150, 1e300, 1.7976931348623157e308}) {
    table.push_back(x);
    table.push_back(-x);
  }
  const std::vector<std::pair<int, int>> fields = {{10, 3}, {9, 3},  {9, 4},  {8, 3},   {11, 4},
                                                   {6, 1},  {12, 5}, {15, 7}, {24, 17}, {30, 20}};
  for (auto [w, d] : fields) {
    const Layout L("(E" + std::to_string(w) + "." + std::to_string(d) + ")");
    for (double v : table) {
      std::string got;
      L.write(got, std::vector<Value>{Value(v)});
      ASSERT_EQ(got, exp_reference(v, w, d) + "\n") << "E" << w << "." << d << " of " << v;
    }
  }
}

TEST(NumberText, GeneralFieldsRoundAsPrintf) {
  for (auto [w, d] : std::vector<std::pair<int, int>>{{9, 4}, {12, 5}, {14, 7}, {24, 17}}) {
    const Layout L("(G" + std::to_string(w) + "." + std::to_string(d) + ")");
    for (double v : values()) {
      const std::string want = gen_reference(v, w, d);
      std::string got;
      L.write(got, std::vector<Value>{Value(v)});
      ASSERT_EQ(got, want + "\n") << "G" << w << "." << d << " of " << v;
    }
  }
}

}  // namespace
}  // namespace lysim::testing
