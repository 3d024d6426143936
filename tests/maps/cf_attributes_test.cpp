// The CF attributes the maps promise (docs/maps.md), checked with a small
// checker of our own over the NetCDF file of a run of the example (Debian
// ships no CF checker): units that udunits-2 reads, standard names in their
// canonical units, bounds and climatology variables of the right shape,
// coordinates and cell_methods that name what exists, grid mappings, fill
// values of the variable's type, flags, and long names short enough for a
// plot's label. Run with and without --crs (latitude and longitude only
// with it), with the monthly values of every year.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <udunits2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "support/case_files.hpp"
#include "support/maps_run.hpp"

namespace lysim::testing {
namespace {

// The standard names the maps use, with their canonical units (CF table).
const std::map<std::string, std::string> kCanonical{
    {"precipitation_amount", "kg m-2"},     {"surface_runoff_amount", "kg m-2"},
    {"subsurface_runoff_amount", "kg m-2"}, {"water_evapotranspiration_amount", "kg m-2"},
    {"transpiration_amount", "kg m-2"},     {"time", "s"},
    {"latitude", "degrees_north"},          {"longitude", "degrees_east"},
    {"projection_x_coordinate", "m"},       {"projection_y_coordinate", "m"},
};
// The word after each "name:" of a cell_methods attribute is looked up here exactly as written, so
// a map that uses a further method needs its name added.
const std::set<std::string> kMethods{"point",   "sum",  "maximum", "median", "mid_range",
                                     "minimum", "mean", "mode",    "range",  "standard_deviation",
                                     "variance"};
constexpr std::size_t kLongNameMax = 40;  // a plot's label: the name and [units]

// A snapshot of one variable's metadata, which NcFile::variables() fills and keys by name. The
// text map holds character attributes alone, while the set of names also covers numeric ones such
// as _FillValue, whose presence could not be seen otherwise.
struct Var {
  int id = 0;
  nc_type type = 0;
  std::vector<std::string> dims;
  std::map<std::string, std::string> text;  // text attributes
  std::set<std::string> attributes;         // every attribute's name
};

// Owns one read-only NetCDF handle from construction to destruction. Copying is deleted because
// two objects with the same id would both close it.
class NcFile {
 public:
  explicit NcFile(const std::string& path) {
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR);
  }
  ~NcFile() { nc_close(id_); }
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  // NetCDF stores text with its length and promises no terminating zero, so the length is asked
  // first and sizes the string. An absent attribute gives an empty string. With NC_GLOBAL as the
  // variable this reads the attributes of the file itself.
  std::string text(int var, const std::string& name) const {
    std::size_t n = 0;
    if (nc_inq_attlen(id_, var, name.c_str(), &n) != NC_NOERR) return {};
    std::string s(n, ' ');
    nc_get_att_text(id_, var, name.c_str(), s.data());
    return s;
  }
  std::size_t dim_length(const std::string& name) const {
    int d = 0;
    std::size_t n = 0;
    nc_inq_dimid(id_, name.c_str(), &d);
    nc_inq_dimlen(id_, d, &n);
    return n;
  }
  // Variable ids run from 0 to n - 1, so the loop index is the id that later calls need. Dimension
  // names keep the file's order, and comparing dims with (time, y, x) therefore checks the order
  // too.
  std::map<std::string, Var> variables() const {
    std::map<std::string, Var> out;
    int n = 0;
    nc_inq_nvars(id_, &n);
    for (int v = 0; v < n; ++v) {
      char name[NC_MAX_NAME + 1];
      int ndims = 0, natts = 0;
      int dims[NC_MAX_VAR_DIMS];
      Var x;
      x.id = v;
      nc_inq_var(id_, v, name, &x.type, &ndims, dims, &natts);
      for (int d = 0; d < ndims; ++d) {
        char dn[NC_MAX_NAME + 1];
        nc_inq_dimname(id_, dims[d], dn);
        x.dims.push_back(dn);
      }
      for (int a = 0; a < natts; ++a) {
        char an[NC_MAX_NAME + 1];
        nc_type t = 0;
        nc_inq_attname(id_, v, a, an);
        nc_inq_atttype(id_, v, an, &t);
        x.attributes.insert(an);
        // An attribute of another type leaves its name in the set but has no entry in the text
        // map, so a lookup there finds nothing.
        if (t == NC_CHAR) x.text[an] = text(v, an);
      }
      out[name] = x;
    }
    return out;
  }
  nc_type attribute_type(int var, const std::string& name) const {
    nc_type t = 0;
    nc_inq_atttype(id_, var, name.c_str(), &t);
    return t;
  }
  // Counts elements, not bytes: for flag_values it is the number of flags.
  std::size_t attribute_length(int var, const std::string& name) const {
    std::size_t n = 0;
    nc_inq_attlen(id_, var, name.c_str(), &n);
    return n;
  }
  // The library call fills the buffer with the whole variable, converted to double, so n has to
  // cover the product of all its dimension lengths; a smaller n would let it write past the end of
  // the vector.
  std::vector<double> values(int var, std::size_t n) const {
    std::vector<double> v(n);
    nc_get_var_double(id_, var, v.data());
    return v;
  }

