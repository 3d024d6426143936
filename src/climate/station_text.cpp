// Quantised values and the text of the three climate files of a station.
#include "climate/station_text.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lysim::climate {
namespace {

constexpr std::array<std::int64_t, 19> kPow10 = [] {
  std::array<std::int64_t, 19> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
constexpr std::int64_t pow10(int k) { return kPow10[static_cast<std::size_t>(k)]; }

// The columns r / 10^d takes with d decimals, without the optional zero
// before the point.
int columns(std::int64_t r, int d) {
  std::uint64_t a = r < 0 ? 0 - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r);
  int digits = 1;
  for (; a >= 10; a /= 10) ++digits;
  return (r < 0 ? 1 : 0) + std::max(digits - d, 0) + 1 + d;
}

// The decimals field f writes q with: the most that fit, of those that
// drop only zero digits of q; -1 when none fits.
int written_decimals(std::int64_t q, Field f) {
  for (int d = f.decimals; d >= 0; --d) {
    const std::int64_t p = pow10(f.decimals - d);
    if (q % p != 0) return -1;
    if (columns(q / p, d) <= f.width) return d;
  }
  return -1;
}

// Writes quantised value q as field f writes it into the f.width columns at
// `at`; returns the column after them, or nullptr when it does not fit.
char* put_field(char* at, std::int64_t q, Field f) {
  int d = f.decimals;
  const std::int64_t whole = pow10(f.decimals);
  // Nearly every value fits with all its decimals.
  if (!(q >= 0 ? q < pow10(f.width - 1) : -q < pow10(f.width - 2))) d = written_decimals(q, f);
  if (d < 0) return nullptr;
  const std::int64_t r = d == f.decimals ? q : q / (whole / pow10(d));
  // Built from the right: the decimals, the point, the whole part (a zero
  // when it is none and there is room), the sign; blanks before.
  char* const end = at + f.width;
  char* p = end;
  std::uint64_t a = r < 0 ? 0 - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r);
  for (int i = 0; i < d; ++i, a /= 10) *--p = static_cast<char>('0' + a % 10);
  *--p = '.';
  const int sign = r < 0 ? 1 : 0;
  if (a == 0 && (end - p) + sign < f.width) *--p = '0';
  for (; a > 0; a /= 10) *--p = static_cast<char>('0' + a % 10);
  if (sign) *--p = '-';
  while (p > at) *--p = ' ';
  return end;
}

// num / den rounded to the nearest whole number, a half away from zero.
std::int64_t rounded_ratio(std::int64_t num, std::int64_t den) {
  const std::int64_t a = num < 0 ? -num : num;
  const std::int64_t r = (2 * a + den) / (2 * den);
  return num < 0 ? -r : r;
}

bool is_leap(int year) { return year % 4 == 0; }

