// The map page (PNG, drawn with cairo): the map of mean annual recharge with
// its colour bar, axes in map coordinates and a scale bar, and beside it the
// region's mean annual water balance as a bar chart; when the cells have the
// weather of several stations, the map of mean annual precipitation below.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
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

struct Range {
  double low = 0, high = 1, step = 0.2;
  bool below = false, above = false;  // values beyond the scale (drawn in its end colours)
};

// Colour scale over all values but far outliers (beyond three
// interquartile ranges from the quartiles), widened to round values, so
// that a few extreme cells (a landfill's leakage of nearly nothing) do not
// flatten the regional pattern. Values beyond get the scale's end colours;
// the colour bar shows them with pointed ends.
Range colour_range(const std::vector<float>& v) {
  std::vector<float> x;
  for (float f : v)
    if (f != kNoData) x.push_back(f);
  Range r;
  if (x.empty()) return r;
  std::sort(x.begin(), x.end());
  auto quantile = [&](double q) {
    return static_cast<double>(x[static_cast<std::size_t>(q * static_cast<double>(x.size() - 1))]);
  };
  const double q1 = quantile(0.25), q3 = quantile(0.75), iqr = q3 - q1;
  double lo = std::max<double>(x.front(), q1 - 3 * iqr);
  double hi = std::min<double>(x.back(), q3 + 3 * iqr);
  if (!(hi > lo)) {
    lo = x.front();
    hi = x.back();
  }
  if (!(hi > lo)) hi = lo + 1;
  r.step = nice_step((hi - lo) / 5);
  r.low = std::floor(lo / r.step) * r.step;
  r.high = std::ceil(hi / r.step) * r.step;
  r.below = x.front() < r.low;
  r.above = x.back() > r.high;
  return r;
}

void draw_colour_bar(Page& p, const Range& range, double x, double top, double height) {
  const double width = 24;
  const int steps = 256;
  for (int i = 0; i < steps; ++i) {
    p.colour(viridis((i + 0.5) / steps));
    const double y0 = top + height * (1 - static_cast<double>(i + 1) / steps);
    p.box(x, y0, width, height / steps + 0.6);
  }
  p.grey(0.2);
  p.frame(x, top, width, height);
  // Pointed ends: values beyond the scale.
  auto point = [&](double base, double tip, double t) {
    cairo_t* cr = p.cr();
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x + width / 2, tip);
    cairo_line_to(cr, x + width, base);
    cairo_close_path(cr);
    p.colour(viridis(t));
    cairo_fill_preserve(cr);
    p.grey(0.2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  };
  p.font(13);
  if (range.above) {
    point(top, top - 16, 1);
    p.text("more", x + width + 9, top - 6);
  }
  if (range.below) {
    point(top + height, top + height + 16, 0);
    p.text("less", x + width + 9, top + height + 30);
  }
  for (double v = range.low; v <= range.high + range.step / 2; v += range.step) {
    const double y = top + height * (1 - (v - range.low) / (range.high - range.low));
    p.line(x + width, y, x + width + 5, y);
    p.text(number(v, range.step), x + width + 9, y + 5);
  }
  p.font(14, true);
  p.text("mm/yr", x, top - (range.above ? 26 : 14));
  // The no-data swatch.
  p.colour(kNoDataColour);
  const double swatch = top + height + 44;
  p.box(x, swatch, width, 16);
  p.grey(0.2);
  p.frame(x, swatch, width, 16);
  p.font(13);
  p.text("no cell", x + width + 9, swatch + 13);
}

// The colour of each quantity's bar, kMapPrecipitation..kMapStorageChange
// at [0..5]; a quantity added to the maps needs its colour here, or the
// page does not build.
constexpr Rgb kBarColours[] = {{0.25, 0.45, 0.75}, {0.55, 0.65, 0.80}, {0.45, 0.65, 0.35},
                               {0.60, 0.50, 0.75}, {0.15, 0.55, 0.55}, {0.60, 0.60, 0.60}};
static_assert(std::size(kBarColours) == kMapQuantities, "a bar colour for every map quantity");

// A bar of every quantity of the maps, labelled with its long name.
// The multi-year mean of `quantity` at L's place, with its colour bar to
// the right.
void draw_mean_map(Page& p, const MapCollector& c, int quantity, const PageLayout& L,
                   const std::string& crs) {
  const MapGrid& g = c.grid();
  if (L.cell_pixels <= 0) return;
  const std::vector<float> values = c.mean(quantity);
  const Range range = colour_range(values);
  draw_map(
      p, g, values, [&](float v) { return viridis((v - range.low) / (range.high - range.low)); }, L,
      crs);
  const double map_w = g.columns * L.cell_pixels, map_h = g.rows * L.cell_pixels;
  draw_colour_bar(p, range, L.map_left + map_w + 30, L.map_top, std::max(map_h, 200.0));
}

