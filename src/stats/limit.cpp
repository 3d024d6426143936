// Moving-window means and shares of a quantity against the limits of
// landfill rules, with the cells' table, a GeoTIFF, a map page and a summary.
#include "stats/limit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>

#include "base/errors.hpp"
#include "maps/map_files.hpp"
#include "maps/page_drawing.hpp"
#include "state/grid.hpp"
#include "stats/output_files.hpp"

namespace lysim::stats {
namespace {

// The ratio of a cell's worst window to its limits: at most 1 when it holds.
double ratio(const CellVerdict& v, const LimitRequest& q) {
  // The larger of the two ratios decides, so the result is at most 1 only when every limit given
  // holds. A 60 mm mean against 50 mm gives 1.2 and a share of 0.09 against 0.1 gives 0.9: the
  // cell gets 1.2. Starting from 0 also lifts negative means to 0.
  double r = 0;
  // A limit of 0 cannot be divided by. Anything above it counts as 2.0, which falls in the band up
  // to twice the limit, and anything else as 0.
  if (q.limit_mm)
    r = std::max(r, *q.limit_mm > 0 ? v.max_mean / *q.limit_mm : (v.max_mean > 0 ? 2.0 : 0.0));
  if (q.limit_share)
    r = std::max(r,
                 *q.limit_share > 0 ? v.max_share / *q.limit_share : (v.max_share > 0 ? 2.0 : 0.0));
  return r;
}

// `upto` belongs to its band, and the map takes the first band that reaches the ratio. The table
// must therefore stay in rising order, and the edge at 1.0 must stay, since it separates cells
// that hold from cells that fail.
struct Band {
  double upto;  // ratio
  const char* label;
  maps::Rgb colour;
};
// Cells that hold in greens (darker: further below the limit), cells that
// fail in oranges to red (darker: further above it).
constexpr std::array<Band, 6> kBands{{
    {0.5, "holds: at most half the limit", {0.10, 0.45, 0.25}},
    {0.8, "holds: 50 to 80 % of the limit", {0.35, 0.65, 0.35}},
    {1.0, "holds: 80 to 100 % of the limit", {0.70, 0.85, 0.55}},
    {1.25, "fails: up to 25 % above the limit", {0.99, 0.75, 0.45}},
    {2.0, "fails: 25 % to twice the limit", {0.93, 0.45, 0.20}},
    {std::numeric_limits<double>::infinity(),
     "fails: more than twice the limit",
     {0.65, 0.08, 0.10}},
}};
constexpr maps::Rgb kNotJudged{0.93, 0.93, 0.93};
// Cannot be mistaken for a ratio, because ratio() does not return less than 0.
constexpr float kNotJudgedValue = -1.0f;  // in the page's grid of ratios

// Joins the limits that are set, for example "a mean of at most 50 mm per year and at most 10 % of
// the precipitation over every 5 years". The share is kept as a fraction and shown in per cent.
std::string limit_text(const LimitRequest& q) {
  std::string t;
  if (q.limit_mm) t += "a mean of at most " + number_text(*q.limit_mm) + " mm per year";
  if (q.limit_share)
    t += std::string(t.empty() ? "" : " and ") + "at most " + number_text(*q.limit_share * 100) +
         " % of the precipitation";
  return t + " over every " + std::to_string(q.window) + " years";
}

// From square metres to square kilometres: 16 cells of 250 m make 1 km2.
std::string area_text(long long cells) {
  return number_text(static_cast<double>(cells) * kCellArea / 1e6) + " km2";
}

// Draws the ratios on a lattice cut down to the judged cells, with legend and region summary to
// the right of it. `v` must be in the run's cell order, because it is matched with the grid's
// index by position.
void write_page(const std::string& path, const RunMaps& run, const LimitRequest& q,
                const std::vector<CellVerdict>& v, const std::vector<std::string>& summary) {
  using namespace maps;
  std::vector<bool> judged(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) judged[i] = v[i].judged;
  const MapGrid g = judged_extent(run.grid(), judged);
  PageLayout L = page_layout(g);
  L.height = std::max(L.height, 700);
  PngPage page(L.width, L.height);
  Page& p = page.page();
  std::vector<float> grid(static_cast<std::size_t>(g.size()), kNoData);
  // The cut lattice keeps an entry for each cell of the run and marks those outside it with -1;
  // these must be skipped before the entry is used as an index.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (g.index[i] >= 0)
      grid[static_cast<std::size_t>(g.index[i])] =
          v[i].judged ? static_cast<float>(ratio(v[i], q)) : kNotJudgedValue;
  const std::string what =
      q.quantity == "leakage" ? "Leakage through the bottom liner" : "Mean annual " + q.quantity;
  page.title(what + " against the limit", "Limit: " + limit_text(q),
             "Moving windows of " + std::to_string(q.window) + " reported years, " +
                 std::to_string(run.years().front()) + "\u2013" +
                 std::to_string(run.years().back()) + "; the worst window of each cell");
  const std::string crs = run.crs_label();
  if (L.cell_pixels > 0)
    draw_map(
        p, g, grid,
        [](float r) {
          // Has to come before the bands: -1 is below 0.5 and would be painted as a cell far below
          // its limit. The exact comparison works because the constant itself was stored.
          if (r == kNotJudgedValue) return kNotJudged;
          for (const Band& b : kBands)
            if (r <= b.upto) return b.colour;
          return kBands.back().colour;
        },
        L, crs);
  // Legend and summary beside the map.
  const double x = L.map_left + g.columns * L.cell_pixels + 40;
  // Runs down the page; the swatches and summary lines each move it on, so the order of the calls
  // is the order on the page.
  double y = L.map_top + 10;
  p.grey(0.1);
  p.font(16, true);
  p.text("Worst window against the limit", x, y);
  y += 14;
  p.font(14);
  auto swatch = [&](const Rgb& c, const std::string& label) {
    p.colour(c);
    p.box(x, y, 24, 16);
    p.grey(0.2);
    p.frame(x, y, 24, 16);
    p.text(label, x + 34, y + 13);
    y += 26;
  };
  for (const Band& b : kBands) swatch(b.colour, b.label);
  // Only leakage leaves cells unjudged, so other quantities do not need this entry.
  if (q.quantity == "leakage") swatch(kNotJudged, "not judged: no liner");
  swatch(kNoDataColour, "no cell");
  y += 20;
  p.font(16, true);
  p.text("Region", x, y);
  y += 24;
  p.font(14);
  for (const std::string& line : summary) {
    p.text(line, x, y);
    y += 21;
  }
  page.write(path, "lysim-stats");
}

}  // namespace

// Finds the smallest rectangle around the judged cells, widens it by two cells and renumbers the
// places for it. The result's index has one entry per cell, in the same order as before, so lists
// by cell still fit it.
maps::MapGrid judged_extent(const maps::MapGrid& g, const std::vector<bool>& judged) {
  // The bounds start inside out, so the first judged cell sets all four. An `r1` still at -1
  // afterwards means that no cell was judged, and the whole lattice is returned.
  long long r0 = g.rows, r1 = -1, c0 = g.columns, c1 = -1;
  for (std::size_t i = 0; i < judged.size(); ++i) {
    if (!judged[i]) continue;
    const long long r = g.index[i] / g.columns, c = g.index[i] % g.columns;
    r0 = std::min(r0, r);
    r1 = std::max(r1, r);
    c0 = std::min(c0, c);
    c1 = std::max(c1, c);
  }
  if (r1 < 0) return g;
  // The margin of two cells stops at the edges of the lattice.
  r0 = std::max(0LL, r0 - 2);
  c0 = std::max(0LL, c0 - 2);
  r1 = std::min<long long>(g.rows - 1, r1 + 2);
  c1 = std::min<long long>(g.columns - 1, c1 + 2);
  maps::MapGrid part;
  // The corner moves east by the columns dropped and south by the rows dropped; north falls as the
  // row number grows.
  part.west = g.west + static_cast<double>(c0) * kCellSize;
  part.north = g.north - static_cast<double>(r0) * kCellSize;
  part.columns = static_cast<int>(c1 - c0 + 1);
  part.rows = static_cast<int>(r1 - r0 + 1);
  // With 100 columns, place 205 is row 2, column 5. If the part starts at row 1 and column 3 and
  // is 10 wide, that becomes row 1, column 2, place 12.
  for (const std::int64_t k : g.index) {
    const long long r = k / g.columns - r0, c = k % g.columns - c0;
    part.index.push_back(
        r >= 0 && r < part.rows && c >= 0 && c < part.columns ? r * part.columns + c : -1);
  }
  return part;
}

// Tries each run of `window` neighbouring values. For 10, 40, 30, 20 and a window of 2 the means
// are 25, 35 and 25, so the result is 35 with first index 1. On a tie the earliest window stays.
// The window must be at least 1; if it is longer than the list, the mean stays minus infinity.
WindowMean largest_window_mean(std::span<const float> yearly, int window) {
  WindowMean best{-std::numeric_limits<double>::infinity(), 0};
  for (int w = 0; w + window <= static_cast<int>(yearly.size()); ++w) {
    double sum = 0;
    for (int y = w; y < w + window; ++y) sum += yearly[static_cast<std::size_t>(y)];
    const double mean = sum / window;
    if (mean > best.mean) best = {mean, w};
  }
  return best;
}

// Reads the yearly values of all cells, then judges each cell by its worst window. The verdicts
// are in the run's cell order, and a cell that is not judged keeps the defaults of its other
// fields.
std::vector<CellVerdict> judge_cells(const RunMaps& run, const LimitRequest& q) {
  const bool leakage = q.quantity == "leakage";
  // Leakage is no quantity of its own: it is the recharge, judged only at cells whose liner layer
  // is 1.
  const int k = leakage ? kRecharge : quantity_index(q.quantity);
  if (k < 0)
    throw InputError("--quantity " + q.quantity +
                     ": expected recharge, leakage (the recharge of the cells with a liner), "
                     "precipitation, runoff, evapotranspiration, lateral_drainage or "
                     "storage_change");
  const int years = static_cast<int>(run.years().size());
  // Ensures at least one window per cell, so the minus infinity that the searches start from is
  // replaced.
  if (q.window < 1 || q.window > years)
    throw InputError("--window " + std::to_string(q.window) + ": the run reports " +
                     std::to_string(years) + (years == 1 ? " year" : " years") + " (" +
                     std::to_string(run.years().front()) + " to " +
                     std::to_string(run.years().back()) + "): a window of 1 to " +
                     std::to_string(years) + " years fits");
  const std::size_t cells = static_cast<std::size_t>(run.cells());
  std::vector<bool> judged(cells, true);
  if (leakage) {
    const auto liner = run.layer("liner");
    if (!liner)
      throw InputError("--quantity leakage: " + run.path() +
                       " has no liner layer (maps of an earlier lysim): run lysim again");
    for (std::size_t i = 0; i < cells; ++i) judged[i] = (*liner)[i] == 1;
  }
  // Held as [year][cell], because annual() delivers one year for all cells, while the judging
  // below needs one cell across all years.
  std::vector<std::vector<float>> value, precipitation;
  for (int y = 0; y < years; ++y) {
    value.push_back(run.annual(k, y));
    precipitation.push_back(run.annual(kPrecipitation, y));
  }
  std::vector<CellVerdict> out(cells);
  std::vector<float> yearly(static_cast<std::size_t>(years));
  for (std::size_t i = 0; i < cells; ++i) {
    CellVerdict& v = out[i];
    v.judged = judged[i];
    if (!v.judged) continue;
    for (std::size_t y = 0; y < yearly.size(); ++y) yearly[y] = value[y][i];
    const WindowMean m = largest_window_mean(yearly, q.window);
    v.max_mean = m.mean;
    // The search returns a position in the list; the verdict keeps the calendar year.
    v.mean_window = run.years()[static_cast<std::size_t>(m.first)];
    v.max_share = -std::numeric_limits<double>::infinity();
    // Searched apart from the largest mean, since a dry period can have the largest share without
    // the largest depth. The two windows reported for a cell may therefore differ.
    for (int w = 0; w + q.window <= years; ++w) {
      double sum = 0, rain = 0;
      for (int y = w; y < w + q.window; ++y) {
        sum += value[static_cast<std::size_t>(y)][i];
        rain += precipitation[static_cast<std::size_t>(y)][i];
      }
      // The share is the ratio of the sums, not the mean of yearly shares: 30 of 600 mm and 90 of
      // 900 mm give 120 / 1500 = 8 %, not 7.5 %. Without precipitation, a positive sum counts as
      // the full share and anything else as none.
      const double share = rain > 0 ? sum / rain : (sum > 0 ? 1.0 : 0.0);
      if (share > v.max_share) {
        v.max_share = share;
        v.share_window = run.years()[static_cast<std::size_t>(w)];
      }
    }
    // A limit that was not given cannot fail, and a value exactly at its limit holds.
    v.holds = (!q.limit_mm || v.max_mean <= *q.limit_mm) &&
              (!q.limit_share || v.max_share <= *q.limit_share);
  }
  return out;
}

// Checks the limits before any map is read, judges the cells, and then writes table, GeoTIFF, page
// and summary from the same verdicts. The folder is made only after judge_cells has accepted
// quantity and window.
void write_limit_check(const LimitRequest& q, std::ostream& out) {
  if (!q.limit_mm && !q.limit_share) throw InputError("give --limit-mm, --limit-share or both");
  if (q.limit_share && (*q.limit_share < 0 || *q.limit_share > 1))
    throw InputError("--limit-share " + number_text(*q.limit_share) +
                     ": expected a share of the precipitation from 0 to 1 (0.1 for 10 %)");
  if (q.limit_mm && *q.limit_mm < 0)
    throw InputError("--limit-mm " + number_text(*q.limit_mm) + ": expected 0 or more");
  const RunMaps run(q.run_dir);
  const std::vector<CellVerdict> v = judge_cells(run, q);
  const maps::MapGrid& g = run.grid();
  make_folder(q.output);
  const std::filesystem::path dir(q.output);
  // Names a window by its first and last year: 1991 with a window of 5 is "1991-1995". This takes
  // the reported years to be consecutive.
  auto window = [&](int first) {
    return std::to_string(first) + "-" + std::to_string(first + q.window - 1);
  };

  // The cells' table and the region's figures.
  OutputFile table((dir / "limit_cells.csv").string());
  table.line(
      "record,cell_number,x,y,max_mean_mm,mean_window,max_share,share_window,holds,"
      "excess_mm,excess_share");
  long long judged = 0, failing = 0;
  // The number of cells is no valid position and stands for "no worst cell yet". It remains if no
  // cell is judged, and the summary then leaves out the worst cell.
  std::size_t worst = v.size();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t pixel = static_cast<std::size_t>(g.index[i]);
    const int row = static_cast<int>(pixel / static_cast<std::size_t>(g.columns));
    const int column = static_cast<int>(pixel % static_cast<std::size_t>(g.columns));
    std::string line = std::to_string(run.records()[i]) + "," +
                       std::to_string(run.cell_numbers()[i]) + "," + number_text(g.x_of(column)) +
                       "," + number_text(g.y_of(row));
    const CellVerdict& c = v[i];
    if (!c.judged) {
      // The commas keep the row at the header's eleven fields, with "not judged" in the column
      // `holds`.
      table.line(line + ",,,,,not judged,,");
      continue;
    }
    ++judged;
    failing += !c.holds;
    // The first test guards v[worst] while nothing has been found. Only a larger ratio replaces
    // the cell, so the first of equals is reported.
    if (worst == v.size() || ratio(c, q) > ratio(v[worst], q)) worst = i;
    // The excess is negative by the margin left where a cell holds, and its field is empty when
    // that limit was not given.
    line += "," + number_text(c.max_mean) + "," + window(c.mean_window) + "," +
            number_text(c.max_share) + "," + window(c.share_window) + "," +
            (c.holds ? "yes" : "no") + "," +
            (q.limit_mm ? number_text(c.max_mean - *q.limit_mm) : "") + "," +
            (q.limit_share ? number_text(c.max_share - *q.limit_share) : "");
    table.line(line);
  }
  table.close();