// Month (1..12) of day `doy` (1..366) of a year.
int month_of(int doy, bool leap) {
  static constexpr int last_day[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (int m = 0; m < 12; ++m) {
    const int last = last_day[m] + (leap && m >= 1 ? 1 : 0);
    if (doy <= last) return m + 1;
  }
  return 12;
}

[[noreturn]] void does_not_fit(std::int64_t q, Field f) {
  throw std::logic_error("climate text: value " + std::to_string(q) + " does not fit F" +
                         std::to_string(f.width) + "." + std::to_string(f.decimals));
}

void append_checked(std::string& out, std::int64_t q, Field f) {
  if (!append_field(out, q, f)) does_not_fit(q, f);
}

// An integer right-aligned in `width` columns at `at` (it fits).
char* put_int(char* at, long long v, int width) {
  const std::string t = std::to_string(v);
  char* p = std::fill_n(at, std::max(width - static_cast<int>(t.size()), 0), ' ');
  return std::copy(t.begin(), t.end(), p);
}

std::string header(const std::string& title, std::span<const std::int64_t> values) {
  std::string h = " 7\n 2\n";
  h += title.substr(0, 40);
  h += '\n';
  for (std::int64_t v : values) append_checked(h, v, kHeaderField);
  h += '\n';
  return h;
}

// The year blocks of one file: 37 lines a year, each the year in
// `year_width` columns and ten days in fields `f` (fewer on line 37).
template <class T>
void append_blocks(std::string& out, const StationSeries& s, std::span<const T> values,
                   int year_width, Field f) {
  std::size_t day = 0;
  std::array<char, 128> text{};  // one line
  for (int y = s.first_year; y < s.first_year + s.years; ++y) {
    const int n = days_in_year(y);
    for (int line = 0; line < 37; ++line) {
      char* p = put_int(text.data(), y, year_width);
      for (int k = 10 * line; k < 10 * line + 10 && k < n; ++k) {
        const std::int64_t q = values[day + static_cast<std::size_t>(k)];
        p = put_field(p, q, f);
        if (!p) does_not_fit(q, f);
      }
      *p++ = '\n';
      out.append(text.data(), p);
    }
    day += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::int64_t> quantise(double v, Field f) {
  if (!std::isfinite(v) || std::abs(v) >= 1e12) return std::nullopt;
  // Nearly every value: all decimals, a digit fewer than the field's width
  // (the point takes one column; a minus sign one more).
  const std::int64_t r = std::llround(v * static_cast<double>(pow10(f.decimals)));
  if (r >= 0 ? r < pow10(f.width - 1) : -r < pow10(f.width - 2)) return r;
  for (int d = f.decimals; d >= 0; --d) {
    const std::int64_t p = pow10(f.decimals - d);
    const std::int64_t q = std::llround(v * static_cast<double>(pow10(d))) * p;
    if (written_decimals(q, f) >= 0) return q;
  }
  return std::nullopt;
}

std::optional<std::int64_t> quantise_ratio(std::int64_t num, std::int64_t den, Field f) {
  for (int d = f.decimals; d >= 0; --d) {
    const std::int64_t p = pow10(f.decimals - d);
    const std::int64_t q = rounded_ratio(num, den * p) * p;
    if (written_decimals(q, f) >= 0) return q;
  }
  return std::nullopt;
}

bool append_field(std::string& out, std::int64_t q, Field f) {
  char text[32];
  char* end = put_field(text, q, f);
  if (!end) return false;
  out.append(text, end);
  return true;
}

int days_in_year(int year) { return is_leap(year) ? 366 : 365; }

bool gregorian_leap_differs(int year) { return year % 100 == 0 && year % 400 != 0; }

void compute_normals(StationSeries& s) {
  std::array<std::int64_t, 12> precip_total{}, temp_total{}, temp_days{};
  std::size_t day = 0;
  for (int y = s.first_year; y < s.first_year + s.years; ++y) {
    const int n = days_in_year(y);
    for (int doy = 1; doy <= n; ++doy, ++day) {
      const int m = month_of(doy, is_leap(y)) - 1;
      precip_total[static_cast<std::size_t>(m)] += s.precipitation[day];
      temp_total[static_cast<std::size_t>(m)] += s.temperature[day];
      ++temp_days[static_cast<std::size_t>(m)];
    }
  }
  for (std::size_t m = 0; m < 12; ++m) {
    // Precipitation: 0.01 mm, as the header's field; temperature: 0.1 deg C
    // to the header's 0.01.
    s.precipitation_normals[m] =
        s.years > 0 ? quantise_ratio(precip_total[m], s.years, kHeaderField).value_or(0) : 0;
    s.temperature_normals[m] =
        temp_days[m] > 0
            ? quantise_ratio(10 * temp_total[m], temp_days[m], kHeaderField).value_or(0)
            : 0;
  }
}

StationTexts station_texts(const StationSeries& s) {
  StationTexts t;
  // 37 lines a year of the year field and ten fields, after the header.
  const auto size = [&](int year_width, Field f) {
    return 200 + 37 * static_cast<std::size_t>(s.years) *
                     static_cast<std::size_t>(year_width + 10 * f.width + 1);
  };
  t.precipitation.reserve(size(10, kPrecipField));
  t.temperature.reserve(size(5, kTemperatureField));
  t.solar.reserve(size(5, kSolarField));
  t.precipitation = header(s.precipitation_title, s.precipitation_normals);
  append_blocks(t.precipitation, s, s.precipitation, 10, kPrecipField);
  t.temperature = header(s.temperature_title, s.temperature_normals);
  append_blocks(t.temperature, s, s.temperature, 5, kTemperatureField);
  const std::array<std::int64_t, 1> latitude{s.latitude};
  t.solar = header(s.solar_title, latitude);
  append_blocks(t.solar, s, s.solar, 5, kSolarField);
  return t;
}

}  // namespace lysim::climate
