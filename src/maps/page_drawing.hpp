#pragma once
// Drawing of map pages with cairo, shared by the map page of a run and the
// pages of lysim-stats: colours, numbers on axes, text and boxes, and a grid
// of cells drawn one pixel a cell with axes in map coordinates and a scale
// bar.
#include <cairo.h>

#include <functional>
#include <string>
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

// Writes the surface as a PNG (InputError naming `path` on a failure) and
// frees it.
void write_png(cairo_surface_t* surface, const std::string& path, const std::string& who);

}  // namespace lysim::maps
