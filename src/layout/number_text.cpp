// Number text: exact decimal rounding of binary floating-point values into
// the fixed, exponent and general forms of the layout fields.
#include "layout/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lysim::layout {

namespace {

// Numbers of the general paths are formed in a stack buffer; the widest is a
// double in Fw.d.
constexpr int kBuf = 512;

void stars(char* p, int w) { std::memset(p, '*', static_cast<std::size_t>(w)); }

// len characters of s right-aligned in the w blank columns at p, or stars.
void right(char* p, const char* s, int len, int w) {
  if (len > w) return stars(p, w);
  std::memcpy(p + w - len, s, static_cast<std::size_t>(len));
}

// NaN and the infinities as text.
void non_finite(char* p, double v, int w) {
  if (std::isnan(v)) return right(p, "NaN", 3, w);
  const char* s = v < 0 ? (w >= 9 ? "-Infinity" : "-Inf") : (w >= 8 ? "Infinity" : "Inf");
  right(p, s, static_cast<int>(std::strlen(s)), w);
}

// ---- exact decimal rounding in integers ----
// Most values written are floats of modest size with a few decimals. For
// those, |v| x 10^d rounded to the nearest integer (ties to even) is
// computed exactly in integers from the binary value, which gives the digits
// to_chars and printf give, without their general machinery.

using U128 = unsigned __int128;
constexpr int kMaxExactDecimals = 17;  // |v| < 2^53 times 10^17 stays below 2^110

// 10^0 .. 10^19, every power of ten below 2^64.
constexpr std::array<std::uint64_t, 20> kPow10 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// |v| = m / 2^shift exactly, with m < 2^53.
struct Binary {
  std::uint64_t m = 0;
  int shift = 0;
};

// False when |v| >= 2^53 or v is not finite: left to to_chars.
bool binary_of(double v, Binary& x) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  x.m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;  // subnormal
  if (biased != 0) {
    x.m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  x.shift = -e;
  return e <= 0;
}

// m / 2^s x 10^d rounded to nearest, ties to even, in 128 bits (m < 2^53,
// 0 <= d <= kMaxExactDecimals).
[[gnu::noinline]] U128 scaled_wide(std::uint64_t m, int s, int d) {
  const U128 x = U128{m} * kPow10[static_cast<std::size_t>(d)];  // < 2^110
  if (s == 0) return x;
  if (s > 110) return 0;  // below one half
  const U128 q = x >> s;
  const U128 r = x - (q << s);
  const U128 half = U128{1} << (s - 1);
  return q + ((r > half || (r == half && (q & 1) != 0)) ? 1 : 0);
}

// |v| x 10^d rounded to nearest, ties to even (0 <= d <= kMaxExactDecimals).
[[gnu::always_inline]] inline U128 scaled(const Binary& v, int d) {
  // The binary fraction reduced (a float widened to double has 29 zero bits
  // at the end, and is the common case): then m x 10^d mostly stays below
  // 2^64 and the rounding takes a few 64-bit operations.
  std::uint64_t m = v.m;
  if (m == 0) return 0;
  int s = v.shift;
  const int t = std::min(std::countr_zero(m), s);
  m >>= t;
  s -= t;
  std::uint64_t x;
  if (s >= 64 || __builtin_mul_overflow(m, kPow10[static_cast<std::size_t>(d)], &x))
    return scaled_wide(m, s, d);
  if (s == 0) return x;
  const std::uint64_t q = x >> s;
  const std::uint64_t r = x & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  return q + ((r > half || (r == half && (q & 1) != 0)) ? 1 : 0);
}

// |v| x 10^s rounded to nearest, ties to even, for |s| <= kMaxExactDecimals;
// false outside that range.
bool scaled_by(const Binary& v, int s, U128& n) {
  if (s > kMaxExactDecimals || -s > kMaxExactDecimals) return false;
  if (s >= 0) {
    n = scaled(v, s);
    return true;
  }
  // |v| / 10^-s = m / (2^shift x 10^-s); a value of 10^d or more has shift
  // below 53, so the divisor stays below 2^110.
  if (v.shift > 53) return false;
  const U128 divisor = U128{kPow10[static_cast<std::size_t>(-s)]} << v.shift;
  const U128 q = v.m / divisor;
  const U128 r = v.m - q * divisor;
  n = q + ((2 * r > divisor || (2 * r == divisor && (q & 1) != 0)) ? 1 : 0);
  return true;
}

// The digits before the point of 2^e2, the smallest power of two in |v|:
// floor(e2 log10(2)) + 1, with log10(2) as 78913 / 2^18, which is exact for
// every binary exponent of a double (-1074 <= e2 <= 1023). As |v| >= 2^e2 >=
// 10^(k - 1), |v| x 10^(d - k + 1) is at least 10^d: the digits of |v| are k
// or more, never fewer.
int digits_at_least(const Binary& x) {
  const int e2 = 63 - std::countl_zero(x.m) - x.shift;
  return ((e2 * 78913) >> 18) + 1;
}

// For v != 0: the d significant digits of v in exponent form, v rounded =
// 0.n x 10^k with 10^(d-1) <= n < 10^d. False when the value is left to
// to_chars.
bool exponent_digits(double v, int d, int& k, U128& n) {
  Binary x;
  if (d > kMaxExactDecimals || !binary_of(v, x) || x.m == 0) return false;
  // k is the first k with N(k) = |v| x 10^(d - k) rounded below 10^d (N falls
  // as k grows; a carry to 10^d means one digit more), and no k below the
  // digits of 2^e2 qualifies.
  const U128 high = kPow10[static_cast<std::size_t>(d)];
  k = digits_at_least(x);
  if (!scaled_by(x, d - k, n)) return false;
  while (n >= high) {
    ++k;
    if (!scaled_by(x, d - k, n)) return false;
  }
  return true;
}

// The text to_chars writes for n / 10^d with the given sign: [-]I[.DDD].
int scaled_text(char* b, bool negative, U128 n, int d) {
  // The digits of n at the end of the buffer, zeros in front of them up to
  // one digit before the point.
  char digits[64];
  char* const end = digits + sizeof digits;
  char* start = end;
  if ((n >> 64) == 0) {
    char t[24];
    const auto len = static_cast<std::size_t>(
        std::to_chars(t, t + sizeof t, static_cast<std::uint64_t>(n)).ptr - t);
    start -= len;
    std::memcpy(start, t, len);
  } else {
    for (U128 r = n; r != 0; r /= 10) *--start = static_cast<char>('0' + static_cast<int>(r % 10));
  }
  while (end - start < d + 1) *--start = '0';
  const auto whole = static_cast<std::size_t>(end - start - d);
  char* at = b;
  if (negative) *at++ = '-';
  std::memcpy(at, start, whole);
  at += whole;
  if (d > 0) {
    *at++ = '.';
    std::memcpy(at, start + whole, static_cast<std::size_t>(d));
    at += d;
  }
  return static_cast<int>(at - b);
}

// Decimal digits of n (1 for 0).
int digit_count(std::uint64_t n) {
  // 2^(b-1) <= n < 2^b has t or t + 1 digits, t = b log10(2) (1233 / 2^12)
  const int b = 64 - std::countl_zero(n | 1);
  const int t = (b * 1233) >> 12;
  return n == 0 ? 1 : t + (n >= kPow10[static_cast<std::size_t>(t)] ? 1 : 0);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last two digits of n just before `end`; returns n / 100.
std::uint64_t pair_back(char*& end, std::uint64_t n) {
  const auto r = static_cast<std::size_t>(n % 100);
  end -= 2;
  end[0] = kPairs[2 * r];
  end[1] = kPairs[2 * r + 1];
  return n / 100;
}

// Writes every digit of n (at least one) backward, ending just before
// `end`; returns the first of them.
char* whole_back(char* end, std::uint64_t n) {
  while (n >= 100) n = pair_back(end, n);
  if (n >= 10) {
    pair_back(end, n);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// The fixed text of n / 10^d with the given sign (n below 2^64, d <= 19)
// right-aligned in the w blank columns at p, as fit_fixed and right make it:
// [-]I.DDD (I. for d = 0), the zero before the point dropped when the text
// would not fit otherwise. False, and nothing written, when it does not fit
// w.
[[gnu::always_inline]] inline bool scaled_at(char* p, bool negative, std::uint64_t n, int d,
                                             int w) {
  // The columns left for the digits before the point: n fits when its whole
  // part has that many digits or fewer (n < 10^(a + d); every n below 2^64
  // fits 20 or more), or, with none left, when the whole part is a zero to
  // drop.
  const int a = w - 1 - d - (negative ? 1 : 0);
  if (a < 0) return false;
  // (a + d < 20 is tested before it indexes the powers.)
  if (a == 0 ? n >= kPow10[static_cast<std::size_t>(d)]
             // NOLINTNEXTLINE(bugprone-misplaced-widening-cast)
             : a + d < 20 && n >= kPow10[static_cast<std::size_t>(a + d)])
    return false;
  char* q = p + w;
  if (d > 0) {
    int c = d;
    for (; c >= 2; c -= 2) n = pair_back(q, n);
    if (c == 1) {
      *--q = static_cast<char>('0' + n % 10);
      n /= 10;
    }
  }
  *--q = '.';
  if (n != 0) {
    q = whole_back(q, n);
  } else if (a > 0) {
    *--q = '0';
  }
  if (negative) *--q = '-';
  return true;
}

// Fixed form of v with d decimals, as to_chars writes it.
int fixed_digits(char* b, double v, int d) {
  Binary x;
  if (d <= kMaxExactDecimals && binary_of(v, x))
    return scaled_text(b, std::signbit(v), scaled(x, d), d);
  // to_chars rounds the exact binary value to nearest, ties to even, as
  // printf does.
  return static_cast<int>(std::to_chars(b, b + kBuf - 2, v, std::chars_format::fixed, d).ptr - b);
}

// For v != 0: k, the digits before the point of v rounded to d significant
// digits (-1 below 0.1, d + 1 from 10^d on), and n = |v| x 10^(d - k)
// rounded, its digits. False when the value is left to to_chars.
bool rounded_significant(double v, int d, int& k, U128& n) {
  Binary x;
  if (d + 1 > kMaxExactDecimals || !binary_of(v, x) || x.m == 0) return false;
  // N(k) = |v| x 10^(d - k) rounded falls as k grows; the value rounded to
  // d significant digits has k digits before the point for the first k with
  // N(k) < 10^d (a carry to 10^d means one digit more), and no k below the
  // digits of 2^e2 qualifies. Rounded at d + 1 decimals (k = -1), a result
  // short of 10^d is below 0.1.
  const U128 high = kPow10[static_cast<std::size_t>(d)];
  k = std::clamp(digits_at_least(x), -1, d);
  n = scaled(x, d - k);
  while (n >= high) {
    if (k == d) {
      k = d + 1;
      break;
    }
    ++k;
    n = scaled(x, d - k);
  }
  return true;
}

// The fixed text of fixed_digits made to fit w: F w.0 still writes its
// point; the zero before the point is dropped when the text would not fit w
// otherwise.
int fit_fixed(char* b, int n, int w, int d) {
  if (d == 0) b[n++] = '.';
  b[n] = '\0';
  if (n > w) {
    int z = b[0] == '-' ? 1 : 0;
    if (b[z] == '0' && b[z + 1] == '.') {
      std::memmove(b + z, b + z + 1, static_cast<std::size_t>(n - z));
      --n;
    }
  }
  return n;
}

// Fixed form into b; returns its length, the zero before the point dropped
// when the text would not fit w otherwise.
int fixed_text(char* b, double v, int w, int d) {
  if (d > 100) d = 100;
  if (std::fabs(v) >= 1e300) return kBuf;  // never fits
  return fit_fixed(b, fixed_digits(b, v, d), w, d);
}

}  // namespace

void stars_field(char* p, int w) { stars(p, w); }

void int_field(char* p, long long v, int w) {
  const bool negative = v < 0;
  const std::uint64_t u =
      negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (digit_count(u) + (negative ? 1 : 0) > w) return stars(p, w);
  char* q = whole_back(p + w, u);
  if (negative) q[-1] = '-';
}

void fixed_field(char* p, double v, int w, int d) {
  Binary x;
  if (d <= kMaxExactDecimals && binary_of(v, x)) {  // finite, below 2^53
    const U128 n = scaled(x, d);
    if ((n >> 64) == 0) {
      if (!scaled_at(p, std::signbit(v), static_cast<std::uint64_t>(n), d, w)) stars(p, w);
      return;
    }
  }
  if (!std::isfinite(v)) return non_finite(p, v, w);
  char b[kBuf];
  int n = fixed_text(b, v, w, d);
  right(p, b, n, w);
}

void exp_field(char* p, double v, int w, int d) {
  if (!std::isfinite(v)) return non_finite(p, v, w);
  if (d < 1) d = 1;
  if (d > 60) d = 60;
  // the d significant digits and the exponent of 0.DDDD x 10^ex
  const bool neg = std::signbit(v);
  char digits[64];
  int ex = 0;
  int k = 0;
  U128 n;
  if (v == 0) {
    std::memset(digits, '0', static_cast<std::size_t>(d));
  } else if (exponent_digits(v, d, k, n)) {
    auto m = static_cast<std::uint64_t>(n);
    for (int i = d - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + m % 10);
      m /= 10;
    }
    ex = k;
  } else {
    char e[96];
    *std::to_chars(e, e + sizeof e - 1, v, std::chars_format::scientific, d - 1).ptr = '\0';
    // e: [-]D.DDDe[+-]XX
    const char* at = e + (neg ? 1 : 0);
    int nd = 0;
    for (; *at != 'e'; ++at)
      if (*at != '.') digits[nd++] = *at;
    ex = std::atoi(at + 1) + 1;
  }
  // E+XX, or +XXX for a three-digit exponent
  const int ax = ex < 0 ? -ex : ex;
  const char sign = ex < 0 ? '-' : '+';
  char tail[4];
  if (ax <= 99) {
    tail[0] = 'E';
    tail[1] = sign;
    tail[2] = static_cast<char>('0' + ax / 10);
    tail[3] = static_cast<char>('0' + ax % 10);
  } else if (ax <= 999) {
    tail[0] = sign;
    tail[1] = static_cast<char>('0' + ax / 100);
    tail[2] = static_cast<char>('0' + ax / 10 % 10);
    tail[3] = static_cast<char>('0' + ax % 10);
  } else {
    return stars(p, w);
  }
  const int len = (neg ? 1 : 0) + 1 + d + 4;  // without the leading zero
  if (len > w) return stars(p, w);
  const bool zero_lead = len + 1 <= w;
  char* at = p + w - len - (zero_lead ? 1 : 0);
  if (neg) *at++ = '-';
  if (zero_lead) *at++ = '0';
  *at++ = '.';
  std::memcpy(at, digits, static_cast<std::size_t>(d));
  std::memcpy(at + d, tail, 4);
}

void gen_field(char* p, double v, int w, int d) {
  if (!std::isfinite(v)) return non_finite(p, v, w);
  if (d < 1) d = 1;
  if (d > 60) d = 60;
  char b[kBuf];
  int n;
  int k = 0;  // digits before the point
  U128 digits;
  // the fixed form of n / 10^decimals in w - 4 columns, the 4 after them
  // left blank
  const auto fixed_form = [&](std::uint64_t scaled_value, int decimals) {
    if (!scaled_at(p, std::signbit(v), scaled_value, decimals, w - 4)) stars(p, w);
  };
  if (v == 0.0) {
    if (d - 1 <= kMaxExactDecimals) return fixed_form(0, d - 1);
    n = fixed_text(b, v, w - 4, d - 1);
  } else if (rounded_significant(v, d, k, digits)) {
    if (k < 0 || k > d) return exp_field(p, v, w, d);
    if ((digits >> 64) == 0) return fixed_form(static_cast<std::uint64_t>(digits), d - k);
    n = fit_fixed(b, scaled_text(b, std::signbit(v), digits, d - k), w - 4, d - k);
  } else {
    char e[96];
    *std::to_chars(e, e + sizeof e - 1, v, std::chars_format::scientific, d - 1).ptr = '\0';
    k = std::atoi(std::strchr(e, 'e') + 1) + 1;
    if (k < 0 || k > d) return exp_field(p, v, w, d);
    n = fixed_text(b, v, w - 4, d - k);
  }
  if (n > w - 4) return stars(p, w);
  right(p, b, n, w - 4);
}

void text_field(char* p, std::string_view s, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (s.size() >= width) {
    copy_text(p, s.data(), width);
  } else {
    copy_text(p + (width - s.size()), s.data(), s.size());
  }
}

void put_int(std::string& out, long long v, int w) {
  out.append(static_cast<std::size_t>(w), ' ');
  int_field(out.data() + out.size() - w, v, w);
}

void put_text(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
  }
}

}  // namespace lysim::layout
