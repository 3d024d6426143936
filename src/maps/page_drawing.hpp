#pragma once
// Drawing of map pages with cairo, shared by the map page of a run and the
// pages of lysim-stats: colours, numbers on axes, text and boxes, and a grid
// of cells drawn one pixel a cell with axes in map coordinates and a scale
// bar.
#include <cairo.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "maps/count_text.hpp"
#include "maps/map_files.hpp"

namespace lysim::maps {

struct Rgb {
  double r, g, b;
};

// viridis, a perceptually uniform colour scale, at t in 0..1.
Rgb viridis(double t);

inline constexpr Rgb kNoDataColour{kNoDataGrey / 255.0, kNoDataGrey / 255.0, kNoDataGrey / 255.0};

// 1, 2 or 5 times a power of ten, near x.
double nice_step(double x);
// v with the decimals a step of `step` needs.
std::string number(double v, double step);

class Page {
 public:
  explicit Page(cairo_t* cr) : cr_(cr) {}
  void font(double size, bool bold = false);
  void colour(const Rgb& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
  void grey(double v) { cairo_set_source_rgb(cr_, v, v, v); }
  // Text with its reference point at x (left, centre or right: align 0,
  // 0.5, 1) and its baseline at y.
  void text(const std::string& s, double x, double y, double align = 0);
  double text_width(const std::string& s);
  void line(double x0, double y0, double x1, double y1, double width = 1);
  void box(double x, double y, double w, double h);
  void frame(double x, double y, double w, double h, double width = 1);
  cairo_t* cr() { return cr_; }

 private:
  cairo_t* cr_;
};

// The grid's cells at L.map_left, L.map_top, L.cell_pixels a cell, each in
// the colour of its value (no-data cells in kNoDataColour), framed, with
// ticks in map coordinates (metres, `crs` in the axis titles) and a scale
// bar below on the right.
void draw_map(Page& p, const MapGrid& g, const std::vector<float>& values,
              const std::function<Rgb(float)>& colour, const PageLayout& L, const std::string& crs);

// The colour of each map quantity's bar on a page,
// kMapPrecipitation..kMapStorageChange at [0..5]; a quantity added to the
// maps needs its colour here, or the pages do not build.
inline constexpr Rgb kQuantityColours[] = {{0.25, 0.45, 0.75}, {0.55, 0.65, 0.80},
                                           {0.45, 0.65, 0.35}, {0.60, 0.50, 0.75},
                                           {0.15, 0.55, 0.55}, {0.60, 0.60, 0.60}};
static_assert(std::size(kQuantityColours) == kMapQuantities, "a bar colour for every map quantity");
// The long name of map quantity q (kMapPrecipitation..kMapStorageChange) as
// a page labels it: "Surface runoff".
std::string quantity_label(int quantity);

// A colour scale of a map: values from `low` to `high`, ticks every `step`,
// `colour(t)` the colour at t = 0 (low) to 1 (high); values beyond the scale
// take its end colours (`below`, `above`: some do).
struct ColourScale {
  double low = 0, high = 1, step = 0.2;
  bool below = false, above = false;
  std::function<Rgb(double)> colour = viridis;
  std::string unit = "mm/yr";
  Rgb at(double v) const { return colour((v - low) / (high - low)); }
};

// A scale over all values but far outliers (beyond three interquartile
// ranges from the quartiles), widened to round values, so that a few
// extreme cells (a landfill's leakage of nearly nothing) do not flatten the
// regional pattern. No-data values are left out.
ColourScale robust_scale(const std::vector<float>& values);
// A scale symmetric about 0 for changes, up to the largest size of a value
// but far outliers (as robust_scale), widened to a round value.
ColourScale symmetric_scale(const std::vector<float>& values);

// A diverging colour scale for changes at t in 0..1: browns below 0.5 (less),
// white at 0.5 (no change), blue-greens above (more).
Rgb diverging(double t);

// The colour bar of `scale` at x, from `top` down `height` pixels, with its
// ticks, pointed ends for values beyond it, the unit above and the swatch
// of no-data cells below.
void draw_colour_bar(Page& p, const ColourScale& scale, double x, double top, double height);

// A horizontal bar chart: per group (a label on the left) one bar per
// series, each with its value written beside it (and a whisker of its
// spread, when given), on a common axis with a line at 0; the legend names
// the series when there are several.
struct BarChart {
  struct Group {
    std::string label;
    std::vector<double> values;  // one per series
    std::vector<Rgb> colours;    // one per series
    // A whisker of +- spread about each value; empty: none.
    std::vector<double> spreads;
  };
  std::string title, subtitle;
  std::string unit = "mm/yr";
  std::vector<Group> groups;
  std::vector<std::pair<std::string, Rgb>> legend;  // series names; empty: none
  double label_width = 160;
};
void draw_bar_chart(Page& p, const BarChart& chart, double left, double top, double right,
                    double bottom);

// A white page of `width` x `height` pixels to draw on, written as a PNG by
// write(); what is not written is freed with the page.
class PngPage {
 public:
  PngPage(int width, int height);
  ~PngPage();
  PngPage(const PngPage&) = delete;
  PngPage& operator=(const PngPage&) = delete;
  Page& page() { return page_; }
  cairo_t* cr() { return cr_; }
  // The title at the top left (26 pixels, bold) with up to two lines below
  // it (15 pixels).
  void title(const std::string& title, const std::string& line1 = {},
             const std::string& line2 = {});
  // InputError naming `path` on a failure (see write_png).
  void write(const std::string& path, const std::string& who);

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  Page page_;
};

// Writes the surface as a PNG (InputError naming `path` on a failure) and
// frees it.
void write_png(cairo_surface_t* surface, const std::string& path, const std::string& who);

}  // namespace lysim::maps
