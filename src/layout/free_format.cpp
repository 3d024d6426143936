// Free-format (list-directed) console lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layout/layout.hpp"
#include "layout/number_text.hpp"

namespace lysim::layout {

// Builds one console line by appending the leading text and then the values in order, with no
// newline at the end. Integers take width 12, texts go in as they are, and reals are rounded to
// float first and take width 17.
std::string free_format(std::string_view text, std::initializer_list<Value> values) {
  std::string out;
  // Returning here keeps values.begin() below from being dereferenced on an empty list.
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
        out.append(v.text());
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
        // Digits before the point, read after rounding so that a carry counts: 123.5 gives
        // 1.23500000e+02, k = 3 and 6 decimals; 0.05 gives k = -1 and the exponent form.
        int k = std::atoi(std::strchr(b, 'e') + 1) + 1;
        if (r == 0.0 || (k >= 0 && k <= 9)) {
          int dec = r == 0.0 ? 8 : 9 - k;
          // With k = 9 no decimals remain and printf writes no point, so the format adds it.
          n = std::snprintf(b, sizeof b, dec == 0 ? "%.*f.    " : "%.*f    ", dec, r);
        } else {
          char e[32];
          std::snprintf(e, sizeof e, "%.8e", r);
          char* x = std::strchr(e, 'e');
          *x = '\0';
          int ex = std::atoi(x + 1);
          // The sign is written apart so that %02d pads the magnitude alone.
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
