// pow_value against std::pow, bit for bit, over the kinds of operands the
// drainage routines pass (relative saturations and water contents raised to
// the Brooks-Corey exponents, suction ratios, liner heads, the lateral
// drainage series) and over any bit patterns and the special values.
// Some two million pairs: the comparison to re-run on a new C library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "subsurface/pow_value.hpp"

namespace lysim::testing {
namespace {

// Comparing the bits tells 0.0 from -0.0 and one NaN from another, where == would call the zeros
// equal and a NaN unequal even to itself.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// %a shows the value without decimal rounding, and the raw bits show a NaN's sign and payload,
// which %a need not.
std::string hex(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%a (0x%016llx)", v, static_cast<unsigned long long>(bits(v)));
  return b;
}

// Counts the pairs where pow_value and std::pow differ in any bit; reports the first.
void compare(double base, double exponent, int& count) {
  const double a = pow_value(base, exponent);
  const double b = std::pow(base, exponent);
  if (bits(a) != bits(b)) {
    // ADD_FAILURE does not stop the test, so the count runs on to the total while a broad mismatch
    // prints one pair instead of thousands.
    if (count == 0)
      ADD_FAILURE() << "pow(" << hex(base) << ", " << hex(exponent) << "): " << hex(a)
                    << " instead of " << hex(b);
    ++count;
  }
}

TEST(PowValue, CallsTheLibraryRoutineUnderGlibc) {
#if defined(__GLIBC__) && defined(__x86_64__)
  EXPECT_TRUE(pow_value_bypasses_wrapper());
#else
  GTEST_SKIP() << "no glibc on x86-64: pow_value may be std::pow";
#endif
}

TEST(PowValue, SameBitsAsStdPowOnTheModelsOperands) {
  // The fixed seed makes a failure repeatable with the same library. All kinds draw from this one
  // generator, so adding or reordering kinds changes the operands of those that follow.
  std::mt19937_64 rng(20240526);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
  // A 32-bit value spread over decades, as the segments' properties are.
  const auto decades = [&](double lo, double hi) {
    // Drawing the logarithm evenly gives each decade the same share; an even draw over 0.001 to 10
    // would put about 90 % of the values above 1.
    return static_cast<double>(static_cast<float>(std::exp(uniform(std::log(lo), std::log(hi)))));
  };
  const auto lambda = [&] { return decades(1e-3, 10.0); };
  const struct {
    const char* name;
    std::function<std::pair<double, double>()> pair;
  } kinds[] = {
      {"relative saturation ^ (2 / lambda + 3)",
       [&] {
         // With lambda from 0.001 to 10 the exponent runs from 3.2 to 2003, so results reach
         // underflow: 0.5 ^ 2003 is 0. The braces evaluate left to right, which fixes the order of
         // the two draws.
         return std::pair{uniform(0.0, 1.05), 2 / lambda() + 3};
       }},
      {"water content of the Newton iteration ^ x and ^ (x - 1)",
       [&] {
         const double x = 2 / lambda() + 3;
         // The large bases cover the other end: 60 ^ 2003 overflows to infinity.
         return std::pair{uniform(0.0, 60.0), unit(rng) < 0.5 ? x : x - 1};
       }},
      {"32-bit relative saturation ^ (-1 / lambda)",
       [&] {
         return std::pair{static_cast<double>(static_cast<float>(uniform(1e-4, 1.5))),
                          -1 / lambda()};
       }},
      {"bubbling pressure / suction ^ lambda",
       [&] {
         return std::pair{decades(0.1, 400.0) / decades(0.1, 1e5), lambda()};
       }},
      {"liner head ^ 32-bit exponent",
       [&] {
         return std::pair{decades(1e-8, 1e4),
                          static_cast<double>(static_cast<float>(uniform(0, 2)))};
       }},
      {"lateral drainage series",
       [&] {
         const double c2 = 1.2649110640673518 / 3.141592654;
         // c2 is about 0.4026 and 0.5 / log(c2) about -0.55, so the exponent falls from about 1980
         // to 0.022 as the uniform value grows from 1e-6 to 1e3.
         return std::pair{c2, std::pow(uniform(1e-6, 1e3), 0.5 / std::log(c2))};
       }},
      {"any bit patterns",
       [&] {
         // One pattern in 2048 has all exponent bits set, so some 290 of the 300000 pairs hold a
         // NaN; negative bases come up half the time.
         return std::pair{std::bit_cast<double>(rng()), std::bit_cast<double>(rng())};
       }},
  };
  for (const auto& kind : kinds) {
    int count = 0;
    for (int n = 0; n < 300000; ++n) {
      const auto [base, exponent] = kind.pair();
      compare(base, exponent, count);
    }
    EXPECT_EQ(count, 0) << kind.name;
  }
}

TEST(PowValue, SameBitsAsStdPowOnTheSpecialValues) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double tiny = std::numeric_limits<double>::denorm_min();
  constexpr double least = std::numeric_limits<double>::min();
  constexpr double most = std::numeric_limits<double>::max();
  // Chosen for the edges: 2 ^ 1024 just overflows, 2 ^ -1075 is half the smallest subnormal, the
  // odd exponent 3 keeps the sign of -0.0, and the two neighbours of 1 meet huge exponents.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           -0.5,
                           2.0,
                           -2.0,
                           3.0,
                           -3.0,
                           0.25,
                           1e-300,
                           1e300,
                           tiny,
                           -tiny,
                           least,
                           -least,
                           most,
                           -most,
                           inf,
                           -inf,
                           nan,
                           -nan,
                           1.0000000000000002,
                           0.9999999999999999,
                           1024.0,
                           -1075.0,
                           0.1,
                           7.5};
  int count = 0;
  // Every value serves as base and as exponent, also with itself: 29 * 29 = 841 pairs.
  for (double base : values)
    for (double exponent : values) compare(base, exponent, count);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace lysim::testing