 private:
  int id_ = -1;
};

// Splits at any run of white space. An empty string gives no words, so loops over an absent
// attribute do nothing.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Every problem of the file's CF attributes, one line each.
std::vector<std::string> cf_problems(const std::string& path) {
  std::vector<std::string> p;
  NcFile f(path);
  const auto vars = f.variables();
  // By default udunits prints its messages to stderr. Failures are seen here through null results
  // and reported as problems instead.
  ut_set_error_message_handler(ut_ignore);
  // A null path loads the library's default database. The system is declared before any unit
  // parsed from it, so it is freed last.
  std::unique_ptr<ut_system, void (*)(ut_system*)> units(ut_read_xml(nullptr), ut_free_system);
  if (!units) return {"udunits-2 has no unit database"};
  // Gives null for text that udunits cannot parse; each caller tests for that before using the
  // unit.
  auto unit = [&](const std::string& u) {
    return std::unique_ptr<ut_unit, void (*)(ut_unit*)>(ut_parse(units.get(), u.c_str(), UT_UTF8),
                                                        ut_free);
  };
  if (f.text(NC_GLOBAL, "Conventions") != "CF-1.8") p.push_back("Conventions is not CF-1.8");
  // Asks for a subset in any order: (y, x) fits a variable on (time, y, x). An empty list fits
  // every variable, which lets scalar coordinates through.
  auto has_dims = [&](const Var& v, const std::vector<std::string>& dims) {
    for (const std::string& d : dims)
      if (std::find(v.dims.begin(), v.dims.end(), d) == v.dims.end()) return false;
    return true;
  };
  for (const auto& entry : vars) {
    const std::string& name = entry.first;
    const Var& v = entry.second;
    const auto at = [&](const std::string& a) {
      const auto it = v.text.find(a);
      return it == v.text.end() ? std::string() : it->second;
    };
    const std::string where = name + ": ";
    const std::string u = at("units");
    if (v.attributes.count("units") && !unit(u)) p.push_back(where + "units '" + u + "' unknown");
    if (const std::string sn = at("standard_name"); !sn.empty()) {
      const auto c = kCanonical.find(sn);
      if (c == kCanonical.end()) {
        p.push_back(where + "standard name " + sn + " not in the table");
      } else if (sn == "time") {
        // Time needs its own rule, because a count of days since a date is a timestamp, not a
        // plain duration comparable with the table's seconds. The whole text must match: "days
        // since 2012-01-01" passes, with or without a time of day after a blank, while "hours
        // since 2012-01-01" does not.
        if (!std::regex_match(u, std::regex("days since \\d{4}-\\d\\d-\\d\\d( .*)?")) ||
            at("calendar").empty())
          p.push_back(where + "time without days since a date and a calendar");
      } else {
        auto a = unit(u), b = unit(c->second);
        // Convertible is enough, equal is not required: g m-2 would pass for kg m-2, but mm would
        // not, since a length is no mass per area.
        if (!a || !b || !ut_are_convertible(a.get(), b.get()))
          p.push_back(where + "units '" + u + "' are not those of " + sn + " (" + c->second + ")");
      }
    }
    for (const char* kind : {"bounds", "climatology"}) {
      const std::string b = at(kind);
      if (b.empty()) continue;
      const auto it = vars.find(b);
      // The bounds variable must have the parent's dimensions in the same order and then "bounds",
      // of length 2. For x that is (x, bounds); for a scalar time it is (bounds) alone.
      std::vector<std::string> want = v.dims;
      want.push_back("bounds");
      if (it == vars.end() || it->second.dims != want || f.dim_length("bounds") != 2)
        p.push_back(where + kind + " " + b + " missing or not of the dimensions (" +
                    (v.dims.empty() ? "" : v.dims[0] + ", ") + "2)");
    }
    // Collected from the coordinates attribute before cell_methods is examined, because a method
    // may name a scalar coordinate that is not among the variable's dimensions.
    std::set<std::string> scalar_coordinates;
    for (const std::string& c : words(at("coordinates"))) {
      const auto it = vars.find(c);
      if (it == vars.end() || !has_dims(v, it->second.dims))
        p.push_back(where + "coordinate " + c + " missing or not on the variable's dimensions");
      else if (it->second.dims.empty())
        scalar_coordinates.insert(c);
    }
    if (const std::string m = at("cell_methods"); !m.empty()) {
      // name: method [within|over years] ...
      const auto w = words(m);
      // Each round takes a name and a method, then an optional pair of words. In
      // "climatology_time: sum within years climatology_time: mean over years", i goes from 0 to 2
      // and, past "within years", to 4; the second half takes it to 6 and then 8, the end.
      for (std::size_t i = 0; i < w.size();) {
        const std::string n = w[i].substr(0, w[i].size() - 1);
        if (w[i].back() != ':' || i + 1 >= w.size()) {
          p.push_back(where + "cell_methods '" + m + "' malformed");
          // After a malformed entry it is unclear where the next name starts, so the rest of the
          // attribute is left alone.
          break;
        }
        const bool known = std::find(v.dims.begin(), v.dims.end(), n) != v.dims.end() ||
                           scalar_coordinates.count(n);
        if (!known)
          p.push_back(where + "cell_methods name " + n +
                      ", neither a dimension nor a "
                      "scalar coordinate");
        if (!kMethods.count(w[i + 1])) p.push_back(where + "cell method " + w[i + 1] + " unknown");
        i += 2;
        // A "within" or "over" that ends the text is not consumed here; the next round takes it
        // for a name without a colon and reports the attribute as malformed.
        if (i + 1 < w.size() && (w[i] == "within" || w[i] == "over")) {
          const auto it = vars.find(n);
          if (it == vars.end() || !it->second.text.count("climatology"))
            p.push_back(where + n + ": '" + w[i] + " years' without a climatological time");
          i += 2;
        }
      }
    }
    if (const std::string g = at("grid_mapping"); !g.empty()) {
      const auto it = vars.find(g);
      if (it == vars.end() || !it->second.text.count("crs_wkt"))
        p.push_back(where + "grid_mapping " + g + " missing or without crs_wkt");
    }
    if (v.attributes.count("_FillValue") && f.attribute_type(v.id, "_FillValue") != v.type)
      p.push_back(where + "_FillValue not of the variable's type");
    // The meanings are one blank-separated text, one word for each flag, so their word count must
    // equal the number of values.
    if (v.attributes.count("flag_values") &&
        f.attribute_length(v.id, "flag_values") != words(at("flag_meanings")).size())
      p.push_back(where + "flag_values and flag_meanings of unequal number");
    if (at("long_name").size() > kLongNameMax && name != "crs")
      p.push_back(where + "long_name longer than " + std::to_string(kLongNameMax) + " characters");
    // Coordinate variables: monotonic.
    if (v.dims.size() == 1 && v.dims[0] == name) {
      const auto x = f.values(v.id, f.dim_length(name));
      // Both directions start as possible and each pair of neighbours can rule one out. Equal
      // neighbours rule out both, so the order must be strict: 1, 2, 2 is reported, while a single
      // value passes.
      bool up = true, down = true;
      for (std::size_t i = 1; i < x.size(); ++i) {
        up = up && x[i] > x[i - 1];
        down = down && x[i] < x[i - 1];
      }
      if (!up && !down) p.push_back(where + "coordinate values not monotonic");
    }
  }
  return p;
}

// The parameter says whether the run is given a coordinate system, so each test below runs once
// for either case.
class CfAttributes : public ::testing::TestWithParam<bool> {
 protected:
  // The maps of a run of the example, with or without --crs.
  static std::string maps_of_run(bool crs) {
    // Static, so tests in one process share a run for each parameter value instead of repeating
    // it. The map keeps the scratch directories until the program ends, and the tests only read
    // the file.
    static std::map<bool, std::unique_ptr<ScratchDir>> runs;
    auto& d = runs[crs];
    if (!d) {
      // Set before the run starts, so a run that fails is reported in the first test that asks and
      // is not tried again.
      d = std::make_unique<ScratchDir>();
      copy_inputs(example_dir(), d->path());
      std::string err;
      EXPECT_EQ(run_with_maps(d->path(), {true, crs ? "EPSG:32610" : ""}, &err), 0) << err;
    }
    return (d->path() / "maps" / "lysim_maps.nc").string();
  }
};

TEST_P(CfAttributes, TheCheckerFindsNoProblem) {
  const auto problems = cf_problems(maps_of_run(GetParam()));
  // Joined into one message, so a failing test shows every problem at once.
  std::string all;
  for (const auto& s : problems) all += "\n  " + s;
  EXPECT_TRUE(problems.empty()) << all;
}

// The checker judges only what it finds in the file, so a variable left out altogether would pass
// it. Here the expected names are fixed, and vars.at throws, failing the test, when one is
// missing.
TEST_P(CfAttributes, TheVariablesCarryWhatTheGuidePromises) {
  const bool crs = GetParam();
  NcFile f(maps_of_run(crs));
  const auto vars = f.variables();
  const std::map<std::string, std::string> standard{
      {"precipitation", "precipitation_amount"},
      {"runoff", "surface_runoff_amount"},
      {"evapotranspiration", "water_evapotranspiration_amount"},
      {"lateral_drainage", "subsurface_runoff_amount"},
      {"recharge", ""},
      {"storage_change", ""}};
  const std::string lat_lon = crs ? " lat lon" : "";
  for (const auto& [q, sn] : standard) {
    SCOPED_TRACE(q);
    const Var& year = vars.at(q);
    EXPECT_EQ(year.dims, (std::vector<std::string>{"time", "y", "x"}));
    EXPECT_EQ(year.text.at("units"), "kg m-2");
    // An absent standard name compares as empty, which is what the table expects for recharge and
    // storage_change.
    EXPECT_EQ(year.text.count("standard_name") ? year.text.at("standard_name") : "", sn);
    EXPECT_EQ(year.text.at("cell_methods"), "time: sum");
    // One kg m-2 of water is a layer 1 mm deep, and the comment attribute has to mention that
    // unit.
    EXPECT_NE(year.text.at("comment").find("mm"), std::string::npos);
    const Var& mean = vars.at(q + "_mean");
    EXPECT_EQ(mean.text.at("coordinates"), "climatology_time" + lat_lon);
    EXPECT_EQ(mean.text.at("cell_methods"),
              "climatology_time: sum within years climatology_time: mean over years");
    EXPECT_EQ(vars.at(q + "_sd").text.at("cell_methods"),
              "climatology_time: sum within years climatology_time: standard_deviation over years");
    if (q != "storage_change") {
      const Var& months = vars.at(q + "_monthly");
      EXPECT_EQ(months.dims, (std::vector<std::string>{"time_monthly", "y", "x"}));
      EXPECT_EQ(months.text.at("cell_methods"), "time_monthly: sum");
    }
  }
  EXPECT_FALSE(vars.count("storage_change_monthly"));
  EXPECT_EQ(vars.at("monthly_precipitation").text.at("cell_methods"), "month: sum");
  EXPECT_EQ(vars.at("x").text.at("bounds"), "x_bounds");
  EXPECT_EQ(vars.at("y").text.at("bounds"), "y_bounds");
  // Three years of twelve months.
  EXPECT_EQ(f.dim_length("time_monthly"), 36u);
  // The averaged years 2012 to 2014 as the climatology's bounds.
  const auto clim = f.values(vars.at("climatology_bounds").id, 2);
  // Days counted from the start of 2012, a leap year: the bounds are 0 and 1096. Whole numbers of
  // this size are exact in a double, so they can be compared for equality.
  EXPECT_EQ(clim, (std::vector<double>{0, 366 + 365 + 365}));
  for (const char* layer : {"cell_number", "record", "subprofiles", "liner", "bottom_layer_type"})
    EXPECT_EQ(vars.at(layer).dims, (std::vector<std::string>{"y", "x"})) << layer;
  EXPECT_EQ(vars.count("lat") + vars.count("lon"), crs ? 2u : 0u);
  if (crs) {
    // Latitude of the example's north-west cell centre (550125, 5273125).
    const auto lat = f.values(vars.at("lat").id, 40);
    // Both grids are read whole, and element 0 is compared with the north-west cell.
    const auto lon = f.values(vars.at("lon").id, 40);
    EXPECT_NEAR(lat[0], 47.60959, 1e-5);
    EXPECT_NEAR(lon[0], -122.33306, 1e-5);
    EXPECT_EQ(vars.at("x").text.at("standard_name"), "projection_x_coordinate");
  } else {
    // Without a coordinate system x must not claim to be a projection coordinate.
    EXPECT_FALSE(vars.at("x").text.count("standard_name"));
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, CfAttributes, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "with_crs" : "without_crs"; });

}  // namespace
}  // namespace lysim::testing
