// Drawing of map pages with cairo (see page_drawing.hpp).
#include "maps/page_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/errors.hpp"

namespace lysim::maps {
namespace {

const char* const kFont = "DejaVu Sans";

// viridis, a perceptually uniform colour scale, sampled at ten even steps;
// colours between two samples are interpolated linearly.
constexpr std::array<std::array<unsigned char, 3>, 10> kViridis{{{0x44, 0x01, 0x54},
                                                                 {0x48, 0x28, 0x78},
                                                                 {0x3e, 0x49, 0x89},
                                                                 {0x31, 0x68, 0x8e},
                                                                 {0x26, 0x82, 0x8e},
                                                                 {0x1f, 0x9e, 0x89},
                                                                 {0x35, 0xb7, 0x79},
                                                                 {0x6e, 0xce, 0x58},
                                                                 {0xb5, 0xde, 0x2b},
                                                                 {0xfd, 0xe7, 0x25}}};

// Thousands separated by thin gaps: 5 273 000.
std::string grouped(long long v) {
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u2009";
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}

}  // namespace

Rgb viridis(double t) {
  t = std::clamp(t, 0.0, 1.0) * (kViridis.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(t), kViridis.size() - 2);
  const double f = t - static_cast<double>(i);
  auto mix = [&](int k) { return ((1 - f) * kViridis[i][k] + f * kViridis[i + 1][k]) / 255.0; };
  return {mix(0), mix(1), mix(2)};
}

double nice_step(double x) {
  if (!(x > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / p;
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * p;
}

std::string number(double v, double step) {
  char buf[64];
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

void Page::font(double size, bool bold) {
  cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

void Page::text(const std::string& s, double x, double y, double align) {
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  cairo_move_to(cr_, x - align * e.x_advance, y);
  cairo_show_text(cr_, s.c_str());
}

double Page::text_width(const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  return e.x_advance;
}

void Page::line(double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Page::box(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void Page::frame(double x, double y, double w, double h, double width) {
  cairo_set_line_width(cr_, width);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void draw_map(Page& p, const MapGrid& g, const std::vector<float>& values,
              const std::function<Rgb(float)>& colour, const PageLayout& L,
              const std::string& crs) {
  cairo_t* cr = p.cr();
  const double w = g.columns * L.cell_pixels, h = g.rows * L.cell_pixels;

  // The grid as an image of one pixel per cell, scaled without smoothing.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g.columns, g.rows);
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int r = 0; r < g.rows; ++r) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    for (int c = 0; c < g.columns; ++c) {
      const float v = values[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) +
                             static_cast<std::size_t>(c)];
      const Rgb col = v == kNoData ? kNoDataColour : colour(v);
      auto byte = [](double x) { return static_cast<std::uint32_t>(std::lround(x * 255)); };
      row[c] = (byte(col.r) << 16) | (byte(col.g) << 8) | byte(col.b);
    }
  }
  cairo_surface_mark_dirty(img);
  cairo_save(cr);
  cairo_rectangle(cr, L.map_left, L.map_top, w, h);
  cairo_clip(cr);
  cairo_translate(cr, L.map_left, L.map_top);
  cairo_scale(cr, L.cell_pixels, L.cell_pixels);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
  p.grey(0.2);
  p.frame(L.map_left, L.map_top, w, h);

  // Ticks in map coordinates, metres.
  const double east = g.west + g.columns * kCellSize, south = g.north - g.rows * kCellSize;
  const double px_per_m = L.cell_pixels / kCellSize;
  p.font(13);
  const double step_x = nice_step((east - g.west) / std::max(2.0, w / 150));
  for (double x = std::ceil(g.west / step_x) * step_x; x <= east; x += step_x) {
    const double px = L.map_left + (x - g.west) * px_per_m;
    p.line(px, L.map_top + h, px, L.map_top + h + 6);
    p.text(grouped(std::llround(x)), px, L.map_top + h + 22, 0.5);
  }
  const double step_y = nice_step((g.north - south) / std::max(2.0, h / 100));
  for (double y = std::ceil(south / step_y) * step_y; y <= g.north; y += step_y) {
    const double py = L.map_top + (g.north - y) * px_per_m;
    p.line(L.map_left - 6, py, L.map_left, py);
    p.text(grouped(std::llround(y)), L.map_left - 10, py + 5, 1);
  }
  p.font(14);
  const std::string suffix = crs.empty() ? " (m, no coordinate system given)" : " (m, " + crs + ")";
  p.text((crs.empty() ? "x" : "Easting") + suffix, L.map_left + w / 2, L.map_top + h + 46, 0.5);
  cairo_save(cr);
  cairo_translate(cr, L.map_left - 100, L.map_top + h / 2);
  cairo_rotate(cr, -M_PI / 2);
  p.text((crs.empty() ? "y" : "Northing") + suffix, 0, 0, 0.5);
  cairo_restore(cr);

  // Scale bar, below the map on the right.
  const double metres = nice_step((east - g.west) / 5);
  const double bar = metres * px_per_m;
  const double bx = L.map_left + w - bar, by = L.map_top + h + 70;
  p.grey(0.1);
  p.box(bx, by, bar / 2, 6);
  p.frame(bx, by, bar, 6, 1);
  p.font(13);
  p.text("0", bx, by + 22, 0.5);
  p.text(metres >= 1000 ? number(metres / 1000, 1) + " km" : number(metres, 1) + " m", bx + bar,
         by + 22, 0.5);
}

void write_png(cairo_surface_t* surface, const std::string& path, const std::string& who) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw InputError(who + ": " + path + " cannot be written: " + cairo_status_to_string(status));
}

}  // namespace lysim::maps
