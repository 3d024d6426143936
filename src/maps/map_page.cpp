// The map page (PNG, drawn with cairo): the map of mean annual recharge with
// its colour bar, axes in map coordinates and a scale bar, and beside it the
// region's mean annual water balance as a bar chart; when the cells have the
// weather of several stations, the map of mean annual precipitation below.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "maps/count_text.hpp"
#include "maps/map_files.hpp"
#include "maps/page_drawing.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {
namespace {

constexpr int kWidth = 1600;
constexpr double kMinBody = 440;  // height of the bar chart
constexpr double kMapLeft = 150, kMapTop = 130, kMapMaxWidth = 740, kMapMaxHeight = 600;
// Above the second map of a page (its title and line of text).
constexpr double kSectionHead = 100;

// The multi-year mean of `quantity` at L's place, with its colour bar to
// the right.
void draw_mean_map(Page& p, const MapCollector& c, int quantity, const PageLayout& L,
                   const std::string& crs) {
  const MapGrid& g = c.grid();
  if (L.cell_pixels <= 0) return;
  const std::vector<float> values = c.mean(quantity);
  const ColourScale range = robust_scale(values);
  draw_map(
      p, g, values, [&](float v) { return range.at(v); }, L, crs);
  const double map_w = g.columns * L.cell_pixels, map_h = g.rows * L.cell_pixels;
  draw_colour_bar(p, range, L.map_left + map_w + 30, L.map_top, std::max(map_h, 200.0));
}

// A bar of every quantity of the maps, labelled with its long name.
void draw_balance(Page& p, const MapCollector& c, double left, double top, double right,
                  double bottom, const std::string& years) {
  BarChart chart;
  chart.title = "Mean annual water balance of the region";
  chart.subtitle = "mean of all cells, mm/yr, " + years;
  for (int q = kMapPrecipitation; q <= kMapQuantities; ++q) {
    const auto i = static_cast<std::size_t>(q - 1);
    chart.groups.push_back({quantity_label(q), {c.region_mean(q)}, {kQuantityColours[i]}, {}});
  }
  draw_bar_chart(p, chart, left, top, right, bottom);
}

}  // namespace

std::string quantity_label(int quantity) {
  std::string label = kQuantities[static_cast<std::size_t>(quantity - 1)].long_name;
  label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label;
}

PageLayout page_layout(const MapGrid& g) {
  PageLayout L;
  L.width = kWidth;
  L.map_left = kMapLeft;
  L.map_top = kMapTop;
  // For an empty grid `cell_pixels` stays 0, on which write_map_page leaves out the map and the
  // colour bar.
  if (g.columns > 0 && g.rows > 0)
    L.cell_pixels = std::min(kMapMaxWidth / g.columns, kMapMaxHeight / g.rows);
  // The page ends below the map's scale bar or the bar chart, whichever is lower.
  const double body = std::max(g.rows * L.cell_pixels, kMinBody);
  // The 110 pixels hold the scale bar, whose labels have their baseline 92 below the map. A map
  // 370 high counts as 440, so the page is 680 high.
  L.height = static_cast<int>(std::ceil(kMapTop + body + 110));
  return L;
}

PageLayout precipitation_map_layout(const MapGrid& g) {
  PageLayout L = page_layout(g);
  L.map_top = L.height + kSectionHead;
  L.height +=
      static_cast<int>(std::ceil(kSectionHead + std::max(g.rows * L.cell_pixels, 200.0) + 110));
  return L;
}

void write_map_page(const std::string& path, const MapCollector& c, const MapInfo& info) {
  const MapGrid& g = c.grid();
  PageLayout L = page_layout(g);
  // The weather of several stations: the map of mean annual precipitation
  // below, on a page as much longer (the page of one station is as it was).
  const bool precipitation_map = info.station_count > 1;
  const PageLayout below = precipitation_map_layout(g);
  const double section_top = L.height;
  if (precipitation_map) L.height = below.height;
  PngPage page(L.width, L.height);
  Page& p = page.page();

  const int years = std::max(c.years(), 0);
  const int first = std::min(info.average_skip_years, years) + 1;
  std::string span;
  if (years >= first)
    span = first == years ? std::to_string(c.climate_year(first))
                          : std::to_string(c.climate_year(first)) + "\u2013" +
                                std::to_string(c.climate_year(years));

  std::string sub2 = grouped_thousands(c.cells()) + " cells of 250 m";
  if (!info.station.empty())
    sub2 += (info.station_count > 1 ? "  \u00b7  " : "  \u00b7  climate station ") + info.station;
  if (!info.climate_change.empty())
    sub2 += "  \u00b7  weather changed by " + info.climate_change_title;
  page.title("Mean annual groundwater recharge" + (span.empty() ? "" : ", " + span),
             "Water leaving the bottom of the soil profile (below a landfill: leakage "
             "through its bottom liner)",
             sub2);

  draw_mean_map(p, c, kMapBottomOutflow, L, info.crs);
  const double body = std::max(g.rows * L.cell_pixels, kMinBody);
  draw_balance(p, c, 1080, kMapTop + 10, kWidth - 30, kMapTop + body + 20, span);

  if (precipitation_map) {
    p.grey(0.05);
    p.font(22, true);
    p.text("Mean annual precipitation" + (span.empty() ? "" : ", " + span), 40, section_top + 40);
    p.font(15);
    p.text("As each cell's station gives it  \u00b7  " + info.station, 40, section_top + 66);
    draw_mean_map(p, c, kMapPrecipitation, below, info.crs);
  }
  page.write(path, "maps");
}

}  // namespace lysim::maps
