// Quantised values and the text of the three climate files of a station.
#include "climate/station_text.hpp"

#include <cmath>
#include <stdexcept>

namespace lysim::climate {
namespace {

constexpr std::int64_t pow10(int k) {
  std::int64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// The text of r / 10^d with d decimals, the zero before the point only when
// there is room for it in `width`.
std::string fixed_text(std::int64_t r, int d, int width) {
  const bool negative = r < 0;
  std::string digits = std::to_string(negative ? -r : r);
  if (d > 0 && static_cast<int>(digits.size()) < d)
    digits.insert(0, static_cast<std::size_t>(d) - digits.size(), '0');
  const std::size_t int_digits = digits.size() - static_cast<std::size_t>(d);
  std::string t = negative ? "-" : "";
  t += digits.substr(0, int_digits);
  t += '.';
  t += digits.substr(int_digits);
  if (int_digits == 0 && static_cast<int>(t.size()) < width) t.insert(negative ? 1 : 0, 1, '0');
  return t;
}

// The decimals field f writes q with: the most that fit, of those that
// drop only zero digits of q; -1 when none fits.
int written_decimals(std::int64_t q, Field f) {
  for (int d = f.decimals; d >= 0; --d) {
    const std::int64_t p = pow10(f.decimals - d);
    if (q % p != 0) return -1;
    if (static_cast<int>(fixed_text(q / p, d, f.width).size()) <= f.width) return d;
  }
  return -1;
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

void append_checked(std::string& out, std::int64_t q, Field f) {
  if (!append_field(out, q, f))
    throw std::logic_error("climate text: value " + std::to_string(q) + " does not fit F" +
                           std::to_string(f.width) + "." + std::to_string(f.decimals));
}

void append_int(std::string& out, long long v, int width) {
  const std::string t = std::to_string(v);
  if (static_cast<int>(t.size()) < width)
    out.append(static_cast<std::size_t>(width) - t.size(), ' ');
  out += t;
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
  for (int y = s.first_year; y < s.first_year + s.years; ++y) {
    const int n = days_in_year(y);
    for (int line = 0; line < 37; ++line) {
      append_int(out, y, year_width);
      for (int k = 10 * line; k < 10 * line + 10 && k < n; ++k)
        append_checked(out, values[day + static_cast<std::size_t>(k)], f);
      out += '\n';
    }
    day += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::int64_t> quantise(double v, Field f) {
  if (!std::isfinite(v) || std::abs(v) >= 1e12) return std::nullopt;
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
  const int d = written_decimals(q, f);
  if (d < 0) return false;
  const std::string t = fixed_text(q / pow10(f.decimals - d), d, f.width);
  out.append(static_cast<std::size_t>(f.width) - t.size(), ' ');
  out += t;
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
