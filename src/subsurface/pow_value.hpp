#pragma once
// pow(base, exponent) of the C library, without the wrapper that reports
// errors through errno.
//
// glibc's pow is a wrapper: it calls the routine that computes the value
// (the one selected for the processor at load time) and then only sets errno
// for an overflow, an underflow or a domain error, returning that routine's
// result unchanged. The model never reads errno, and the drainage step calls
// pow tens of millions of times a run, so it calls the routine itself: the
// same routine, hence the same value for every pair of operands, bit for bit,
// some twenty instructions a call sooner. Where the C library offers no such
// routine (or it would not give pow's value on a few probe operands),
// pow_value calls std::pow.

namespace lysim {

double pow_value(double base, double exponent);

// True when pow_value calls the C library's routine, false when std::pow.
bool pow_value_bypasses_wrapper();

}  // namespace lysim
