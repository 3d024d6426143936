// The files of an ensemble.
#include "ensemble/outputs.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "base/errors.hpp"
#include "maps/collector.hpp"
#include "maps/count_text.hpp"
#include "maps/map_files.hpp"
#include "maps/page_drawing.hpp"
#include "stats/grid_netcdf.hpp"
#include "stats/limit.hpp"
#include "stats/output_files.hpp"
#include "stats/run_maps.hpp"

namespace lysim::ensemble {
namespace {

namespace fs = std::filesystem;
using maps::grouped_thousands;
using maps::kNoData;
using stats::kQuantityNames;

// Indexed by the same k as CellSummary::recharge, so entry 0 is the 5th percentile, 1 the median
// and 2 the 95th. They become the endings of netCDF variable names such as recharge_p05, so the
// order here must follow that array.
const char* const kPercentileNames[3] = {"p05", "p50", "p95"};

// std::to_chars without a format gives the shortest text that reads back as exactly the same value
// of type T. The type therefore matters: 0.1f gives 0.1, but the same float widened to double
// gives 0.10000000149011612.
template <class T>
std::string shortest(T v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v);
  // to_chars writes no terminating zero, so the string's end has to come from r.ptr.
  return std::string(b, r.ptr);
}

// A Morris design is recognised by info.morris being set; without one the members are described as
// a Latin hypercube.
std::string sampler_text(const EnsembleInfo& info) {
  return info.morris ? "Morris design of " + std::to_string(info.morris->trajectories) +
                           " trajectories (" + std::to_string(info.morris->levels) + " levels)"
                     : std::string("Latin hypercube");
}

// The roles of a and b change with the distribution: bounds for the uniform, log-uniform and
// triangular ones, mean and standard deviation for the normal. Only the triangular case reads c,
// its mode.
std::string distribution_text(const Parameter& p) {
  const std::string a = stats::number_text(p.a), b = stats::number_text(p.b);
  switch (p.distribution) {
    case Distribution::uniform:
      return "uniform " + a + " to " + b;
    case Distribution::log_uniform:
      return "log-uniform " + a + " to " + b;
    case Distribution::normal:
      return "normal, mean " + a + ", sd " + b;
    case Distribution::triangular:
      return "triangular " + a + " to " + b + ", mode " + stats::number_text(p.c);
  }
  // Reached only when the enum holds a value outside the cases above; the text is then empty.
  return {};
}

// Used both for the column names of members.csv and the zone column of morris.csv, so class 3 is
// class_3 in both and the two files can be matched.
std::string zone_label(int code) { return "class_" + std::to_string(code); }

// A grid slice of a per-cell value (kNoData: none).
std::vector<float> slice(const maps::MapGrid& g, const std::vector<CellSummary>& cells,
                         float (*value)(const CellSummary&)) {
  // Starting from kNoData leaves every grid position without a cell marked as empty.
  std::vector<float> out(static_cast<std::size_t>(g.size()), kNoData);
  // cells and g.index run in parallel: summary i lands at position g.index[i]. Each index must lie
  // inside the grid, since there is no test for a negative one here, unlike in
  // write_exceedance_page.
  for (std::size_t i = 0; i < cells.size(); ++i)
    out[static_cast<std::size_t>(g.index[i])] = value(cells[i]);
  return out;
}

// One row per member. The header and the rows are built by separate loops that must keep the same
// order: parameters, the region's quantities, each zone's quantities, then the count above the
// limit. A column added to one needs its partner in the other.
void write_members(const fs::path& path, const EnsembleInfo& info, const EnsembleStatistics& s) {
  stats::OutputFile f(path.string());
  std::string header = "member";
  for (const Parameter& p : info.table->parameters) header += "," + stats::csv_text(p.column);
  for (const char* q : kQuantityNames) header += std::string(",") + q + "_mean";
  for (int code : info.zone_codes)
    for (const char* q : kQuantityNames)
      header += std::string(",") + q + "_mean_" + zone_label(code);
  if (s.limit()) header += ",cells_above_limit";
  f.line(header);
  for (int m = 0; m < s.members(); ++m) {
    // Members count from 0 in the code and from 1 in the file.
    std::string row = std::to_string(m + 1);
    // numbers[m][k] holds member m's number for parameter k in table order, the order the header
    // used.
    for (std::size_t k = 0; k < info.table->parameters.size(); ++k)
      row += "," + number_text(info.table->parameters[k],
                               info.plan->numbers[static_cast<std::size_t>(m)][k]);
    // Zone -1 stands for the whole region, so the first pass fills the columns without a class
    // ending. Quantities count from 1, which is why names are looked up with q - 1 elsewhere. Two
    // zones give three groups of kMapQuantities columns.
    for (int z = -1; z < static_cast<int>(info.zone_codes.size()); ++z)
      for (int q = 1; q <= kMapQuantities; ++q) row += "," + stats::number_text(s.mean(m, q, z));
    // Same condition as in the header, so the last column is present in both or in neither.
    if (s.limit()) row += "," + std::to_string(s.exceeding(m));
    f.line(row);
  }
  f.close();
}

// Builds each per-cell field once as a full grid slice and hands the same slices to the netCDF
// file and the GeoTIFFs, so the formats agree cell by cell.
void write_grids(const fs::path& dir, const EnsembleInfo& info, const EnsembleStatistics& s) {
  const maps::MapGrid& g = info.grid;
  const std::vector<CellSummary>& c = s.summaries();
  // A single cell with a liner is enough for the leakage variables and their GeoTIFF to be
  // written; with none, both are left out.
  const bool liners = std::any_of(c.begin(), c.end(), [](const CellSummary& x) { return x.liner; });
  // The outer index is the percentile, in the order of kPercentileNames; each inner vector is a
  // whole grid.
  std::array<std::vector<float>, 3> recharge, leakage;
  for (int k = 0; k < 3; ++k) {
    recharge[static_cast<std::size_t>(k)].assign(static_cast<std::size_t>(g.size()), kNoData);
    leakage[static_cast<std::size_t>(k)].assign(static_cast<std::size_t>(g.size()), kNoData);
    for (std::size_t i = 0; i < c.size(); ++i) {
      const std::size_t p = static_cast<std::size_t>(g.index[i]);
      recharge[static_cast<std::size_t>(k)][p] = c[i].recharge[k];
      // Leakage is the same number as recharge, restricted to cells with a liner. Other cells keep
      // kNoData, so they read as missing and not as zero leakage.
      if (c[i].liner) leakage[static_cast<std::size_t>(k)][p] = c[i].recharge[k];
    }
  }
  // slice takes a plain function pointer, so the lambdas given to it cannot capture anything.
  const std::vector<float> mean = slice(g, c, [](const CellSummary& x) { return x.recharge_mean; });
  // A cell without an exceedance becomes kNoData, which keeps it distinct from a judged cell whose
  // probability is 0.
  const std::vector<float> exceedance =
      slice(g, c, [](const CellSummary& x) { return x.exceedance ? *x.exceedance : kNoData; });

  stats::GridFile file;
  file.grid = g;
  file.crs = info.crs;
  file.title = "How sure the recharge is: " + std::to_string(s.members()) + " members of " +
               info.run_dir + " (" + sampler_text(info) + ")";
  file.source = "lysim-ensemble";
  file.comment =
      "Per cell, over the members: percentiles (linear between the closest ranks) of "
      "the mean annual recharge over the averaged years, in kg m-2 per year (mm). "
      "Parameters: " +
      info.parameters_file + ", seed " + std::to_string(info.seed) + "." +
      (info.climate_change.empty()
           ? std::string()
           : " The daily weather was changed as read by the climate change " + info.climate_change +
                 ".");
  const char* const what[3] = {"5th percentile", "median", "95th percentile"};
  // values is taken by value, so passing recharge[k] copies the slice and leaves the original for
  // the GeoTIFFs further down.
  auto variable = [](std::string name, std::string long_name, std::string units,
                     std::string comment, std::vector<float> values) {
    // The closure owns its slice and ignores the index it is called with: the variable has the
    // same values for any index. Returning v copies it, so the closure can be called repeatedly.
    return stats::GridVariable{std::move(name),
                               std::move(long_name),
                               std::move(units),
                               std::move(comment),
                               "",
                               false,
                               [v = std::move(values)](std::size_t) { return v; }};
  };
  for (int k = 0; k < 3; ++k)
    file.variables.push_back(
        variable(std::string("recharge_") + kPercentileNames[k],
                 std::string(what[k]) + " of mean annual recharge", "kg m-2",
                 "over the members: water leaving the bottom of the profile, mm per year",
                 recharge[static_cast<std::size_t>(k)]));
  file.variables.push_back(variable("recharge_ensemble_mean", "mean of mean annual recharge",
                                    "kg m-2", "over the members, mm per year", mean));
  if (liners)
    for (int k = 0; k < 3; ++k)
      file.variables.push_back(variable(
          std::string("leakage_") + kPercentileNames[k],
          std::string(what[k]) + " of mean annual leakage", "kg m-2",
          "over the members: the water leaving the bottom of a profile with a liner (the "
          "leakage through its bottom liner), mm per year; a fill value at cells without a liner",
          leakage[static_cast<std::size_t>(k)]));
  if (s.limit()) {
    const Limit& l = *s.limit();
    file.variables.push_back(variable(
        "exceedance_probability", "probability of exceeding the limit", "1",
        "share of the members whose largest " + std::to_string(l.years) + "-year mean of " +
            l.quantity + " is above " + stats::number_text(l.mm) + " mm per year" +
            (l.leakage() ? "; a fill value at cells without a liner" : ""),
        exceedance));
  }
  // Integer counterpart of slice: v has one entry per cell in the order of g.index, and positions
  // without a cell hold kNoDataInt.
  auto layer = [&](const char* name, const char* long_name, const std::vector<std::int32_t>& v) {
    stats::GridLayer l{name, long_name, "", {}};
    l.values.assign(static_cast<std::size_t>(g.size()), maps::kNoDataInt);
    for (std::size_t i = 0; i < v.size(); ++i)
      l.values[static_cast<std::size_t>(g.index[i])] = v[i];
    file.layers.push_back(std::move(l));
  };
  layer("cell_number", "cell number", info.cell_numbers);
  layer("record", "record", info.records);
  // Land classes are optional; an empty list would otherwise give a layer of nothing but missing
  // values.
  if (!info.land_classes.empty()) layer("land_class", "land class", info.land_classes);
  stats::write_grid_netcdf((dir / "ensemble.nc").string(), file);

  // The bands are told apart by position and description, and keep the percentile order with the
  // mean last.
  maps::write_geotiff_bands((dir / "recharge_percentiles.tif").string(), g,
                            {{"5th percentile of mean annual recharge, mm/yr", recharge[0]},
                             {"median of mean annual recharge, mm/yr", recharge[1]},
                             {"95th percentile of mean annual recharge, mm/yr", recharge[2]},
                             {"mean of mean annual recharge, mm/yr", mean}},
                            info.crs);
  if (liners)
    maps::write_geotiff_bands((dir / "leakage_percentiles.tif").string(), g,
                              {{"5th percentile of mean annual leakage, mm/yr", leakage[0]},
                               {"median of mean annual leakage, mm/yr", leakage[1]},
                               {"95th percentile of mean annual leakage, mm/yr", leakage[2]}},
                              info.crs);
  if (s.limit())
    maps::write_geotiff_bands((dir / "exceedance_probability.tif").string(), g,
                              {{"probability of exceeding the limit", exceedance}}, info.crs);
}

// The page's text beside the map: lines at x from y down.
void text_lines(maps::Page& p, const std::vector<std::string>& lines, double x, double y) {
  // A leading # marks a heading, which is printed without it, larger and bold. Starting at y =
  // 100, a heading, two lines and another heading stand at 100, 126, 147 and 180: 26 after a
  // heading, 21 after a line, and 12 extra before a later heading.
  p.grey(0.1);
  for (const std::string& line : lines) {
    const bool heading = !line.empty() && line.front() == '#';
    // The first line is recognised by its address and not its text, so a later heading with the
    // same words still gets its gap.
    if (heading && &line != &lines.front()) y += 12;
    p.font(heading ? 16 : 14, heading);
    p.text(heading ? line.substr(1) : line, x, y);
    y += heading ? 26 : 21;
  }
}

// A page of one map: the title lines, the map of `values` (grid slices of
// `g`) in the colours of `scale` with its colour bar, a swatch of `special`
// below it when given, and the summary beside it.
struct Swatch {
  // Compared with == against the map's values, so it must be a number that is exact in float and
  // that no real value takes.
  float value;
  maps::Rgb colour;
  std::string label;
};
// A map of a page: its values (grid slices of the page's grid), colours,
// a swatch of a special value, and its heading.
struct Panel {
  std::vector<float> values;
  maps::ColourScale scale;
  std::optional<Swatch> special;
  std::string heading;  // empty: none
};
// A page of maps one below the other, each with its colour bar, under the
// title lines, and the summary beside them.
void write_map_page(const fs::path& path, const maps::MapGrid& g, const std::vector<Panel>& panels,
                    const std::array<std::string, 3>& title,
                    const std::vector<std::string>& summary, const std::string& crs) {
  using namespace maps;
  const PageLayout first = page_layout(g);
  // The floor of 200 keeps the colour bar readable and the spacing sensible for a grid of few
  // rows.
  const double map_h = std::max(g.rows * first.cell_pixels, 200.0);
  const double step = map_h + 150;  // a map, its axes and scale bar, the next heading
  // The page must hold the tallest of three things: the layout for one map, all panels stacked,
  // and the summary at 30 pixels a line. With map_h = 600, step is 750, so two panels need map_top
  // + 24 + 1500.
  const int height =
      static_cast<int>(std::max({static_cast<double>(first.height),
                                 first.map_top + 24 + step * static_cast<double>(panels.size()),
                                 200.0 + 30.0 * static_cast<double>(summary.size())}));
  PngPage page(first.width, height);
  Page& p = page.page();
  page.title(title[0], title[1], title[2]);
  // With no pixels per cell no map is drawn, but the title and the summary still reach the page.
  for (std::size_t i = 0; i < panels.size() && first.cell_pixels > 0; ++i) {
    const Panel& panel = panels[i];
    PageLayout L = first;
    // Each panel reuses the first layout moved down by whole steps. The extra 24 makes room for
    // headings and applies only when there are several panels, so a single map stays where
    // page_layout put it.
    L.map_top += (panels.size() > 1 ? 24 : 0) + step * static_cast<double>(i);
    if (!panel.heading.empty()) {
      p.grey(0.1);
      p.font(16, true);
      p.text(panel.heading, L.map_left, L.map_top - 12);
    }
    draw_map(
        p, g, panel.values,
        [&](float v) {
          // The special value is tested before the scale; otherwise it would be coloured as an
          // ordinary number, such as -1 on a scale of probabilities.
          return panel.special && v == panel.special->value ? panel.special->colour
                                                            : panel.scale.at(v);
        },
        L, crs);
    // Measured from the grid's drawn right edge, so the colour bar and the swatch below it follow
    // the map's width.
    const double x = L.map_left + g.columns * L.cell_pixels + 30;
    draw_colour_bar(p, panel.scale, x, L.map_top, map_h);
    if (panel.special) {
      const double y = L.map_top + map_h + 70;
      p.colour(panel.special->colour);
      p.box(x, y, 24, 16);
      p.grey(0.2);
      p.frame(x, y, 24, 16);
      p.font(13);
      p.text(panel.special->label, x + 33, y + 13);
    }
  }
  text_lines(p, summary, 1080, first.map_top + 10);
  page.write(path.string(), "lysim-ensemble");
}

void write_recharge_page(const fs::path& path, const EnsembleInfo& info,
                         const EnsembleStatistics& s, const std::vector<std::string>& summary) {
  // Entry 1 of recharge is the median, entries 0 and 2 the 5th and 95th percentiles whose distance
  // makes the second map.
  const std::vector<float> median =
      slice(info.grid, s.summaries(), [](const CellSummary& x) { return x.recharge[1]; });
  const std::vector<float> range = slice(info.grid, s.summaries(), [](const CellSummary& x) {
    // The difference is taken in double and rounded to float once.
    return static_cast<float>(static_cast<double>(x.recharge[2]) - x.recharge[0]);
  });
  // Each panel gets a scale from its own values, because the width of the range can be of quite
  // another size than the median; the colours of the two maps are therefore not comparable.
  write_map_page(
      path, info.grid,
      {{median, maps::robust_scale(median), std::nullopt, "Median"},
       {range, maps::robust_scale(range), std::nullopt,
        "How sure: the width of the 5 to 95 % range"}},
      {"Mean annual groundwater recharge over " + std::to_string(s.members()) + " members",
       sampler_text(info) + " of " + info.parameters_file + ", seed " + std::to_string(info.seed) +
           "; run " + info.run_dir,
       grouped_thousands(s.cells()) +
           " cells of 250 m; the 5th, 50th and 95th percentiles are in ensemble.nc "
           "and recharge_percentiles.tif"},
      summary, info.crs);
}

// Red falls with the square of t, green and blue linearly, so low probabilities stay bright. t = 0
// gives (1, 0.97, 0.75), t = 0.5 gives (0.8875, 0.52, 0.4) and t = 1 gives (0.55, 0.07, 0.05).
maps::Rgb heat(double t) {
  // Pale yellow (never) through orange to dark red (always).
  t = std::clamp(t, 0.0, 1.0);
  return {1.0 - 0.45 * t * t, 0.97 - 0.9 * t, 0.75 - 0.7 * t};
}

// Needs a limit: *s.limit() is read without a test, and the caller makes sure that one is set.
void write_exceedance_page(const fs::path& path, const EnsembleInfo& info,
                           const EnsembleStatistics& s, const std::vector<std::string>& summary) {
  const Limit& l = *s.limit();
  // One flag per summary in the same order, from which judged_extent derives the grid to draw.
  std::vector<bool> judged;
  for (const CellSummary& c : s.summaries()) judged.push_back(c.exceedance.has_value());
  const maps::MapGrid g = stats::judged_extent(info.grid, judged);
  // Lies outside the range 0 to 1 of a probability and is exact in float, so the swatch's == test
  // matches these cells alone. It differs from kNoData, which marks positions with no cell.
  constexpr float kNotJudged = -1;
  std::vector<float> grid(static_cast<std::size_t>(g.size()), kNoData);
  // In this grid a cell may have a negative index; it has no place on the map and is skipped
  // before the index is cast to an unsigned type.
  for (std::size_t i = 0; i < s.summaries().size(); ++i)
    if (g.index[i] >= 0) {
      const CellSummary& c = s.summaries()[i];
      grid[static_cast<std::size_t>(g.index[i])] = c.exceedance ? *c.exceedance : kNotJudged;
    }
  maps::ColourScale scale;
  scale.colour = heat;
  scale.unit = "probability";
  write_map_page(
      path, g,
      {{grid, scale,
        Swatch{kNotJudged, {0.93, 0.93, 0.93}, l.leakage() ? "no liner" : "not judged"}, ""}},
      {"Probability of exceeding the limit",
       "The share of " + std::to_string(s.members()) + " members whose largest " +
           std::to_string(l.years) + "-year mean of " + l.quantity + " is above " +
           stats::number_text(l.mm) + " mm per year",
       sampler_text(info) + " of " + info.parameters_file + ", seed " + std::to_string(info.seed)},
      summary, info.crs);
}

// Writes the effects as a table and then charts those on recharge. Needs info.morris set, which
// the caller tests.
void write_morris(const fs::path& dir, const EnsembleInfo& info, const EnsembleStatistics& s) {
  const std::vector<Parameter>& params = info.table->parameters;
  stats::OutputFile f((dir / "morris.csv").string());
  f.line("parameter,zone,quantity,mu_star,mu,sigma,trajectories");
  // [zone + 1][quantity - 1] -> the effects of every parameter.
  std::vector<std::vector<std::vector<Effect>>> effects;
  // Starting at -1 puts the region at effects[0] and zone i of zone_codes at effects[i + 1]; the
  // loops below rely on this shift.
  for (int z = -1; z < static_cast<int>(info.zone_codes.size()); ++z) {
    effects.emplace_back();
    for (int q = 1; q <= kMapQuantities; ++q) {
      std::vector<double> y;
      y.reserve(static_cast<std::size_t>(s.members()));
      // y holds one output per member in member order, so that entry m belongs to run m of the
      // design.
      for (int m = 0; m < s.members(); ++m) y.push_back(s.mean(m, q, z));
      effects.back().push_back(morris_effects(*info.morris, y));
    }
  }
  // Rows go by parameter, then zone, then quantity: 4 parameters and 2 zones give 4 x 3 x
  // kMapQuantities rows.
  for (std::size_t k = 0; k < params.size(); ++k)
    for (std::size_t z = 0; z < effects.size(); ++z)
      for (int q = 1; q <= kMapQuantities; ++q) {
        const Effect& e = effects[z][static_cast<std::size_t>(q - 1)][k];
        f.line(stats::csv_text(params[k].column) + "," +
               (z == 0 ? std::string("region") : zone_label(info.zone_codes[z - 1])) + "," +
               kQuantityNames[q - 1] + "," + stats::number_text(e.mu_star) + "," +
               stats::number_text(e.mu) + "," + stats::number_text(e.sigma) + "," +
               std::to_string(info.morris->trajectories));
      }
  f.close();

  // The bar chart of the recharge: mu* per parameter, the region and each zone.
  using namespace maps;
  const int series = static_cast<int>(effects.size());
  // Each parameter takes 30 pixels plus 18 per series. 5 parameters with 3 series need 200 + 5 x
  // 84 = 620; 2 parameters with 1 series need only 296 and get the minimum of 420.
  const int height = std::max(420, 200 + static_cast<int>(params.size()) * (30 + 18 * series));
  PngPage page(1600, height);
  BarChart chart;
  chart.title = "Morris screening: mean absolute elementary effect on mean annual recharge";
  chart.subtitle = "mm/yr per unit of the parameter's range (0 to 1 over its distribution), " +
                   std::to_string(info.morris->trajectories) +
                   " trajectories; whiskers: +- the spread of the effects (sigma)";
  chart.label_width = 330;
  for (int z = 0; z < series; ++z) {
    // Colours are spread evenly over the first 0.9 of viridis, short of its bright yellow end:
    // four series take 0, 0.3, 0.6 and 0.9.
    const Rgb c = series == 1 ? Rgb{0.15, 0.55, 0.55}
                              : viridis(static_cast<double>(z) / std::max(series - 1, 1) * 0.9);
    chart.legend.push_back(
        {z == 0 ? "region"
                : "class " + std::to_string(info.zone_codes[static_cast<std::size_t>(z - 1)]),
         c});
  }
  for (std::size_t k = 0; k < params.size(); ++k) {
    BarChart::Group group{params[k].column, {}, {}, {}};
    for (int z = 0; z < series; ++z) {
      // Only the bottom outflow is charted; quantities count from 1, hence the - 1.
      const Effect& e = effects[static_cast<std::size_t>(z)][kMapBottomOutflow - 1][k];
      group.values.push_back(e.mu_star);
      group.spreads.push_back(e.sigma);
      // Bars take their colours from the legend, so it must be filled before this loop and may be
      // cleared only after it.
      group.colours.push_back(chart.legend[static_cast<std::size_t>(z)].second);
    }
    chart.groups.push_back(group);
  }
  // With the region alone there is nothing to tell apart.
  if (series == 1) chart.legend.clear();
  draw_bar_chart(page.page(), chart, 40, 60, 1560, height - 20);
  page.write((dir / "morris.png").string(), "lysim-ensemble");
}

}  // namespace

