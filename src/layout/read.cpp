// Reading lines with a layout: the fields' text converted into the targets,
// left to right, with a message naming the file, the line and the columns
// of a field that does not hold what its target needs.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "base/errors.hpp"
#include "layout/layout.hpp"
#include "layout/walk.hpp"

namespace lysim::layout {

namespace {

using Kind = Layout::Item::Kind;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field's characters without blanks, in b; -1 if too long.
int squeeze(std::string_view f, char* b, int cap) {
  int n = 0;
  for (char c : f) {
    if (c == ' ' || c == '\t') continue;
    if (n >= cap - 1) return -1;
    b[n++] = c;
  }
  b[n] = '\0';
  return n;
}

// Rewrites a real field (blanks gone) as "[-]digits e exp" with the implied
// decimals applied; false if the text is not a number.
bool normalise(const char* s, int n, int d, char* b, int cap) {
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
  // at least 16 places are left for 'e', the exponent (at most 8
  // characters with its sign) and the end
  b[o++] = 'e';
  *std::to_chars(b + o, b + cap - 1, ex).ptr = '\0';
  return true;
}

class Reader {
 public:
  Reader(std::span<const Target> targets, LineSource* src, std::string_view line,
         std::string_view file, int line_no, std::string_view what,
         std::span<const std::string> names)
      : targets_(targets),
        src_(src),
        line_(line),
        file_(file),
        line_no_(line_no),
        what_(what),
        names_(names) {}

  bool field(const Layout::Item& it) {
    if (next_ >= targets_.size()) return false;
    const Target& t = targets_[next_++];
    const std::size_t w =
        it.w < 0 ? (pos_ < line_.size() ? line_.size() - pos_ : 0) : static_cast<std::size_t>(it.w);
    const std::string_view f = pos_ < line_.size() ? line_.substr(pos_, w) : std::string_view{};
    std::visit([&](auto* p) { store(it, w, f, *p); }, t.to);
    pos_ += w;
    return true;
  }
  void new_line() {
    if (src_ == nullptr) throw std::invalid_argument("layout reads past its single line");
    line_ = src_->next(what_);
    line_no_ = src_->line_number();
    pos_ = 0;
  }
  void skip(int n) { pos_ += static_cast<std::size_t>(n); }
  void literal(const Layout::Item& it) {
    pos_ += it.text.size() * static_cast<std::size_t>(it.repeat);
  }
  bool more() const { return next_ < targets_.size(); }

 private:
  // Text targets receive exactly w characters, a short line padded with
  // blanks.
  void store(const Layout::Item&, std::size_t w, std::string_view f, std::string& s) const {
    s.assign(f);
    s.append(w - f.size(), ' ');
  }

  // A number into an int, float or double; blanks alone read as zero.
  template <class T>
  void store(const Layout::Item& it, std::size_t, std::string_view f, T& v) const {
    char s[160];
    const int n = squeeze(f, s, sizeof s);
    const char* expected =
        it.kind == Kind::Int && std::is_same_v<T, int> ? "an integer" : "a number";
    if (n < 0) bad(it.w, f, expected);
    if (n == 0) {
      v = T{0};
      return;
    }
    if (it.kind == Kind::Int || it.kind == Kind::Text) {
      // optional sign and digits
      int i = 0;
      bool neg = false;
      if (s[0] == '+' || s[0] == '-') neg = s[i++] == '-';
      if (i >= n) bad(it.w, f, expected);
      long long k = 0;
      for (; i < n; ++i) {
        if (!is_digit(s[i])) bad(it.w, f, expected);
        k = k * 10 + (s[i] - '0');
        if (k > 1000000000000000LL) bad(it.w, f, expected);
      }
      if (neg) k = -k;
      if constexpr (std::is_same_v<T, int>) {
        if (k > std::numeric_limits<int>::max() || k < std::numeric_limits<int>::min())
          bad(it.w, f, expected);
      }
      v = static_cast<T>(k);
      return;
    }
    char b[200];
    if (!normalise(s, n, it.d, b, sizeof b)) bad(it.w, f, expected);
    if constexpr (std::is_same_v<T, float>) {
      const float x = std::strtof(b, nullptr);  // straight to float: one rounding
      if (std::isinf(x)) bad(it.w, f, "a number in range");
      v = x;
    } else if constexpr (std::is_same_v<T, double>) {
      const double x = std::strtod(b, nullptr);
      if (std::isinf(x)) bad(it.w, f, "a number in range");
      v = x;
    } else {
      const double x = std::strtod(b, nullptr);
      if (!(std::fabs(x) < 2147483648.0)) bad(it.w, f, "a number in range");
      v = static_cast<int>(x);  // truncates toward zero
    }
  }

  // The field being read (target next_ - 1) starts at column pos_ + 1.
  [[noreturn]] void bad(int w, std::string_view found, const char* expected) const {
    while (!found.empty() && (found.front() == ' ' || found.front() == '\t'))
      found.remove_prefix(1);
    while (!found.empty() && (found.back() == ' ' || found.back() == '\t')) found.remove_suffix(1);
    std::string m;
    if (!file_.empty()) m += file_;
    if (line_no_ > 0) {
      if (!m.empty()) m += ':';
      m += std::to_string(line_no_);
    }
    if (!m.empty()) m += ": ";
    std::string cols = "columns " + std::to_string(pos_ + 1) + '-' +
                       std::to_string(pos_ + static_cast<std::size_t>(w));
    const bool named = next_ >= 1 && next_ - 1 < names_.size() && !names_[next_ - 1].empty();
    if (named) cols = names_[next_ - 1] + " (" + cols + ")";
    if (!what_.empty()) {
      m += what_;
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

  std::span<const Target> targets_;
  LineSource* src_;  // null: a single line
  std::string_view line_;
  std::string_view file_;
  int line_no_;
  std::string_view what_;
  std::span<const std::string> names_;  // names of the targets, if given
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace

void Layout::read(LineSource& in, std::span<const Target> targets, std::string_view what) const {
  Reader rd(targets, &in, {}, in.name(), 0, what, {});
  rd.new_line();
  run(rd);
}

void Layout::read_line(std::string_view line, std::span<const Target> targets,
                       std::string_view file, int line_number, std::string_view what,
                       std::span<const std::string> field_names) const {
  // Targets left at the end of the line throw: a single line has no next.
  Reader rd(targets, nullptr, line, file, line_number, what, field_names);
  run(rd);
}

}  // namespace lysim::layout
