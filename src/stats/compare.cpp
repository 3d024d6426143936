// A scenario run against its base, cell by cell.
#include "stats/compare.hpp"

#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "base/errors.hpp"
#include "maps/collector.hpp"
#include "maps/count_text.hpp"
#include "maps/map_files.hpp"
#include "maps/page_drawing.hpp"
#include "stats/grid_netcdf.hpp"
#include "stats/output_files.hpp"

namespace lysim::stats {
namespace {

using maps::grouped_thousands;

// Spells out the values comparison_problem compares for two lattices (columns, rows, west, north),
// so its message shows where they differ. The cell size is a fixed 250 m and needs no comparison.
std::string lattice_text(const maps::MapGrid& g) {
  return std::to_string(g.columns) + " x " + std::to_string(g.rows) +
         " places of 250 m from the north-west corner x " + number_text(g.west) + ", y " +
         number_text(g.north);
}

// Gives the first and last year, for instance "1991-2020", or the single year of a one-year run.
// The list must not be empty, since front() of an empty vector is undefined. Gaps between the
// years do not show.
std::string years_text(const std::vector<int>& y) {
  return y.size() == 1 ? std::to_string(y.front())
                       : std::to_string(y.front()) + "-" + std::to_string(y.back());
}

// For each place of the lattice, the cell of the run on it (-1: none).
std::vector<int> cell_at_place(const RunMaps& run) {
  // Sized by the places of the lattice, not by the cells, so that a place number can be looked up
  // directly. A place is row * columns + column, counted from the north-west corner.
  std::vector<int> at(static_cast<std::size_t>(run.grid().size()), -1);
  for (std::size_t i = 0; i < run.grid().index.size(); ++i)
    at[static_cast<std::size_t>(run.grid().index[i])] = static_cast<int>(i);
  return at;
}

// The change of quantity values of the two runs' cells as a grid slice:
// `f(base, scenario)` at every place with a cell.
template <class F>
std::vector<float> change_slice(const RunMaps& base, const std::vector<float>& b,
                                const std::vector<float>& s, const std::vector<int>& scenario_cell,
                                F f) {
  // Starts as no-data everywhere; the loop then fills just the places that carry a cell of the
  // base.
  std::vector<float> out(static_cast<std::size_t>(base.grid().size()), maps::kNoData);
  // `b` is in the base's cell order and `s` in the scenario's, so a value of `s` is found through
  // the place both cells share. This needs comparison_problem to have found nothing: a -1 in
  // `scenario_cell` would become a huge index here.
  for (std::size_t i = 0; i < b.size(); ++i) {
    const std::size_t p = static_cast<std::size_t>(base.grid().index[i]);
    const float x = b[i], y = s[static_cast<std::size_t>(scenario_cell[p])];
    // A value missing in either run leaves the change missing. Without the test, the no-data
    // number would enter `f` as if it were a depth of water.
    out[p] = x == maps::kNoData || y == maps::kNoData ? maps::kNoData : f(x, y);
  }
  return out;
}

// The base comes first, in the order change_slice passes the values, and the result is positive
// where the scenario has more: 210 against 195.5 gives -14.5.
float difference(float b, float s) {
  return static_cast<float>(static_cast<double>(s) - static_cast<double>(b));
}

// Weights each value equally, which makes it an area mean because the cells are of one size. It
// expects a list of cell values, not a grid slice, whose no-data places would be summed as well.
// An empty list gives 0.
double region_mean(const std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Both arrays are indexed by quantity from 0 and start at zero. write_comparison fills them one
// quantity at a time, and the map page and the region's table both read them, so the two show the
// same means.
struct RegionMeans {
  std::array<double, kQuantityCount> base{}, scenario{};
};

// Lays out one page: the map of recharge change on the left with its colour bar, the region's bar
// chart from x 1080 to the right, and the recharge line beneath the chart. `recharge_change` must
// be a slice of the base's grid, because the map is drawn on that lattice.
void write_page(const std::string& path, const RunMaps& base, const RunMaps& scenario,
                const CompareRequest& q, const std::vector<float>& recharge_change,
                const RegionMeans& region) {
  using namespace maps;
  const MapGrid& g = base.grid();
  const PageLayout L = page_layout(g);
  // The chart takes at least 440 units below the top of the map however few rows the lattice has,
  // so the page gets a least height that does not depend on the map.
  const int height = std::max(L.height, 720);
  PngPage page(L.width, height);
  Page& p = page.page();
  page.title("Change of mean annual groundwater recharge",
             q.scenario_dir + " (" + years_text(scenario.years()) + ") minus " + q.base_dir + " (" +
                 years_text(base.years()) + ")",
             grouped_thousands(base.cells()) +
                 " cells of 250 m; water leaving the bottom of the soil profile (below a "
                 "landfill: leakage through its bottom liner)");
  const ColourScale scale = symmetric_scale(recharge_change);
  // With no pixels per cell there is no map to draw; the page then still carries its title, the
  // chart and the recharge line.
  if (L.cell_pixels > 0) {
    draw_map(
        p, g, recharge_change, [&](float v) { return scale.at(v); }, L, base.crs_label());
    const double map_w = g.columns * L.cell_pixels, map_h = g.rows * L.cell_pixels;
    // The bar is as high as the map but at least 200, which keeps it readable beside a map of few
    // rows.
    draw_colour_bar(p, scale, L.map_left + map_w + 30, L.map_top, std::max(map_h, 200.0));
  }
  // Mixes the colour with 55 % white: a channel of 0.2 becomes 0.64 and one of 1 stays 1. The pale
  // bar thus keeps the hue of its quantity next to the full-coloured one.
  auto pale = [](const Rgb& c) {
    return Rgb{0.55 + 0.45 * c.r, 0.55 + 0.45 * c.g, 0.55 + 0.45 * c.b};
  };
  BarChart chart;
  chart.title = "Mean annual water balance of the region";
  chart.subtitle = "mean of all cells, mm/yr: before (pale) and after (full colour)";
  chart.legend = {{"before: " + q.base_dir, {0.75, 0.75, 0.75}},
                  {"after: " + q.scenario_dir, {0.35, 0.35, 0.35}}};
  for (int k = 0; k < kQuantityCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // quantity_label counts the quantities from 1, while the means and colours here are indexed
    // from 0.
    chart.groups.push_back({quantity_label(k + 1),
                            {region.base[i], region.scenario[i]},
                            {pale(kQuantityColours[i]), kQuantityColours[i]},
                            {}});
  }
  // The same floor of 440 sets the lower edge of the chart and the place of the line under it, so
  // the two move together on a tall map.
  const double body = std::max(g.rows * L.cell_pixels, 440.0);
  draw_bar_chart(p, chart, 1080, L.map_top + 10, L.width - 30, L.map_top + body + 20);
  const double b = region.base[kRecharge], s = region.scenario[kRecharge];
  char line[200];
  // For means of 120 and 150 this prints "Recharge: 120.0 to 150.0 mm/yr (+30.0 mm/yr, +25.0 %)".
  // The test on `b` avoids a division by 0, and snprintf cuts the text at the buffer's size.
  std::snprintf(line, sizeof line, "Recharge: %.1f to %.1f mm/yr (%+.1f mm/yr, %+.1f %%)", b, s,
                s - b, b != 0 ? 100 * (s - b) / b : 0.0);
  p.grey(0.1);
  p.font(15, true);
  p.text(line, 1080, L.map_top + body + 70);
  page.write(path, "lysim-stats");
}

}  // namespace

// The quotient is formed in double and rounded to float at the end. It divides by the signed base,
// so with a negative base the sign turns: from -50 to -25 the value rises by 25, and the result is
// -50 per cent. Callers must test for kNoData before they print the number.
float relative_change(double base, double scenario) {
  return base == 0 ? maps::kNoData : static_cast<float>(100 * (scenario - base) / base);
}

// Tests in an order where each step relies on the one before: coordinate systems, then lattices,
// then cells. Place numbers of the two runs mean the same spot only once the lattices are known to
// be equal. The first difference found is the one reported.
std::string comparison_problem(const RunMaps& base, const RunMaps& scenario,
                               const std::string& base_name, const std::string& scenario_name) {
  const std::string both = base_name + " and " + scenario_name;
  // True when exactly one of the runs has a coordinate system. Two runs without one pass, and are
  // then compared by their lattices alone.
  if (base.crs_wkt().empty() != scenario.crs_wkt().empty()) {
    // Tells which run has the system, so that one message serves both cases with the names
    // swapped.
    const bool b = !base.crs_wkt().empty();
    return "the runs " + both + " cannot be compared: the maps of " +
           (b ? base_name : scenario_name) + " are in " +
           (b ? base.crs_label() : scenario.crs_label()) + ", those of " +
           (b ? scenario_name : base_name) + " carry no coordinate system (lysim --crs)";
  }
  if (!base.crs_wkt().empty()) {
    // Both texts are parsed and the systems compared as objects, because one system can be written
    // as different WKT texts.
    OGRSpatialReference a, c;
    a.importFromWkt(base.crs_wkt().c_str());
    c.importFromWkt(scenario.crs_wkt().c_str());
    if (!a.IsSame(&c))
      return "the runs " + both +
             " cannot be compared: their maps are in other coordinate "
             "systems (" +
             base_name + ": " + base.crs_label() + ", " + scenario_name + ": " +
             scenario.crs_label() + ")";
  }
  const maps::MapGrid &g = base.grid(), &h = scenario.grid();
  // Corners are compared exactly, without a tolerance. Equal columns matter as much as equal
  // corners: the place number is row * columns + column, so another width would shift every row
  // after the first.
  if (g.columns != h.columns || g.rows != h.rows || g.west != h.west || g.north != h.north)
    return "the runs " + both + " cannot be compared: their cells lie on other lattices (" +
           base_name + ": " + lattice_text(g) + "; " + scenario_name + ": " + lattice_text(h) + ")";
  const std::vector<int> in_scenario = cell_at_place(scenario);
  // Turns a place number back into coordinates for the messages. With 100 columns, place 205 is
  // row 2 (205 / 100) and column 5 (205 % 100).
  auto place = [&](std::int64_t p) {
    return "x " + number_text(g.x_of(static_cast<int>(p % g.columns))) + ", y " +
           number_text(g.y_of(static_cast<int>(p / g.columns)));
  };
  const std::string counts = " (" + base_name + " has " + grouped_thousands(base.cells()) +
                             " cells, " + scenario_name + " " +
                             grouped_thousands(scenario.cells()) + ")";
  // Looks for each cell of the base in the scenario by its place, not by its position in the list,
  // so runs that hold the same cells in another order can be compared.
  for (std::size_t i = 0; i < g.index.size(); ++i) {
    const std::int64_t p = g.index[i];
    const int j = in_scenario[static_cast<std::size_t>(p)];
    const std::string cell = "the cell at " + place(p) + " (cell " +
                             std::to_string(base.cell_numbers()[i]) + ", record " +
                             std::to_string(base.records()[i]) + " of " + base_name + ")";
    if (j < 0)
      return "the runs " + both + " cannot be compared: their cells differ" + counts + ": " + cell +
             " is not in " + scenario_name;
    // A shared place is not enough: the cell number must agree too, or values of differently
    // numbered cells would be subtracted from each other.
    if (scenario.cell_numbers()[static_cast<std::size_t>(j)] != base.cell_numbers()[i])
      return "the runs " + both + " cannot be compared: their cells differ: " + cell + " is cell " +
             std::to_string(scenario.cell_numbers()[static_cast<std::size_t>(j)]) + " in " +
             scenario_name;
  }
  // By now each base cell has its partner in the scenario. With one cell per place, equal counts
  // therefore mean equal sets, and the reverse lookup is needed only to name a cell the scenario
  // has in addition.
  if (scenario.cells() != base.cells()) {
    const std::vector<int> in_base = cell_at_place(base);
    for (std::size_t j = 0; j < h.index.size(); ++j)
      if (in_base[static_cast<std::size_t>(h.index[j])] < 0)
        return "the runs " + both + " cannot be compared: their cells differ" + counts +
               ": the cell at " + place(h.index[j]) + " (cell " +
               std::to_string(scenario.cell_numbers()[j]) + " of " + scenario_name +
               ") is not in " + base_name;
  }
  return {};
}

// Checks the pair first, then goes through the quantities once, collecting region means, NetCDF
// variables and a GeoTIFF for each. The NetCDF file, the page and the table follow, since they
// need the results of all quantities.
void write_comparison(const CompareRequest& q, std::ostream& out) {
  const RunMaps base(q.base_dir), scenario(q.scenario_dir);
  // Comes before the output folder is made, so runs that cannot be compared leave nothing behind.
  // The lookups below also rely on it, as they index with `scenario_cell` without testing for -1.
  if (const std::string problem = comparison_problem(base, scenario, q.base_dir, q.scenario_dir);
      !problem.empty())
    throw InputError(problem);
  const std::vector<int> scenario_cell = cell_at_place(scenario);
  // The whole lists must be equal, because the yearly changes use one index for both runs: index 3
  // has to be the same calendar year in each.
  const bool same_years = base.years() == scenario.years();
  make_folder(q.output);
  const std::filesystem::path dir(q.output);

  RegionMeans region;
  std::vector<float> recharge_change;
  GridFile file;
  file.grid = base.grid();
  file.crs = base.crs_wkt();
  file.title = "Change of the soil-water balance: " + q.scenario_dir + " minus " + q.base_dir;
  file.source = "lysim-stats compare";
  file.comment =
      "Changes of depths of water in kg m-2, which are mm (1 kg m-2 of water is 1 mm); "
      "relative changes in per cent of the base run's value, a fill value where it "
      "is 0. Base: " +
      base.path() + " (" + years_text(base.years()) + "); scenario: " + scenario.path() + " (" +
      years_text(scenario.years()) + ").";
  // Otherwise the list stays empty, and since no yearly variable is added in that case either, the
  // file gets no time axis.
  if (same_years) file.years = base.years();
  for (int k = 0; k < kQuantityCount; ++k) {
    const std::vector<float> b = base.mean(k), s = scenario.mean(k);
    // The scenario's values in the base's cell order. Both region means then add their cells in
    // the same sequence, so equal values give exactly equal means, free of rounding differences
    // from the order.
    std::vector<float> s_by_base(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
      s_by_base[i] = s[static_cast<std::size_t>(
          scenario_cell[static_cast<std::size_t>(base.grid().index[i])])];
    region.base[static_cast<std::size_t>(k)] = region_mean(b);
    region.scenario[static_cast<std::size_t>(k)] = region_mean(s_by_base);
    std::string what = maps::quantity_label(k + 1);
    // The label is used in the middle of a phrase here, so its first letter is made small. The
    // cast matters because tolower is undefined for a negative char.
    what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    const std::string name = kQuantityNames[k];
    const std::vector<float> change = change_slice(base, b, s, scenario_cell, difference);
    const std::vector<float> relative = change_slice(
        base, b, s, scenario_cell, [](float x, float y) { return relative_change(x, y); });
    if (k == kRecharge) recharge_change = change;
    // The slice is called later, inside write_grid_netcdf, when `change` of this pass of the loop
    // is gone. The lambda therefore holds its own copy.
    file.variables.push_back({name + "_mean_change", "change of mean annual " + what, "kg m-2",
                              "scenario minus base, of the mean over each run's averaged years, mm",
                              "", false,
                              [change](std::size_t) { return std::vector<float>(change); }});
    file.variables.push_back({name + "_mean_relative_change",
                              "relative change of mean annual " + what, "percent",
                              "(scenario - base) / base x 100, of the means", "", false,
                              [relative](std::size_t) { return std::vector<float>(relative); }});
    if (same_years) {
      // Makes the slice function for the absolute or the relative yearly change. The runs and the
      // lookup are held by reference, which works because they live until the file has been
      // written below; `k` and `rel` change or end earlier and are copied. Each slice is computed
      // when asked for, so the changes of all years are not held in memory together.
      auto yearly = [&base, &scenario, &scenario_cell, k](bool rel) {
        return [&base, &scenario, &scenario_cell, k, rel](std::size_t y) {
          const std::vector<float> by = base.annual(k, static_cast<int>(y)),
                                   sy = scenario.annual(k, static_cast<int>(y));
          return rel ? change_slice(base, by, sy, scenario_cell,
                                    [](float x, float z) { return relative_change(x, z); })
                     : change_slice(base, by, sy, scenario_cell, difference);
        };
      };
      file.variables.push_back({name + "_change", "change of annual " + what, "kg m-2",
                                "scenario minus base, year by year, mm", "", true, yearly(false)});
      file.variables.push_back({name + "_relative_change", "relative change of annual " + what,
                                "percent", "(scenario - base) / base x 100, year by year", "", true,
                                yearly(true)});
    }
    maps::write_geotiff_bands((dir / (name + "_change.tif")).string(), base.grid(),
                              {{"change of mean annual " + what + ", mm/yr", change},
                               {"relative change of mean annual " + what + ", %", relative}},
                              base.crs_wkt());
  }
  // The labels come from the base because record numbers may differ between the runs:
  // comparison_problem demands equal cell numbers, but not equal records.
  for (const char* layer : {"cell_number", "record"}) {
    // Wrapping one side in std::string compares the characters; two plain char pointers would be
    // compared by address.
    GridLayer l{layer,
                layer == std::string("record") ? "record" : "cell number",
                "of the base run's cells",
                {}};
    l.values.assign(static_cast<std::size_t>(base.grid().size()), maps::kNoDataInt);
    const auto& v = layer == std::string("record") ? base.records() : base.cell_numbers();
    for (std::size_t i = 0; i < v.size(); ++i)
      l.values[static_cast<std::size_t>(base.grid().index[i])] = v[i];
    file.layers.push_back(std::move(l));
  }
  write_grid_netcdf((dir / "compare.nc").string(), file);
  write_page((dir / "compare_map.png").string(), base, scenario, q, recharge_change, region);

  OutputFile table((dir / "compare_region.csv").string());
  table.line("quantity,base_mean_mm,scenario_mean_mm,change_mm,relative_change_pct");
  std::string text = "lysim-stats compare: " + scenario.path() + " (" +
                     years_text(scenario.years()) + ") against " + base.path() + " (" +
                     years_text(base.years()) + ")\n  " + grouped_thousands(base.cells()) +
                     " cells; region means of the cells' mean annual values, mm/yr:\n" +
                     "                             base   scenario     change\n";
  for (int k = 0; k < kQuantityCount; ++k) {
    const double b = region.base[static_cast<std::size_t>(k)],
                 s = region.scenario[static_cast<std::size_t>(k)];
    // With a base mean of 0 the table's last field stays empty and the summary leaves out its
    // bracket, so the no-data number does not appear as a percentage.
    const float r = relative_change(b, s);
    table.line(std::string(kQuantityNames[k]) + "," + number_text(b) + "," + number_text(s) + "," +
               number_text(s - b) + "," + (r == maps::kNoData ? "" : number_text(r)));
    char line[200];
    std::snprintf(line, sizeof line, "  %-20s %10.1f %10.1f %+10.1f", kQuantityNames[k], b, s,
                  s - b);
    text += line;
    if (r != maps::kNoData) {
      std::snprintf(line, sizeof line, " (%+.1f %%)", static_cast<double>(r));
      text += line;
    }
    text += "\n";
  }
  table.close();
  if (!same_years)
    text +=
        "  the runs report other years: the yearly changes are not written, those of the "
        "means are\n";
  // Printed at the end, so an exception while the files are written leaves no summary that speaks
  // of a finished comparison.
  out << text;
}

}  // namespace lysim::stats