// A value is narrowed to float before printing and any other kind keeps its double. One third is
// written as 0.33333334 for a value and as 0.3333333333333333 for a multiplier.
std::string number_text(const Parameter& p, double number) {
  return p.kind == Kind::value ? shortest(static_cast<float>(number)) : shortest(number);
}

// The folder comes first, as every file goes into it. The summary lines grow along the way and
// serve the pages, the text file and the stream, so their place relative to each write decides who
// shows them.
void write_ensemble_files(const std::string& out_dir, const EnsembleInfo& info,
                          const EnsembleStatistics& s, std::ostream& out) {
  stats::make_folder(out_dir);
  const fs::path dir(out_dir);
  write_members(dir / "members.csv", info, s);
  write_grids(dir, info, s);

  // The region's mean recharge over the members.
  std::vector<double> region;
  region.reserve(static_cast<std::size_t>(s.members()));
  for (int m = 0; m < s.members(); ++m) region.push_back(s.mean(m, kMapBottomOutflow));
  // percentile works on ranks, so the members' means are put in ascending order before it is
  // called.
  std::sort(region.begin(), region.end());
  char line[200];
  std::vector<std::string> summary;
  summary.push_back("#Ensemble");
  summary.push_back(std::to_string(s.members()) + " members, " + sampler_text(info) + ", seed " +
                    std::to_string(info.seed));
  summary.push_back(grouped_thousands(s.cells()) + " cells, reported years " +
                    std::to_string(info.years.front()) + " to " +
                    std::to_string(info.years.back()));
  summary.push_back("#Region's mean annual recharge, mm/yr");
  std::snprintf(line, sizeof line, "5 %%: %.1f   median: %.1f   95 %%: %.1f",
                percentile(region, 0.05), percentile(region, 0.5), percentile(region, 0.95));
  // The string copies the buffer, which leaves line free to be used again for the limit.
  summary.push_back(line);
  summary.push_back("#Varied");
  for (const Parameter& p : info.table->parameters)
    summary.push_back(p.name + (p.land_class ? ", class " + std::to_string(*p.land_class) : "") +
                      ": " + (p.kind == Kind::multiplier ? "multiplier, " : "value, ") +
                      distribution_text(p));
  // Written before the lines about the limit are added, so this page does not show them; the
  // exceedance page and the text file do.
  write_recharge_page(dir / "ensemble_map.png", info, s, summary);
  if (s.limit()) {
    const Limit& l = *s.limit();
    int judged = 0, likely = 0, possible = 0;
    // The size of the list stands for no cell found yet.
    std::size_t worst = s.summaries().size();
    for (std::size_t i = 0; i < s.summaries().size(); ++i) {
      const CellSummary& c = s.summaries()[i];
      if (!c.exceedance) continue;
      ++judged;
      // Each comparison adds 0 or 1. A probability of exactly 0.5, say 10 of 20 members, counts as
      // possible but not as likely.
      likely += *c.exceedance > 0.5f;
      possible += *c.exceedance > 0;
      // The test for none found must come first, because it keeps summaries()[worst] from being
      // read past the end. The strict comparison keeps the earliest cell among equals.
      if (worst == s.summaries().size() || *c.exceedance > *s.summaries()[worst].exceedance)
        worst = i;
    }
    summary.push_back("#Limit");
    summary.push_back(l.quantity + ": the largest " + std::to_string(l.years) +
                      "-year mean above " + stats::number_text(l.mm) + " mm/yr");
    summary.push_back(std::to_string(judged) + " cells judged" +
                      (l.leakage() ? " (the cells with a liner)" : ""));
    summary.push_back(std::to_string(possible) + " exceed it in some member");
    summary.push_back(std::to_string(likely) + " in more than half the members");
    // False when no cell was judged; then there is no most likely cell to name.
    if (worst < s.summaries().size()) {
      std::snprintf(line, sizeof line, "most likely: cell %d, probability %.3f",
                    info.cell_numbers[worst],
                    static_cast<double>(*s.summaries()[worst].exceedance));
      summary.push_back(line);
    }
    write_exceedance_page(dir / "exceedance_map.png", info, s, summary);
  }
  if (info.morris) write_morris(dir, info, s);

  std::string text = "lysim-ensemble: " + info.run_dir + " with " + info.parameters_file + "\n";
  // Headings lose their # and gain a colon, so #Varied becomes "  Varied:", and other lines are
  // indented by four. front() needs a line that is not empty, so an empty string must not be added
  // to the summary.
  for (const std::string& l : summary)
    text += l.front() == '#' ? "  " + l.substr(1) + ":\n" : "    " + l + "\n";
  stats::OutputFile file((dir / "ensemble_summary.txt").string());
  file.write(text);
  file.close();
  // The stream gets the same text as ensemble_summary.txt, after the other files have been dealt
  // with.
  out << text;
}

}  // namespace lysim::ensemble
