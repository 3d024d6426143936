#pragma once
// Number text of the layout engine: the fields Iw, Fw.d, Ew.d, Gw.d and Aw
// of a line, right-aligned in w columns. A value too wide for its field is
// written as w stars; NaN and infinities are written as text.
//
// The *_field functions write a field into the w columns at `p`, which hold
// blanks when they are called (the writer of a line keeps its buffer
// blank, so the padding costs nothing); they change only the columns that
// are not blank. The put_* functions append a field to a string. Shared by
// the layout writer and the free-format console lines.
#include <cstring>
#include <string>
#include <string_view>

namespace lysim::layout {

void stars_field(char* p, int w);
void int_field(char* p, long long v, int w);
// Fixed point with d decimals; the zero before the point is dropped when the
// text would not fit w otherwise.
void fixed_field(char* p, double v, int w, int d);
// Exponent form 0.ddddE+xx (a three-digit exponent drops the E).
void exp_field(char* p, double v, int w, int d);
// Fixed form with d significant digits in w-4 columns and 4 blanks when the
// rounded value lies in [0.1, 10^d) or is zero, else Ew.d.
void gen_field(char* p, double v, int w, int d);
// Text right-aligned in w columns, cut to w (w >= 0).
void text_field(char* p, std::string_view s, int w);

// n characters from s to p: the short texts of a line (a marker, a
// literal) without a call.
inline void copy_text(char* p, const char* s, std::size_t n) {
  if (n > 16) return static_cast<void>(std::memcpy(p, s, n));
  for (std::size_t i = 0; i < n; ++i) p[i] = s[i];
}

void put_int(std::string& out, long long v, int w);
// Text right-aligned in w columns, cut to w; w < 0: as it is.
void put_text(std::string& out, std::string_view s, int w);

}  // namespace lysim::layout
