// Parsing of layout texts and the writing and reading of lines with them.
#include "layout/layout.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "state/errors.hpp"

namespace lysim::layout {

using Kind = Layout::Item::Kind;

// ---------------------------------------------------------------- parsing --

namespace {

class Parser {
 public:
  Parser(std::string_view text, std::vector<Layout::Item>& items) : t_(text), items_(items) {}

  void parse() {
    skip_blanks();
    expect('(');
    list(')');
    skip_blanks();
    if (p_ != t_.size()) fail("text after the closing parenthesis");
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument("layout \"" + std::string(t_) + "\": " + why + " at position " +
                                std::to_string(p_ + 1));
  }
  void skip_blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_;
  }
  char peek() {
    skip_blanks();
    return p_ < t_.size() ? t_[p_] : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++p_;
  }
  bool digit() { return p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9'; }
  int number() {
    skip_blanks();
    if (!digit()) fail("number expected");
    int n = 0;
    while (digit()) {
      n = n * 10 + (t_[p_++] - '0');
      if (n > 100000) fail("number too large");
    }
    return n;
  }

  // Items up to `close`; commas are optional separators, '/' separates too.
  void list(char close) {
    for (;;) {
      char c = peek();
      if (c == close) {
        ++p_;
        return;
      }
      if (c == ',') {
        ++p_;
        continue;
      }
      if (c == '\0') fail("missing closing parenthesis");
      item();
    }
  }

  void item() {
    int repeat = 1;
    bool counted = false;
    if (digit()) {
      repeat = number();
      counted = true;
    }
    char c = peek();
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    Layout::Item it;
    it.repeat = repeat;
    if (c == '(') {
      ++p_;
      std::size_t at = items_.size();
      it.kind = Kind::Group;
      items_.push_back(it);
      list(')');
      items_[at].end = static_cast<int>(items_.size());
      return;
    }
    ++p_;
    switch (c) {
      case '/':
        it.kind = Kind::Slash;
        break;
      case 'X':
        it.kind = Kind::Skip;
        it.w = repeat;
        it.repeat = 1;
        break;
      case '\'':
      case '"':
        it.kind = Kind::Literal;
        for (;;) {
          if (p_ >= t_.size()) fail("unterminated literal");
          if (t_[p_] == c) {
            if (p_ + 1 < t_.size() && t_[p_ + 1] == c) {
              it.text.push_back(c);
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          it.text.push_back(t_[p_++]);
        }
        break;
      case 'A':
        it.kind = Kind::Text;
        it.w = digit() ? number() : -1;
        break;
      case 'I':
        it.kind = Kind::Int;
        it.w = number();
        if (p_ < t_.size() && t_[p_] == '.') {  // Iw.m: minimum digits, not used here
          ++p_;
          number();
        }
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        it.kind = c == 'F' ? Kind::Fixed : c == 'G' ? Kind::Gen : Kind::Exp;
        it.w = number();
        if (p_ < t_.size() && t_[p_] == '.') {
          ++p_;
          it.d = number();
        } else {
          fail("Fw.d, Ew.d and Gw.d need their decimals");
        }
        break;
      default:
        --p_;
        fail(counted ? "unknown item after repeat count" : "unknown item");
    }
    if (it.w == 0 && it.kind != Kind::Slash && it.kind != Kind::Literal) fail("zero width");
    items_.push_back(std::move(it));
  }

  std::string_view t_;
  std::size_t p_ = 0;
  std::vector<Layout::Item>& items_;
};

bool has_field(const std::vector<Layout::Item>& items, std::size_t from) {
  for (std::size_t i = from; i < items.size(); ++i) {
    Kind k = items[i].kind;
    if (k == Kind::Int || k == Kind::Fixed || k == Kind::Exp || k == Kind::Gen || k == Kind::Text)
      return true;
  }
  return false;
}

}  // namespace

Layout::Layout(std::string_view text) : text_(text) {
  Parser(text, items_).parse();
  for (std::size_t i = 0; i < items_.size();) {
    if (items_[i].kind == Kind::Group) {
      revert_ = static_cast<int>(i);
      i = static_cast<std::size_t>(items_[i].end);
    } else {
      ++i;
    }
  }
  revert_has_field_ = has_field(items_, static_cast<std::size_t>(revert_));
}

// ------------------------------------------------------------- formatting --

namespace {

// Numbers are formed in a stack buffer; the widest is a double in Fw.d.
constexpr int kBuf = 512;

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void right(std::string& out, const char* s, int len, int w) {
  if (len > w) return stars(out, w);
  out.append(static_cast<std::size_t>(w - len), ' ');
  out.append(s, static_cast<std::size_t>(len));
}

bool not_finite(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    right(out, "NaN", 3, w);
    return true;
  }
  if (std::isinf(v)) {
    const char* s = v < 0 ? (w >= 9 ? "-Infinity" : "-Inf") : (w >= 8 ? "Infinity" : "Inf");
    right(out, s, static_cast<int>(std::strlen(s)), w);
    return true;
  }
  return false;
}

void put_int(std::string& out, long long v, int w) {
  char b[32];
  int n = static_cast<int>(std::to_chars(b, b + sizeof b, v).ptr - b);
  right(out, b, n, w);
}

// ---- exact decimal rounding in integers ----
// Most values written are floats of modest size with a few decimals. For
// those, |v| x 10^d rounded to the nearest integer (ties to even) is
// computed exactly in 128-bit integers from the binary value, which gives
// the digits to_chars and printf give, without their general machinery.

using U128 = unsigned __int128;
constexpr int kMaxExactDecimals = 17;  // |v| < 2^53 times 10^17 stays below 2^110

constexpr std::array<std::uint64_t, kMaxExactDecimals + 1> kPow10 = [] {
  std::array<std::uint64_t, kMaxExactDecimals + 1> p{};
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

// |v| x 10^d rounded to nearest, ties to even (0 <= d <= kMaxExactDecimals).
U128 scaled(const Binary& v, int d) {
  const U128 x = U128{v.m} * kPow10[static_cast<std::size_t>(d)];  // < 2^110
  const int s = v.shift;
  if (s == 0) return x;
  if (s > 110) return 0;  // below one half
  const U128 q = x >> s;
  const U128 r = x - (q << s);
  const U128 half = U128{1} << (s - 1);
  return q + ((r > half || (r == half && (q & 1) != 0)) ? 1 : 0);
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
  // N(k) < 10^d (a carry to 10^d means one digit more). Rounded at d + 1
  // decimals (k = -1), a result short of 10^d is below 0.1.
  const U128 high = kPow10[static_cast<std::size_t>(d)];
  // Start from the digits of 2^e2 <= |v|: log10(2) is about 78913 / 2^18.
  const int e2 = 63 - std::countl_zero(x.m) - x.shift;
  k = std::clamp(((e2 * 78913) >> 18) + 1, -1, d);
  n = scaled(x, d - k);
  if (n < high) {
    while (k > -1) {
      const U128 before = scaled(x, d - (k - 1));
      if (before >= high) break;
      --k;
      n = before;
    }
  } else {
    do {
      if (k == d) {
        k = d + 1;
        break;
      }
      ++k;
      n = scaled(x, d - k);
    } while (n >= high);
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

void put_fixed(std::string& out, double v, int w, int d) {
  if (not_finite(out, v, w)) return;
  char b[kBuf];
  int n = fixed_text(b, v, w, d);
  right(out, b, n, w);
}

// Exponent form 0.d...dE+xx (a three-digit exponent drops the E).
void put_exp(std::string& out, double v, int w, int d) {
  if (not_finite(out, v, w)) return;
  if (d < 1) d = 1;
  if (d > 60) d = 60;
  char e[96];
  *std::to_chars(e, e + sizeof e - 1, v, std::chars_format::scientific, d - 1).ptr = '\0';
  // e: [-]D.DDDe[+-]XX
  const char* p = e;
  bool neg = *p == '-';
  if (neg) ++p;
  char digits[64];
  int nd = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  int x = std::atoi(p + 1);
  bool zero = true;
  for (int i = 0; i < nd; ++i) zero = zero && digits[i] == '0';
  int ex = zero ? 0 : x + 1;
  int ax = ex < 0 ? -ex : ex;
  char tail[8];
  if (ax <= 99)
    std::snprintf(tail, sizeof tail, "E%c%02d", ex < 0 ? '-' : '+', ax);
  else if (ax <= 999)
    std::snprintf(tail, sizeof tail, "%c%03d", ex < 0 ? '-' : '+', ax);
  else
    return stars(out, w);
  int tl = static_cast<int>(std::strlen(tail));
  int len = (neg ? 1 : 0) + 1 + nd + tl;  // without the leading zero
  if (len > w) return stars(out, w);
  bool zero_lead = len + 1 <= w;
  out.append(static_cast<std::size_t>(w - len - (zero_lead ? 1 : 0)), ' ');
  if (neg) out.push_back('-');
  if (zero_lead) out.push_back('0');
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(nd));
  out.append(tail, static_cast<std::size_t>(tl));
}

// Gw.d: fixed form in w-4 columns plus 4 blanks when the value rounded to d
// significant digits lies in [0.1, 10^d), or is zero; else Ew.d.
void put_gen(std::string& out, double v, int w, int d) {
  if (not_finite(out, v, w)) return;
  if (d < 1) d = 1;
  if (d > 60) d = 60;
  char b[kBuf];
  int n;
  int k = 0;  // digits before the point
  U128 digits;
  if (v == 0.0) {
    n = fixed_text(b, v, w - 4, d - 1);
  } else if (rounded_significant(v, d, k, digits)) {
    if (k < 0 || k > d) return put_exp(out, v, w, d);
    n = fit_fixed(b, scaled_text(b, std::signbit(v), digits, d - k), w - 4, d - k);
  } else {
    char e[96];
    *std::to_chars(e, e + sizeof e - 1, v, std::chars_format::scientific, d - 1).ptr = '\0';
    k = std::atoi(std::strchr(e, 'e') + 1) + 1;
    if (k < 0 || k > d) return put_exp(out, v, w, d);
    n = fixed_text(b, v, w - 4, d - k);
  }
  if (n > w - 4) return stars(out, w);
  right(out, b, n, w - 4);
  out.append(4, ' ');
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

struct Writer {
  const std::vector<Layout::Item>& items;
  std::string& out;
  std::span<const Value> values;
  std::size_t next = 0;
  int pending = 0;    // blanks of nX not yet written
  bool text = false;  // anything but nX written on this line

  void begin_chars() {
    if (pending > 0) out.append(static_cast<std::size_t>(pending), ' ');
    pending = 0;
    text = true;
  }
  // A line ends after its last written character; a line of nX alone keeps
  // its blanks.
  void end_line() {
    if (!text && pending > 0) out.append(static_cast<std::size_t>(pending), ' ');
    pending = 0;
    text = false;
    out.push_back('\n');
  }

  void field(const Layout::Item& it, const Value& v) {
    begin_chars();
    const int w = it.w;
    switch (it.kind) {
      case Kind::Int:
        if (v.kind == Value::Kind::Int) {
          put_int(out, v.i, w);
        } else if (v.kind == Value::Kind::Real && std::isfinite(v.r) && std::fabs(v.r) < 9.2e18) {
          put_int(out, static_cast<long long>(v.r), w);  // truncates toward zero
        } else {
          stars(out, w);
        }
        return;
      case Kind::Fixed:
      case Kind::Exp:
      case Kind::Gen: {
        if (v.kind == Value::Kind::Text) return stars(out, w);
        double r = v.kind == Value::Kind::Int ? static_cast<double>(v.i) : v.r;
        if (it.kind == Kind::Fixed) return put_fixed(out, r, w, it.d);
        if (it.kind == Kind::Exp) return put_exp(out, r, w, it.d);
        return put_gen(out, r, w, it.d);
      }
      case Kind::Text:
        if (v.kind == Value::Kind::Text) return put_text(out, v.s, w);
        {
          char b[64];
          int n = v.kind == Value::Kind::Int ? std::snprintf(b, sizeof b, "%lld", v.i)
                                             : std::snprintf(b, sizeof b, "%g", v.r);
          return put_text(out, std::string_view(b, static_cast<std::size_t>(n)), w);
        }
      default:
        return;
    }
  }

  // Writes items [from, to); false when a field found no value left.
  bool run(int from, int to) {
    for (int i = from; i < to; ++i) {
      const Layout::Item& it = items[static_cast<std::size_t>(i)];
      switch (it.kind) {
        case Kind::Group:
          for (int r = 0; r < it.repeat; ++r)
            if (!run(i + 1, it.end)) return false;
          i = it.end - 1;
          break;
        case Kind::Slash:
          for (int r = 0; r < it.repeat; ++r) end_line();
          break;
        case Kind::Skip:
          pending += it.w;
          break;
        case Kind::Literal:
          begin_chars();
          for (int r = 0; r < it.repeat; ++r) out.append(it.text);
          break;
        default:
          for (int r = 0; r < it.repeat; ++r) {
            if (next >= values.size()) return false;
            field(it, values[next++]);
          }
      }
    }
    return true;
  }
};

}  // namespace

void Layout::write(std::string& out, std::span<const Value> values) const {
  Writer wr{items_, out, values};
  const int n = static_cast<int>(items_.size());
  bool more = wr.run(0, n);
  // Values left at the end: a new line, and the layout again from its last
  // outer group.
  while (more && wr.next < values.size() && revert_has_field_) {
    wr.end_line();
    more = wr.run(revert_, n);
  }
  wr.end_line();
}

// ---------------------------------------------------------------- reading --

namespace {

struct Reader {
  const std::vector<Layout::Item>& items;
  std::span<const Target> targets;
  LineSource* src;  // null: a single line
  std::string_view line;
  std::string_view file;
  int line_no;
  std::string_view what;
  std::size_t next = 0;
  std::size_t pos = 0;
  std::span<const std::string> names = {};  // names of the targets, if given

  void new_line() {
    if (src == nullptr) throw std::invalid_argument("layout reads past its single line");
    line = src->next(what);
    line_no = src->line_number();
    pos = 0;
  }

  [[noreturn]] void bad(std::size_t col, int w, std::string_view found,
                        const char* expected) const {
    while (!found.empty() && (found.front() == ' ' || found.front() == '\t'))
      found.remove_prefix(1);
    while (!found.empty() && (found.back() == ' ' || found.back() == '\t')) found.remove_suffix(1);
    std::string m;
    if (!file.empty()) m += file;
    if (line_no > 0) {
      if (!m.empty()) m += ':';
      m += std::to_string(line_no);
    }
    if (!m.empty()) m += ": ";
    std::string cols = "columns " + std::to_string(col + 1) + '-' +
                       std::to_string(col + static_cast<std::size_t>(w));
    // The field being read is target next - 1.
    const bool named = next >= 1 && next - 1 < names.size() && !names[next - 1].empty();
    if (named) cols = names[next - 1] + " (" + cols + ")";
    if (!what.empty()) {
      m += what;
      m += named ? ", " + cols : " (" + cols + ")";
    } else {
      m += cols;
    }
    m += ": expected ";
    m += expected;
    m += ", found '";
    m += found;
    m += '\'';
    throw InputError(m);
  }

  // The field's characters without blanks, in b; false if too long.
  static int squeeze(std::string_view f, char* b, int cap) {
    int n = 0;
    for (char c : f) {
      if (c == ' ' || c == '\t') continue;
      if (n >= cap - 1) return -1;
      b[n++] = c;
    }
    b[n] = '\0';
    return n;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Rewrites a real field (blanks gone) as "[-]digits e exp" with the implied
  // decimals applied; false if the text is not a number.
  static bool normalise(const char* s, int n, int d, char* b, int cap) {
    int i = 0, o = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      if (s[i] == '-') b[o++] = '-';
      ++i;
    }
    int mant = 0, frac = 0;
    bool point = false;
    for (; i < n; ++i) {
      if (is_digit(s[i])) {
        if (o >= cap - 16) return false;
        b[o++] = s[i];
        ++mant;
        if (point) ++frac;
      } else if (s[i] == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (mant == 0) return false;
    long ex = 0;
    if (i < n) {
      char c = s[i];
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q')
        ++i;
      else if (c != '+' && c != '-')
        return false;
      bool eneg = false;
      if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
      if (i >= n) return false;
      for (; i < n; ++i) {
        if (!is_digit(s[i])) return false;
        if (ex < 100000) ex = ex * 10 + (s[i] - '0');
      }
      if (eneg) ex = -ex;
    }
    ex -= point ? frac : d;
    std::snprintf(b + o, static_cast<std::size_t>(cap - o), "e%ld", ex);
    return true;
  }

  void number(const Layout::Item& it, const Target& t, std::string_view f) {
    char s[160];
    int n = squeeze(f, s, sizeof s);
    const bool want_int = t.kind == Target::Kind::Int;
    const char* expected = it.kind == Kind::Int && want_int ? "an integer" : "a number";
    if (n < 0) bad(pos, it.w, f, expected);
    if (n == 0) {
      switch (t.kind) {
        case Target::Kind::Int:
          *static_cast<int*>(t.p) = 0;
          break;
        case Target::Kind::Real32:
          *static_cast<float*>(t.p) = 0.0f;
          break;
        case Target::Kind::Real64:
          *static_cast<double*>(t.p) = 0.0;
          break;
        default:
          break;
      }
      return;
    }
    if (it.kind == Kind::Int || it.kind == Kind::Text) {
      // optional sign and digits
      int i = 0;
      bool neg = false;
      if (s[0] == '+' || s[0] == '-') neg = s[i++] == '-';
      if (i >= n) bad(pos, it.w, f, expected);
      long long v = 0;
      for (; i < n; ++i) {
        if (!is_digit(s[i])) bad(pos, it.w, f, expected);
        v = v * 10 + (s[i] - '0');
        if (v > 1000000000000000LL) bad(pos, it.w, f, expected);
      }
      if (neg) v = -v;
      switch (t.kind) {
        case Target::Kind::Int:
          if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
            bad(pos, it.w, f, expected);
          *static_cast<int*>(t.p) = static_cast<int>(v);
          break;
        case Target::Kind::Real32:
          *static_cast<float*>(t.p) = static_cast<float>(v);
          break;
        case Target::Kind::Real64:
          *static_cast<double*>(t.p) = static_cast<double>(v);
          break;
        default:
          break;
      }
      return;
    }
    char b[200];
    if (!normalise(s, n, it.d, b, sizeof b)) bad(pos, it.w, f, expected);
    errno = 0;
    switch (t.kind) {
      case Target::Kind::Real32: {
        float v = std::strtof(b, nullptr);  // straight to float: one rounding
        if (std::isinf(v)) bad(pos, it.w, f, "a number in range");
        *static_cast<float*>(t.p) = v;
        break;
      }
      case Target::Kind::Real64: {
        double v = std::strtod(b, nullptr);
        if (std::isinf(v)) bad(pos, it.w, f, "a number in range");
        *static_cast<double*>(t.p) = v;
        break;
      }
      case Target::Kind::Int: {
        double v = std::strtod(b, nullptr);
        if (!(std::fabs(v) < 2147483648.0)) bad(pos, it.w, f, "a number in range");
        *static_cast<int*>(t.p) = static_cast<int>(v);  // truncates toward zero
        break;
      }
      default:
        break;
    }
  }

  void field(const Layout::Item& it, const Target& t) {
    std::size_t w =
        it.w < 0 ? (pos < line.size() ? line.size() - pos : 0) : static_cast<std::size_t>(it.w);
    std::string_view f = pos < line.size() ? line.substr(pos, w) : std::string_view{};
    if (t.kind == Target::Kind::Text) {
      auto& s = *static_cast<std::string*>(t.p);
      s.assign(f);
      s.append(w - f.size(), ' ');
    } else {
      number(it, t, f);
    }
    pos += w;
  }

  bool run(int from, int to) {
    for (int i = from; i < to; ++i) {
      const Layout::Item& it = items[static_cast<std::size_t>(i)];
      switch (it.kind) {
        case Kind::Group:
          for (int r = 0; r < it.repeat; ++r)
            if (!run(i + 1, it.end)) return false;
          i = it.end - 1;
          break;
        case Kind::Slash:
          for (int r = 0; r < it.repeat; ++r) new_line();
          break;
        case Kind::Skip:
          pos += static_cast<std::size_t>(it.w);
          break;
        case Kind::Literal:
          pos += it.text.size() * static_cast<std::size_t>(it.repeat);
          break;
        default:
          for (int r = 0; r < it.repeat; ++r) {
            if (next >= targets.size()) return false;
            field(it, targets[next++]);
          }
      }
    }
    return true;
  }
};

}  // namespace

void Layout::read(LineSource& in, std::span<const Target> targets, std::string_view what) const {
  Reader rd{items_, targets, &in, {}, in.name(), 0, what};
  rd.new_line();
  const int n = static_cast<int>(items_.size());
  bool more = rd.run(0, n);
  while (more && rd.next < targets.size() && revert_has_field_) {
    rd.new_line();
    more = rd.run(revert_, n);
  }
}

void Layout::read_line(std::string_view line, std::span<const Target> targets,
                       std::string_view file, int line_number, std::string_view what,
                       std::span<const std::string> field_names) const {
  Reader rd{items_, targets, nullptr, line, file, line_number, what};
  rd.names = field_names;
  const int n = static_cast<int>(items_.size());
  bool more = rd.run(0, n);
  if (more && rd.next < targets.size() && revert_has_field_) rd.new_line();  // throws
}

// ------------------------------------------------------------ free format --

std::string free_format(std::string_view text, std::initializer_list<Value> values) {
  std::string out;
  if (text.empty() && values.size() == 0) return out;
  // The blank that starts the line is the first column of a leading number.
  if (!text.empty() || values.begin()->kind == Value::Kind::Text) out.push_back(' ');
  out.append(text);
  for (const Value& v : values) {
    char b[64];
    switch (v.kind) {
      case Value::Kind::Int:
        put_int(out, v.i, 12);
        break;
      case Value::Kind::Text:
        out.append(v.s);
        break;
      case Value::Kind::Real: {
        // REAL(4): 9 significant digits, fixed form with 4 trailing blanks
        // for 0.1 <= |v| < 1e9, else 1P exponent form; in 17 columns.
        double r = static_cast<double>(static_cast<float>(v.r));
        int n;
        if (!std::isfinite(r)) {
          n = std::snprintf(b, sizeof b, "%s",
                            std::isnan(r) ? "NaN"
                            : r < 0       ? "-Infinity"
                                          : "Infinity");
          put_text(out, std::string_view(b, static_cast<std::size_t>(n)), 17);
          break;
        }
        std::snprintf(b, sizeof b, "%.8e", r);
        int k = std::atoi(std::strchr(b, 'e') + 1) + 1;
        if (r == 0.0 || (k >= 0 && k <= 9)) {
          int dec = r == 0.0 ? 8 : 9 - k;
          n = std::snprintf(b, sizeof b, dec == 0 ? "%.*f.    " : "%.*f    ", dec, r);
        } else {
          char e[32];
          std::snprintf(e, sizeof e, "%.8e", r);
          char* x = std::strchr(e, 'e');
          *x = '\0';
          int ex = std::atoi(x + 1);
          n = std::snprintf(b, sizeof b, "%sE%c%02d", e, ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
        }
        put_text(out, std::string_view(b, static_cast<std::size_t>(n)), 17);
        break;
      }
    }
  }
  return out;
}

}  // namespace lysim::layout
