// Periods of the statistics, and the values of the cells over them.
#include "stats/periods.hpp"

#include <cstdio>
#include <string>

#include "base/errors.hpp"
#include "design/tables.hpp"

namespace lysim::stats {
namespace {

// Century years need division by 400: 2000 is a leap year, 1900 is not.
bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// `m` runs from 1 to 12 and indexes the table unchecked.
int month_days(long long y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// A month index is year x 12 + month - 1, so 24018 is 2001-07. Years of at most four digits keep
// the text at 7 characters.
std::string month_text(MonthIndex m) {
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02lld", m / 12, m % 12 + 1);
  return b;
}

// A date of the periods table: YYYY, YYYY-MM or YYYY-MM-DD, as the first
// month (`start`) or the last (`!start`) it covers. Empty on a malformed date,
// with `why`.
bool parse_date(const std::string& text, bool start, MonthIndex& month, std::string& why) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // n counts the parts read: 1 for a year, 2 with a month, 3 with a day. The extra %c makes it 4
  // when something follows the day, which is refused below.
  const int n = std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail);
  const bool digits_only = text.find_first_not_of("0123456789-") == std::string::npos;
  if (!digits_only || n < 1 || n > 3 || y < 1 || y > 9999 || (n >= 2 && (m < 1 || m > 12))) {
    why = "expected a date YYYY, YYYY-MM or YYYY-MM-DD";
    return false;
  }
  // A bare year covers all its months: 2001 is 2001-01 as a start and 2001-12 as an end.
  if (n == 1) m = start ? 1 : 12;
  if (n == 3) {
    if (d < 1 || d > month_days(y, m)) {
      why = "no such day";
      return false;
    }
    if (start && d != 1) {
      why = "a period starts on the first day of a month (the maps hold whole months)";
      return false;
    }
    // The last day follows the calendar: 2000-02-29 is accepted as an end, 2000-02-28 is not.
    if (!start && d != month_days(y, m)) {
      why = "a period ends on the last day of a month (the maps hold whole months)";
      return false;
    }
  }
  month = month_index(y, m);
  return true;
}

}  // namespace

// Both end months count, leap days included: 2000-01 to 2000-02 has 31 + 29 = 60 days.
int Period::days() const {
  int n = 0;
  for (MonthIndex m = first; m <= last; ++m) n += month_days(m / 12, static_cast<int>(m % 12) + 1);
  return n;
}

std::string Period::span() const { return month_text(first) + " to " + month_text(last); }

// The words "year" and "month" make one period per reported year or month; any other choice is
// read as the path of a CSV table. Table rows keep their order, and neither order nor overlap is
// checked here.
std::vector<Period> read_periods(const std::string& choice, const RunMaps& run) {
  const std::vector<int>& years = run.years();
  std::vector<Period> out;
  if (choice == "year") {
    for (int y : years) out.push_back({std::to_string(y), month_index(y, 1), month_index(y, 12)});
    return out;
  }
  if (choice == "month") {
    if (!run.has_monthly())
      throw InputError("--periods month: " + run.path() +
                       " holds no monthly values; run lysim with --maps-monthly");
    for (int y : years)
      for (int m = 1; m <= 12; ++m)
        out.push_back({month_text(month_index(y, m)), month_index(y, m), month_index(y, m)});
    return out;
  }
  const builder::CsvTable t =
      builder::read_csv(choice, "periods table", {"period", "start", "end"});
  const int c_period = t.column("period"), c_start = t.column("start"), c_end = t.column("end");
  // Problems are gathered over all rows and thrown together at the end, so one run shows them all.
  // Each row reports its first problem only.
  std::string errors;
  auto problem = [&](int line, const std::string& what) {
    errors += "\n  " + choice + ":" + std::to_string(line) + ": " + what;
  };
  for (const auto& row : t.rows) {
    Period p;
    p.line = row.line;
    p.label = row.cells[static_cast<std::size_t>(c_period)];
    const std::string& s = row.cells[static_cast<std::size_t>(c_start)];
    const std::string& e = row.cells[static_cast<std::size_t>(c_end)];
    std::string why;
    if (p.label.empty()) {
      problem(row.line, "period: expected a name, found nothing");
      continue;
    }
    if (!parse_date(s, true, p.first, why)) {
      problem(row.line, "start: " + why + ", found '" + s + "'");
      continue;
    }
    if (!parse_date(e, false, p.last, why)) {
      problem(row.line, "end: " + why + ", found '" + e + "'");
      continue;
    }
    if (p.last < p.first) {
      problem(row.line, "period " + p.label + " ends (" + e + ") before it starts (" + s + ")");
      continue;
    }
    bool inside = true;
    // Every calendar year the period touches must be reported, not just the first and last, since
    // period_values looks up each of them.
    for (MonthIndex y = p.first / 12; y <= p.last / 12; ++y)
      inside = inside && run.year_position(y) >= 0;
    if (!inside) {
      problem(row.line, "period " + p.label + " (" + p.span() + ") lies outside the run's years " +
                            std::to_string(years.front()) + " to " + std::to_string(years.back()));
      continue;
    }
    // Part of a year can only be summed from monthly values, so such a period is refused here when
    // the run has none.
    if (!p.whole_years() && !run.has_monthly()) {
      problem(row.line, "period " + p.label + " (" + p.span() +
                            ") is not of whole calendar years, and " + run.path() +
                            " holds no monthly values (run lysim with --maps-monthly)");
      continue;
    }
    out.push_back(p);
  }
  // A table without rows would otherwise return no periods silently.
  if (out.empty() && errors.empty()) problem(1, "no period");
  if (!errors.empty()) throw InputError("periods table " + choice + ":" + errors);
  return out;
}

// Quantities numbered from kMonthlyQuantityCount on fit only when every period is made of whole
// years, as period_values then needs no monthly values.
bool quantity_fits(int q, const std::vector<Period>& periods) {
  if (q < kMonthlyQuantityCount) return true;
  for (const Period& p : periods)
    if (!p.whole_years()) return false;
  return true;
}

// Returns one total per cell, in the order of the run's cells. The period must lie within the
// reported years, which read_periods ensures, and the quantity should pass quantity_fits first.
std::vector<double> period_values(const RunMaps& run, int q, const Period& p) {
  std::vector<double> sum(static_cast<std::size_t>(run.cells()), 0.0);
  auto add = [&](const std::vector<float>& v) {
    // The stored floats are added up in double, so long periods gather little rounding.
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += v[i];
  };
  // Whole years use the yearly totals and work without monthly maps. 2001-07 to 2002-06 is twelve
  // months but not calendar years, so it takes the monthly branch.
  if (p.whole_years()) {
    for (MonthIndex y = p.first / 12; y <= p.last / 12; ++y)
      add(run.annual(q, run.year_position(y)));
  } else {
    for (MonthIndex m = p.first; m <= p.last; ++m)
      add(run.monthly(q, run.year_position(m / 12), static_cast<int>(m % 12) + 1));
  }
  return sum;
}

}  // namespace lysim::stats
