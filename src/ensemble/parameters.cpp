// The table of uncertain values: reading, checks, and the distributions'
// quantiles.
#include "ensemble/parameters.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/errors.hpp"
#include "design/tables.hpp"
#include "stats/output_files.hpp"

namespace lysim::ensemble {
namespace {

using stats::number_text;

// The standard normal distribution: Phi(z) and its inverse. The inverse
// starts from P. J. Acklam's rational approximation (relative error below
// 1.2e-9) and takes one step of Halley's method on Phi, which brings it to
// the precision of erfc.
double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Needs p strictly between 0 and 1, since a logarithm of 0 would make the result useless.
// Parameter::quantile keeps to this by returning its bounds for p at or beyond 0 and 1 before it
// calls here.
double normal_quantile(double p) {
  static constexpr double a[6] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                  -2.759285104469687e+02, 1.383577518672690e+02,
                                  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[5] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                  -1.556989798598866e+02, 6.680131188771972e+01,
                                  -1.328068155288572e+01};
  static constexpr double c[6] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                  -2.400758277161838e+00, -2.549732539343734e+00,
                                  4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[4] = {7.784695709041462e-03, 3.224671290700398e-01,
                                  2.445134137142996e+00, 3.754408661907416e+00};
  // The formula changes at this share from each end: the tails are fitted in sqrt(-2 ln p), the
  // middle in the distance from 0.5. At p = 0.5 the middle formula has q = 0, so z is exactly 0.
  constexpr double low = 0.02425;
  double z = 0;
  if (p < low) {
    const double q = std::sqrt(-2 * std::log(p));
    z = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= 1 - low) {
    const double q = p - 0.5, r = q * q;
    z = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    // The upper tail mirrors the lower one: the same coefficients applied to 1 - p, with the sign
    // turned.
    const double q = std::sqrt(-2 * std::log(1 - p));
    z = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  const double e = normal_cdf(z) - p;
  // The error in probability divided by the normal density at z, which is a Newton step. The term
  // z * u / 2 below corrects it for the slope of the density.
  const double u = e * std::sqrt(2 * M_PI) * std::exp(z * z / 2);
  return z - u / (1 + z * u / 2);
}

std::string lower(std::string_view s) {
  std::string t(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold for bytes above 127.
  for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

// The fields a member may vary: real fields that are not the cell's place.
bool variable(const design::Field& f) {
  // The coordinates are recognised by the record member they point to, so renaming them in the
  // field table does not let them through.
  return !f.integer && f.cell_real != &design::Record::x && f.cell_real != &design::Record::y;
}

std::string field_list() {
  std::string t;
  for (const design::Field& f : design::kCellFields)
    if (variable(f)) t += std::string(t.empty() ? "" : ", ") + f.name;
  t += "; of a layer N: ";
  // The text already holds the cell fields here, so an empty string can no longer mark the first
  // layer field; this flag does. It is cleared within the if below, through the comma operator,
  // and so only once a field has been written.
  bool first = true;
  for (const design::Field& f : design::kLayerFields)
    if (variable(f)) t += std::string(first ? "" : ", ") + "layer N " + f.name, first = false;
  return t;
}

std::optional<double> number_of(const std::string& s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  // from_chars ignores the locale and skips no leading blanks. The end pointer must reach the end
  // of the text, so "1.5x" is refused, and the isfinite test is needed because "inf" and "nan"
  // parse without an error.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

const char* distribution_name(Distribution d) {
  switch (d) {
    case Distribution::uniform:
      return "uniform";
    case Distribution::log_uniform:
      return "log-uniform";
    case Distribution::normal:
      return "normal";
    case Distribution::triangular:
      return "triangular";
  }
  return "";
}

// The parameters a distribution needs, with what each is.
std::vector<std::pair<char, const char*>> needs(Distribution d) {
  // The letter serves twice in read_parameters: as the name of the column to read and as the
  // choice of the member of Parameter that takes the number. A c given for a distribution other
  // than triangular is therefore not read.
  switch (d) {
    case Distribution::uniform:
    case Distribution::log_uniform:
      return {{'a', "the least value"}, {'b', "the largest value"}};
    case Distribution::normal:
      return {{'a', "the mean"}, {'b', "the standard deviation"}};
    case Distribution::triangular:
      return {{'a', "the least value"}, {'b', "the largest value"}, {'c', "the most likely value"}};
  }
  return {};
}

// What keeps a, b, c from making the distribution, or empty.
std::string shape_problem(const Parameter& p) {
  switch (p.distribution) {
    case Distribution::uniform:
      return p.a < p.b ? "" : "a (the least value) must be below b (the largest)";
    case Distribution::log_uniform:
      // quantile takes the logarithm of both bounds. With a above 0 and b above a, b needs no test
      // of its own.
      if (!(p.a > 0)) return "a (the least value) must be above 0 for a log-uniform distribution";
      return p.a < p.b ? "" : "a (the least value) must be below b (the largest)";
    case Distribution::normal:
      return p.b > 0 ? "" : "b (the standard deviation) must be above 0";
    case Distribution::triangular:
      // A strict a < b also keeps quantile from dividing by zero when it works out the share below
      // the mode. The mode itself may sit on either end.
      if (!(p.a < p.b)) return "a (the least value) must be below b (the largest)";
      return p.c >= p.a && p.c <= p.b ? "" : "c (the most likely value) must lie from a to b";
  }
  return {};
}

}  // namespace

double Parameter::low() const {
  // A normal distribution is cut off at kNormalBound standard deviations, so it has finite ends
  // like the others: with a bound of 3, mean 10 and deviation 2 give 4 here and 16 in high().
  return distribution == Distribution::normal ? a - kNormalBound * b : a;
}

double Parameter::high() const {
  return distribution == Distribution::normal ? a + kNormalBound * b : b;
}

// Turns a share p of the probability into a value by inverting the cumulative distribution. It
// relies on the checks of shape_problem having passed.
double Parameter::quantile(double p) const {
  if (p <= 0) return low();
  if (p >= 1) return high();
  switch (distribution) {
    case Distribution::uniform:
      return a + p * (b - a);
    case Distribution::log_uniform:
      // Interpolates between the logarithms, so equal ratios are equally likely: from 1 to 100, p
      // = 0.5 gives 10, not 50.5.
      return std::exp(std::log(a) + p * (std::log(b) - std::log(a)));
    case Distribution::normal: {
      // Within the truncation: the share p of the mass between -3 and 3.
      const double lo = normal_cdf(-kNormalBound), hi = normal_cdf(kNormalBound);
      // p is rescaled to the mass inside the bounds, which keeps the distribution's shape instead
      // of piling draws up at the ends. p = 0.5 still gives the mean; the clamp below catches
      // rounding at the bounds.
      const double z = normal_quantile(lo + p * (hi - lo));
      return std::clamp(a + b * z, low(), high());
    }
    case Distribution::triangular: {
      // The share of the mass below the mode decides which side is inverted. With a = 0, b = 10, c
      // = 4 it is 0.4: p = 0.1 gives sqrt(0.1 * 10 * 4) = 2, and p = 0.4 gives 10 - sqrt(0.6 * 10
      // * 6) = 4, the mode itself.
      const double mode_share = (c - a) / (b - a);
      return p < mode_share ? a + std::sqrt(p * (b - a) * (c - a))
                            : b - std::sqrt((1 - p) * (b - a) * (b - c));
    }
  }
  return a;
}

// Finds a field by name without regard to case and returns a pointer into the field tables, or
// null. The layer is 0 for a cell field and for a failed search. Only the input is lowered, so a
// table name with capitals would not match.
const design::Field* field_named(const std::string& name, int& layer) {
  const std::string n = lower(name);
  layer = 0;
  for (const design::Field& f : design::kCellFields)
    if (n == f.name) return &f;
  if (n.rfind("layer ", 0) != 0) return nullptr;
  // The search starts after the six characters of "layer ". A second blank there leaves the number
  // empty, which from_chars rejects.
  const std::size_t space = n.find(' ', 6);
  if (space == std::string::npos) return nullptr;
  const std::string number = n.substr(6, space - 6), rest = n.substr(space + 1);
  int k = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), k);
  if (r.ec != std::errc() || r.ptr != number.data() + number.size() || k < 1 || k > kMaxLayers)
    return nullptr;
  for (const design::Field& f : design::kLayerFields)
    if (rest == f.name) {
      layer = k;
      return &f;
    }
  return nullptr;
}

// Problems are gathered over the whole table and thrown together at the end, so one run shows the
// user every row to correct. A table is returned only when none was found.
ParameterTable read_parameters(const std::string& path) {
  const builder::CsvTable t = builder::read_csv(
      path, "parameters table", {"field", "class", "kind", "distribution", "a", "b"}, {"c"});
  ParameterTable out;
  out.file = path;
  ProblemList problems("parameters table " + path + t.how_read + ":");
  auto problem = [&](const std::string& m) { problems.add(m); };
  const int c_column = t.column("c");
  for (const builder::CsvTable::Row& row : t.rows) {
    auto cell = [&](const char* column) -> const std::string& {
      // The lambda returns a reference, so the empty text for an absent column must outlive the
      // call.
      static const std::string none;
      const int i = t.column(column);
      return i < 0 ? none : row.cells[static_cast<std::size_t>(i)];
    };
    Parameter p;
    p.line = row.line;
    p.place = t.place(row.line);
    p.name = cell("field");
    const std::string at = p.place + ": ";
    // Cleared by a bad field, class or kind, after which the row is still read on, so that its
    // other mistakes are reported too.
    bool ok = true;
    p.field = field_named(p.name, p.layer);
    if (p.field == nullptr) {
      // The 20 in this message is plain text and has to change together with kMaxLayers.
      problem(at + "field '" + p.name +
              "': not a field of the soil and design record; a member varies one of: " +
              field_list() + " (N from 1 to 20)");
      ok = false;
    } else if (!variable(*p.field)) {
      problem(at + "field '" + p.name + "': " +
              (p.field->integer ? "a whole number of the record, which members do not vary"
                                : "the place of the cell, which members do not vary") +
              "; a member varies one of: " + field_list());
      ok = false;
    }
    const std::string& cls = cell("class");
    if (!cls.empty()) {
      const std::optional<double> v = number_of(cls);
      // The code is read as a real number, so "12.0" passes as 12 while "12.5" does not. The limit
      // of 2e9 keeps the cast to a 32-bit int in range.
      if (!v || *v != std::floor(*v) || std::fabs(*v) > 2e9) {
        problem(at + "class '" + cls +
                "': expected a land class code (a whole number) or empty "
                "for every cell");
        ok = false;
      } else {
        p.land_class = static_cast<int>(*v);
      }
    }
    const std::string kind = lower(cell("kind"));
    if (kind == "value") {
      p.kind = Kind::value;
    } else if (kind == "multiplier") {
      p.kind = Kind::multiplier;
    } else {
      problem(at + "kind '" + cell("kind") + "': expected value or multiplier");
      ok = false;
    }
    const std::string d = lower(cell("distribution"));
    if (d == "uniform") {
      p.distribution = Distribution::uniform;
    } else if (d == "log-uniform" || d == "loguniform" || d == "log_uniform") {
      p.distribution = Distribution::log_uniform;
    } else if (d == "normal") {
      p.distribution = Distribution::normal;
    } else if (d == "triangular") {
      p.distribution = Distribution::triangular;
    } else {
      problem(at + "distribution '" + cell("distribution") +
              "': expected uniform, log-uniform, normal or triangular");
      // Without a known distribution there is no telling which of a, b and c the row needs, so its
      // checks end here.
      continue;
    }
    // The distribution's parameters.
    bool parameters_ok = true;
    for (const auto& [name, what] : needs(p.distribution)) {
      const char column[2] = {name, '\0'};
      if (name == 'c' && c_column < 0) {
        problem(at + "a triangular distribution needs c, " + what +
                ": the table has no column c (header field,class,kind,distribution,a,b,c)");
        parameters_ok = false;
        continue;
      }
      const std::string& text = cell(column);
      const std::optional<double> v = number_of(text);
      if (!v) {
        problem(at + "a " + distribution_name(p.distribution) + " distribution needs " + column +
                ", " + what + (text.empty() ? ": it is empty" : ": found '" + text + "'"));
        parameters_ok = false;
        continue;
      }
      (name == 'a' ? p.a : name == 'b' ? p.b : p.c) = *v;
    }
    // The shape can only be judged once each needed number was read; otherwise the message would
    // rest on defaults.
    if (!parameters_ok) continue;
    if (const std::string s = shape_problem(p); !s.empty()) {
      problem(at + distribution_name(p.distribution) + " distribution: " + s + " (a " +
              number_text(p.a) + ", b " + number_text(p.b) +
              (p.distribution == Distribution::triangular ? ", c " + number_text(p.c) : "") + ")");
      continue;
    }
    // This must stay ahead of the range checks, which dereference p.field, null for an unknown
    // name.
    if (!ok) continue;
    // The values must be values the field may take; a multiplier's bounds
    // are checked against every cell's value before the run.
    const design::Rule& rule = p.field->error;
    // Testing the low end is enough, as the high end lies above it. A normal multiplier with mean
    // 1 and deviation 0.4 reaches 1 - 1.2 = -0.2 and is refused; with 0.3 it reaches 0.1 and
    // passes.
    if (p.kind == Kind::multiplier && !(p.low() > 0)) {
      problem(at + p.name + ": a multiplier must be above 0; the distribution reaches " +
              number_text(p.low()));
    } else if (p.kind == Kind::value && rule.used &&
               (!rule.range.contains(p.low()) || !rule.range.contains(p.high()))) {
      problem(at + p.name + ": the values " + number_text(p.low()) + " to " +
              number_text(p.high()) + " leave the field's range: expected " +
              design::allowed_text(rule) +
              (p.distribution == Distribution::normal
                   ? " (a normal distribution reaches its mean +- 3 standard deviations)"
                   : ""));
    }
    // A row that only failed the range check is still kept, so it takes part in the search for
    // repeated fields below.
    out.parameters.push_back(p);
  }
  // A field varied twice for the same cells.
  std::map<std::pair<const design::Field*, int>, std::vector<std::size_t>> by_field;
  for (std::size_t i = 0; i < out.parameters.size(); ++i)
    by_field[{out.parameters[i].field, out.parameters[i].layer}].push_back(i);
  for (const auto& [key, rows] : by_field) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        const Parameter &x = out.parameters[rows[i]], &y = out.parameters[rows[j]];
        // Two rows may share a field only if both name a class and the classes differ: 3 and 5 go
        // together, while 3 and 3, or 3 and an empty class, overlap.
        if (x.land_class && y.land_class && *x.land_class != *y.land_class) continue;
        problem(y.place + ": " + y.name + " is varied again for cells that line " +
                std::to_string(x.line) + " varies (" +
                (x.land_class && y.land_class ? "class " + std::to_string(*x.land_class)
                                              : std::string("every cell")) +
                "): one row per field and cells");
      }
    for (std::size_t i : rows) {
      Parameter& p = out.parameters[i];
      // The class is added only where several rows share the field. Those rows have different
      // classes once the check above has passed, which keeps the column names distinct.
      p.column = rows.size() > 1 && p.land_class
                     ? p.name + " (class " + std::to_string(*p.land_class) + ")"
                     : p.name;
    }
  }
  // Rows that failed are missing from the list as well, so the table is called empty only if
  // nothing else was reported.
  if (out.parameters.empty() && problems.empty())
    problem(path +
            ": the table varies no field (a row per field: field,class,kind,distribution,a,b)");
  problems.throw_if_any();
  return out;
}

}  // namespace lysim::ensemble