  // A GeoTIFF of the cells' figures.
  std::vector<float> mean(static_cast<std::size_t>(g.size()), maps::kNoData);
  // Copied while `mean` is still all no-data, so the four bands start alike and places without a
  // judged cell stay no-data.
  std::vector<float> share = mean, verdict = mean, excess = mean;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].judged) continue;
    const std::size_t p = static_cast<std::size_t>(g.index[i]);
    mean[p] = static_cast<float>(v[i].max_mean);
    share[p] = static_cast<float>(v[i].max_share);
    verdict[p] = v[i].holds ? 1.0f : 0.0f;
    excess[p] = static_cast<float>(ratio(v[i], q));
  }
  maps::write_geotiff_bands(
      (dir / "limit.tif").string(), g,
      {{"largest " + std::to_string(q.window) + "-year mean, mm/yr", mean},
       {"largest " + std::to_string(q.window) + "-year share of the precipitation", share},
       {"limit holds (1) or fails (0)", verdict},
       {"worst window over the limit (1: at the limit)", excess}},
      run.crs_wkt());

  std::vector<std::string> summary;
  summary.push_back(std::to_string(judged) + " cells judged (" + area_text(judged) + ")");
  summary.push_back(std::to_string(judged - failing) + " hold (" + area_text(judged - failing) +
                    ")");
  summary.push_back(std::to_string(failing) + " fail (" + area_text(failing) + ")");
  if (worst < v.size()) {
    const CellVerdict& w = v[worst];
    char text[160];
    std::snprintf(text, sizeof text, "worst: cell %d, %.1f mm/yr in %s", run.cell_numbers()[worst],
                  w.max_mean, window(w.mean_window).c_str());
    summary.push_back(text);
    std::snprintf(text, sizeof text, "  (%.1f %% of the precipitation in %s)", w.max_share * 100,
                  window(w.share_window).c_str());
    summary.push_back(text);
  }
  // Can speak of liners because judge_cells leaves cells out for leakage only.
  if (judged < run.cells())
    summary.push_back(std::to_string(run.cells() - judged) + " cells without a liner, not judged");
  write_page((dir / "limit_map.png").string(), run, q, v, summary);

  // The number of windows is years - window + 1: 30 years and a window of 5 give 26. File and
  // stream get the same text.
  std::string text =
      "lysim-stats limit: " + q.quantity + " of " + run.path() + "\n  limit: " + limit_text(q) +
      "\n  windows: " + std::to_string(q.window) + " consecutive reported years, " +
      std::to_string(run.years().front()) + " to " + std::to_string(run.years().back()) + " (" +
      std::to_string(run.years().size() - static_cast<std::size_t>(q.window) + 1) + " windows)\n";
  for (const std::string& s : summary) text += "  " + s + "\n";
  OutputFile file((dir / "limit_summary.txt").string());
  file.write(text);
  file.close();
  out << text;
}

}  // namespace lysim::stats