void draw_balance(Page& p, const MapCollector& c, double left, double top, double right,
                  double bottom, const std::string& years) {
  struct Bar {
    std::string label;
    Rgb colour;
  };
  std::array<Bar, kMapQuantities> bars;
  std::array<double, kMapQuantities> v{};
  for (int q = kMapPrecipitation; q <= kMapQuantities; ++q) {
    const auto i = static_cast<std::size_t>(q - 1);
    bars[i].label = kQuantities[i].long_name;
    bars[i].label[0] =
        static_cast<char>(std::toupper(static_cast<unsigned char>(bars[i].label[0])));
    bars[i].colour = kBarColours[i];
    v[i] = c.region_mean(q);
  }
  double lo = 0, hi = 0;
  for (double x : v) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (!(hi > lo)) hi = lo + 1;
  const double step = nice_step((hi - lo) / 4);
  lo = std::floor(lo / step) * step;
  hi = std::ceil(hi / step) * step;

  p.grey(0.1);
  p.font(18, true);
  p.text("Mean annual water balance of the region", left, top);
  p.font(14);
  p.text("mean of all cells, mm/yr, " + years, left, top + 24);

  const double label_w = 160, chart_l = left + label_w, chart_r = right - 70;
  const double chart_t = top + 60, chart_b = bottom - 40;
  auto X = [&](double value) { return chart_l + (value - lo) / (hi - lo) * (chart_r - chart_l); };
  const double slot = (chart_b - chart_t) / static_cast<double>(bars.size());
  p.font(13);
  for (double t = lo; t <= hi + step / 2; t += step) {
    p.grey(0.85);
    p.line(X(t), chart_t, X(t), chart_b);
    p.grey(0.2);
    p.text(number(t, step), X(t), chart_b + 18, 0.5);
  }
  p.font(14);
  p.text("mm/yr", (chart_l + chart_r) / 2, chart_b + 40, 0.5);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double y = chart_t + slot * static_cast<double>(i);
    const double bar_h = slot * 0.6, y0 = y + (slot - bar_h) / 2;
    const double x0 = X(std::min(0.0, v[i])), x1 = X(std::max(0.0, v[i]));
    p.colour(bars[i].colour);
    p.box(x0, y0, std::max(x1 - x0, 1.0), bar_h);
    p.grey(0.1);
    p.font(14);
    p.text(bars[i].label, chart_l - 10, y0 + bar_h / 2 + 5, 1);
    p.font(13);
    const std::string value = number(v[i], 1);
    if (v[i] >= 0)
      p.text(value, x1 + 6, y0 + bar_h / 2 + 5);
    else
      p.text(value, x0 - 6, y0 + bar_h / 2 + 5, 1);
  }
  p.grey(0.2);
  p.line(X(0), chart_t, X(0), chart_b, 1.2);
}

}  // namespace

PageLayout page_layout(const MapGrid& g) {
  PageLayout L;
  L.width = kWidth;
  L.map_left = kMapLeft;
  L.map_top = kMapTop;
  if (g.columns > 0 && g.rows > 0)
    L.cell_pixels = std::min(kMapMaxWidth / g.columns, kMapMaxHeight / g.rows);
  // The page ends below the map's scale bar or the bar chart, whichever is lower.
  const double body = std::max(g.rows * L.cell_pixels, kMinBody);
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
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, L.width, L.height);
  cairo_t* cr = cairo_create(surface);
  Page p(cr);
  p.grey(1);
  cairo_paint(cr);

  const int years = std::max(c.years(), 0);
  const int first = std::min(info.average_skip_years, years) + 1;
  std::string span;
  if (years >= first)
    span = first == years ? std::to_string(c.climate_year(first))
                          : std::to_string(c.climate_year(first)) + "\u2013" +
                                std::to_string(c.climate_year(years));

  p.grey(0.05);
  p.font(26, true);
  p.text("Mean annual groundwater recharge" + (span.empty() ? "" : ", " + span), 40, 50);
  p.font(15);
  std::string sub =
      "Water leaving the bottom of the soil profile (below a landfill: leakage "
      "through its bottom liner)";
  p.text(sub, 40, 78);
  std::string sub2 = grouped_thousands(c.cells()) + " cells of 250 m";
  if (!info.station.empty())
    sub2 += (info.station_count > 1 ? "  \u00b7  " : "  \u00b7  climate station ") + info.station;
  p.text(sub2, 40, 100);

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

  cairo_destroy(cr);
  write_png(surface, path, "maps");
}

}  // namespace lysim::maps
