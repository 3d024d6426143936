#include "subsurface/pow_value.hpp"

#include <dlfcn.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace lysim {

namespace {

using PowRoutine = double (*)(double, double);

double library_pow(double base, double exponent) { return std::pow(base, exponent); }

// glibc exports the routine behind its pow as __pow_finite, a symbol kept for
// programs linked before 2.31 (version GLIBC_2.15 on x86-64, the version of
// the first release of the port elsewhere).
PowRoutine find_routine() {
#ifdef __GLIBC__
  for (const char* version : {"GLIBC_2.15", "GLIBC_2.17", "GLIBC_2.18", "GLIBC_2.27"}) {
    if (void* f = dlvsym(RTLD_DEFAULT, "__pow_finite", version))
      return reinterpret_cast<PowRoutine>(f);
  }
#endif
  return nullptr;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The routine, if it gives pow's value on operands of every kind (the model's
// relative saturations and exponents, and the special cases), else std::pow.
PowRoutine choose() {
  const PowRoutine f = find_routine();
  if (f == nullptr) return library_pow;
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double probes[][2] = {{0.37, 5.1},   {0.999, 11.6}, {1.3, 4.2},     {0.42, -0.38},
                                  {2.5, 0.25},   {0.0, 3.5},    {-0.0, -1.0},   {-2.0, 3.0},
                                  {-2.0, 0.5},   {1.0, nan},    {nan, 0.0},     {inf, -2.0},
                                  {1e-300, 9.0}, {1e300, 30.0}, {4.9e-324, 0.5}};
  for (const auto& p : probes) {
    if (!same_bits(f(p[0], p[1]), std::pow(p[0], p[1]))) return library_pow;
  }
  return f;
}

const PowRoutine kRoutine = choose();

}  // namespace

double pow_value(double base, double exponent) { return kRoutine(base, exponent); }

bool pow_value_bypasses_wrapper() { return kRoutine != library_pow; }

}  // namespace lysim
