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

// Turns grids, colour scales and bar charts into cairo drawing calls, and pages into PNG files.
// Page keeps no state but the context it is given, so the font and colour set last hold for
// whatever is drawn next; the drawing functions set both before they write or fill. Scales are
// worked out first, by robust_scale or symmetric_scale, and then read by draw_colour_bar. The axes
// share nice_step for tick distances and number for most labels. PngPage owns surface and context
// until write() hands the surface to write_png, which frees it.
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
  // A gap goes in wherever a multiple of three digits is still to come: in 5273000 before index 1
  // (six left) and index 4 (three left). The test i > 0 keeps a number such as 273000 from
  // starting with a gap.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u2009";
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}

// The colour at t (0..1) of a scale of colours at even steps, interpolated
// linearly between the two around it.
template <std::size_t N>
Rgb interpolated(const std::array<std::array<unsigned char, 3>, N>& steps, double t) {
  t = std::clamp(t, 0.0, 1.0) * (N - 1);
  // Capped at N - 2 so that steps[i + 1] exists at t = 1, where f is then 1 and the last colour
  // comes out exactly. With ten colours t = 0.5 becomes 4.5: i is 4, f is 0.5, halfway between the
  // fifth and sixth sample.
  const std::size_t i = std::min(static_cast<std::size_t>(t), N - 2);
  const double f = t - static_cast<double>(i);
  auto mix = [&](int k) { return ((1 - f) * steps[i][k] + f * steps[i + 1][k]) / 255.0; };
  return {mix(0), mix(1), mix(2)};
}

}  // namespace

Rgb viridis(double t) { return interpolated(kViridis, t); }

// Splits x into a power of ten p and a factor f from 1 to 10, then rounds f to 1, 2, 5 or 10. For
// x = 340, p is 100 and f is 3.4, so the step is 500; for 0.08, p is 0.01 and f is 8, so it is
// 0.1.
double nice_step(double x) {
  // Written as a negation so that NaN is caught along with zero and negative values, none of which
  // has a usable logarithm here.
  if (!(x > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / p;
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * p;
}

std::string number(double v, double step) {
  char buf[64];
  // A step of 0.5 gives 0.3, rounded up to one decimal; a step of 0.05 gives 1.3, so two decimals.
  // Steps of 1 or more need none.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Rounding a small negative value such as -0.3 to no decimals prints "-0", which would look odd
  // on an axis.
  return s == "-0" ? "0" : s;
}

// The choice stays in the context until the next call or a cairo_restore. text() and text_width()
// both measure with it, so it has to be set before either.
void Page::font(double size, bool bold) {
  cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

void Page::text(const std::string& s, double x, double y, double align) {
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  // Moves the start left by the share align of the advance width: a text 40 pixels wide at x = 100
  // starts at 100, 80 or 60 for align 0, 0.5 or 1.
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

// The stroke is centred on the rectangle's edge, so half of width lies outside the box given.
void Page::frame(double x, double y, double w, double h, double width) {
  cairo_set_line_width(cr_, width);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

// Needs g.rows * g.columns values, row by row from the north, as the first row is drawn at the
// top. The cells are painted first, so that frame, ticks and scale bar lie over or beside them.
void draw_map(Page& p, const MapGrid& g, const std::vector<float>& values,
              const std::function<Rgb(float)>& colour, const PageLayout& L,
              const std::string& crs) {
  cairo_t* cr = p.cr();
  const double w = g.columns * L.cell_pixels, h = g.rows * L.cell_pixels;

  // The grid as an image of one pixel per cell, scaled without smoothing.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g.columns, g.rows);
  // cairo asks for a flush before the pixels are touched directly and for cairo_surface_mark_dirty
  // after, or it may work with stale contents.
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int r = 0; r < g.rows; ++r) {
    // Rows are stride bytes apart, which cairo chooses and which may be more than four bytes a
    // pixel, so the row's start is counted in bytes before the cast.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    for (int c = 0; c < g.columns; ++c) {
      const float v = values[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) +
                             static_cast<std::size_t>(c)];
      const Rgb col = v == kNoData ? kNoDataColour : colour(v);
      auto byte = [](double x) { return static_cast<std::uint32_t>(std::lround(x * 255)); };
      // RGB24 keeps each pixel in a native 32-bit word, with red in bits 16 to 23, green in 8 to
      // 15, blue in 0 to 7 and the top byte unused.
      row[c] = (byte(col.r) << 16) | (byte(col.g) << 8) | byte(col.b);
    }
  }
  cairo_surface_mark_dirty(img);
  // Clip, translation and scale hold for the image alone; the restore below brings back page
  // pixels, which the frame and ticks are measured in.
  cairo_save(cr);
  cairo_rectangle(cr, L.map_left, L.map_top, w, h);
  cairo_clip(cr);
  cairo_translate(cr, L.map_left, L.map_top);
  cairo_scale(cr, L.cell_pixels, L.cell_pixels);
  // The source is placed by the transformation in force at this call, so it comes after translate
  // and scale. The filter belongs to this source and can only be set once it is in place.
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
  // Aims at a tick about every 150 pixels, and at two or more intervals on a small map. 50000 m
  // over 900 pixels gives 50000 / 6 = 8333, so a step of 10000 m.
  const double step_x = nice_step((east - g.west) / std::max(2.0, w / 150));
  // Starts at the first multiple of the step inside the map, so labels are round numbers whatever
  // the western edge is: from 123400 with a step of 10000 the first tick is 130000.
  for (double x = std::ceil(g.west / step_x) * step_x; x <= east; x += step_x) {
    const double px = L.map_left + (x - g.west) * px_per_m;
    p.line(px, L.map_top + h, px, L.map_top + h + 6);
    p.text(grouped(std::llround(x)), px, L.map_top + h + 22, 0.5);
  }
  const double step_y = nice_step((g.north - south) / std::max(2.0, h / 100));
  for (double y = std::ceil(south / step_y) * step_y; y <= g.north; y += step_y) {
    // Northing grows upwards but page y grows downwards, so the distance is taken from the
    // northern edge.
    const double py = L.map_top + (g.north - y) * px_per_m;
    p.line(L.map_left - 6, py, L.map_left, py);
    p.text(grouped(std::llround(y)), L.map_left - 10, py + 5, 1);
  }
  p.font(14);
  const std::string suffix = crs.empty() ? " (m, no coordinate system given)" : " (m, " + crs + ")";
  p.text((crs.empty() ? "x" : "Easting") + suffix, L.map_left + w / 2, L.map_top + h + 46, 0.5);
  // Moves the origin to the middle of the left axis and turns it a quarter to the left, so the
  // title is centred at 0, 0 and reads upwards. The restore keeps the scale bar from being turned
  // too.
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
  // The left half is filled and the right half only framed, which marks the middle of the distance
  // as well.
  p.box(bx, by, bar / 2, 6);
  p.frame(bx, by, bar, 6, 1);
  p.font(13);
  p.text("0", bx, by + 22, 0.5);
  p.text(metres >= 1000 ? number(metres / 1000, 1) + " km" : number(metres, 1) + " m", bx + bar,
         by + 22, 0.5);
}

Rgb diverging(double t) {
  // Browns to blue-greens through a light grey, sampled at eleven even steps
  // and interpolated linearly between them.
  static constexpr std::array<std::array<unsigned char, 3>, 11> kSteps{{{0x54, 0x30, 0x05},
                                                                        {0x8c, 0x51, 0x0a},
                                                                        {0xbf, 0x81, 0x2d},
                                                                        {0xdf, 0xc2, 0x7d},
                                                                        {0xf6, 0xe8, 0xc3},
                                                                        {0xf5, 0xf5, 0xf5},
                                                                        {0xc7, 0xea, 0xe5},
                                                                        {0x80, 0xcd, 0xc1},
                                                                        {0x35, 0x97, 0x8f},
                                                                        {0x01, 0x66, 0x5e},
                                                                        {0x00, 0x3c, 0x30}}};
  // With eleven samples t = 0.5 falls exactly on the sixth, the light grey, so zero on a symmetric
  // scale has the neutral colour. An even number of samples would blend a brown and a green there.
  return interpolated(kSteps, t);
}

namespace {

// The values that are not no-data, sorted.
std::vector<float> sorted_values(const std::vector<float>& v, bool sizes) {
  std::vector<float> x;
  for (float f : v)
    if (f != kNoData) x.push_back(sizes ? std::fabs(f) : f);
  std::sort(x.begin(), x.end());
  return x;
}

// The value at share q of sorted values (the lower of two neighbours).
double quantile(const std::vector<float>& x, double q) {
  return static_cast<double>(x[static_cast<std::size_t>(q * static_cast<double>(x.size() - 1))]);
}

}  // namespace

ColourScale robust_scale(const std::vector<float>& v) {
  const std::vector<float> x = sorted_values(v, false);
  ColourScale r;
  if (x.empty()) return r;
  const double q1 = quantile(x, 0.25), q3 = quantile(x, 0.75), iqr = q3 - q1;
  // The limits never reach beyond the data. With quartiles 200 and 300, smallest value 0 and
  // largest 2000, the outlier limits are -100 and 600, so the range is 0 to 600, the step 100 and
  // above is set.
  double lo = std::max<double>(x.front(), q1 - 3 * iqr);
  double hi = std::min<double>(x.back(), q3 + 3 * iqr);
  // When the quartiles are equal both limits fall on the same value, so the whole range is used,
  // outliers included. If all values are equal, the next test makes the range 1 wide, which keeps
  // Rgb at() from dividing by zero.
  if (!(hi > lo)) {
    lo = x.front();
    hi = x.back();
  }
  if (!(hi > lo)) hi = lo + 1;
  r.step = nice_step((hi - lo) / 5);
  r.low = std::floor(lo / r.step) * r.step;
  r.high = std::ceil(hi / r.step) * r.step;
  // Compared with the rounded ends, not with lo and hi: an outlier that the widening has taken in
  // needs no pointed end.
  r.below = x.front() < r.low;
  r.above = x.back() > r.high;
  return r;
}

ColourScale symmetric_scale(const std::vector<float>& v) {
  const std::vector<float> x = sorted_values(v, true);
  ColourScale r;
  r.colour = diverging;
  double size = 1;
  if (!x.empty()) {
    const double q1 = quantile(x, 0.25), q3 = quantile(x, 0.75);
    // Sizes with quartiles 10 and 50 and a largest of 400 give min(400, 170) = 170. The step is
    // then 50 and the scale runs from -200 to 200.
    size = std::min<double>(x.back(), q3 + 3 * (q3 - q1));
    // Happens when at least three quarters of the sizes are zero: the largest size is used then,
    // or 1 if nothing differs from zero.
    if (!(size > 0)) size = x.back() > 0 ? x.back() : 1;
  }
  r.step = nice_step(size / 3);
  r.high = std::ceil(size / r.step) * r.step;
  r.low = -r.high;
  // Goes back to the signed values, since the sorted sizes no longer tell which end a value lies
  // beyond.
  for (float f : v) {
    if (f == kNoData) continue;
    r.below = r.below || f < r.low;
    r.above = r.above || f > r.high;
  }
  return r;
}

void draw_colour_bar(Page& p, const ColourScale& scale, double x, double top, double height) {
  const double width = 24;
  const int steps = 256;
  for (int i = 0; i < steps; ++i) {
    p.colour(scale.colour((i + 0.5) / steps));
    const double y0 = top + height * (1 - static_cast<double>(i + 1) / steps);
    // Strips are drawn from the bottom up, and each reaches 0.6 pixels down over the one before,
    // so no seams show between them.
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
    p.colour(scale.colour(t));
    // Keeps the path after filling, so that the same triangle can be outlined without building it
    // again.
    cairo_fill_preserve(cr);
    p.grey(0.2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  };
  p.font(13);
  if (scale.above) {
    point(top, top - 16, 1);
    p.text("more", x + width + 9, top - 6);
  }
  if (scale.below) {
    point(top + height, top + height + 16, 0);
    p.text("less", x + width + 9, top + height + 30);
  }
  // Half a step of slack, since repeated adding of a step such as 0.2 can end just above
  // scale.high and lose the last tick.
  for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
    const double y = top + height * (1 - (v - scale.low) / (scale.high - scale.low));
    p.line(x + width, y, x + width + 5, y);
    p.text(number(v, scale.step), x + width + 9, y + 5);
  }
  p.font(14, true);
  // Raised when there is an upper point, which takes up the 16 pixels above the bar.
  p.text(scale.unit, x, top - (scale.above ? 26 : 14));
  // The no-data swatch.
  p.colour(kNoDataColour);
  const double swatch = top + height + 44;
  p.box(x, swatch, width, 16);
  p.grey(0.2);
  p.frame(x, swatch, width, 16);
  p.font(13);
  p.text("no cell", x + width + 9, swatch + 13);
}

void draw_bar_chart(Page& p, const BarChart& chart, double left, double top, double right,
                    double bottom) {
  // Starting both at 0 keeps zero on the axis, where the bars begin, even when all values have one
  // sign.
  double lo = 0, hi = 0;
  auto spread = [](const BarChart::Group& g, std::size_t j) {
    return j < g.spreads.size() ? g.spreads[j] : 0.0;
  };
  for (const BarChart::Group& g : chart.groups)
    for (std::size_t j = 0; j < g.values.size(); ++j) {
      // The whisker ends count too, so they stay within the axis. Values from -30 to 170 give a
      // step of 50 and an axis from -50 to 200.
      lo = std::min(lo, g.values[j] - spread(g, j));
      hi = std::max(hi, g.values[j] + spread(g, j));
    }
  if (!(hi > lo)) hi = lo + 1;
  const double step = nice_step((hi - lo) / 4);
  lo = std::floor(lo / step) * step;
  hi = std::ceil(hi / step) * step;

  p.grey(0.1);
  p.font(18, true);
  p.text(chart.title, left, top);
  p.font(14);
  p.text(chart.subtitle, left, top + 24);
  double chart_t = top + 60;
  if (!chart.legend.empty()) {
    double x = left;
    for (const auto& [name, colour] : chart.legend) {
      p.colour(colour);
      p.box(x, top + 40, 14, 14);
      p.grey(0.1);
      p.text(name, x + 20, top + 52);
      // The width is measured in the font the name was drawn with, so the next entry starts 24
      // pixels after its end.
      x += 20 + p.text_width(name) + 24;
    }
    chart_t += 20;
  }

  // Leaves room for the group labels on the left and, on the right, for the values written beyond
  // the longest bars.
  const double chart_l = left + chart.label_width, chart_r = right - 70;
  const double chart_b = bottom - 40;
  auto X = [&](double value) { return chart_l + (value - lo) / (hi - lo) * (chart_r - chart_l); };
  const double slot = (chart_b - chart_t) / static_cast<double>(chart.groups.size());
  p.font(13);
  for (double t = lo; t <= hi + step / 2; t += step) {
    p.grey(0.85);
    p.line(X(t), chart_t, X(t), chart_b);
    p.grey(0.2);
    p.text(number(t, step), X(t), chart_b + 18, 0.5);
  }
  p.font(14);
  p.text(chart.unit, (chart_l + chart_r) / 2, chart_b + 40, 0.5);
  for (std::size_t i = 0; i < chart.groups.size(); ++i) {
    const BarChart::Group& g = chart.groups[i];
    const double y = chart_t + slot * static_cast<double>(i);
    const double bar_h = slot * 0.6, y0 = y + (slot - bar_h) / 2;
    // Bars of a group share 60 % of its slot. The minimum of 1 avoids dividing by zero for a group
    // without values.
    const double h = bar_h / static_cast<double>(std::max<std::size_t>(g.values.size(), 1));
    for (std::size_t j = 0; j < g.values.size(); ++j) {
      // A bar runs between 0 and its value, so negative ones extend to the left; ordering the ends
      // keeps the width from being negative.
      const double x0 = X(std::min(0.0, g.values[j])), x1 = X(std::max(0.0, g.values[j]));
      p.colour(g.colours[j]);
      // At least one pixel wide, so a value of 0 still shows its colour. Each value needs its
      // entry in g.colours.
      p.box(x0, y0 + h * static_cast<double>(j), std::max(x1 - x0, 1.0), h);
    }
    p.grey(0.1);
    p.font(14);
    p.text(g.label, chart_l - 10, y0 + bar_h / 2 + 5, 1);
    p.font(13);
    for (std::size_t j = 0; j < g.values.size(); ++j) {
      const double v = g.values[j], middle = y0 + h * (static_cast<double>(j) + 0.5) + 5;
      const double d = spread(g, j);
      if (d > 0) {
        // middle is the baseline of the value's text, 5 pixels below the centre of the bar; the
        // whisker goes on the centre itself.
        const double a = X(v - d), b = X(v + d), m = middle - 5;
        p.line(a, m, b, m, 1.2);
        p.line(a, m - h / 4, a, m + h / 4, 1.2);
        p.line(b, m - h / 4, b, m + h / 4, 1.2);
      }
      const std::string value = number(v, 1);
      if (v >= 0)
        p.text(value, X(v + d) + 6, middle);
      else
        p.text(value, X(v - d) - 6, middle, 1);
    }
  }
  p.grey(0.2);
  // Drawn last so that the bars do not cover the zero line.
  p.line(X(0), chart_t, X(0), chart_b, 1.2);
}

PngPage::PngPage(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr_(cairo_create(surface_)),
      page_(cr_) {
  // A new image surface starts out black, so it is painted white before anything else is drawn.
  page_.grey(1);
  cairo_paint(cr_);
}

PngPage::~PngPage() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void PngPage::title(const std::string& title, const std::string& line1, const std::string& line2) {
  page_.grey(0.05);
  page_.font(26, true);
  page_.text(title, 40, 50);
  page_.font(15);
  if (!line1.empty()) page_.text(line1, 40, 78);
  if (!line2.empty()) page_.text(line2, 40, 100);
}

// The context goes first, then both members are cleared before write_png runs. It frees the
// surface even when it throws, and the destructor would free it a second time if surface_ still
// pointed to it. The page cannot be drawn on afterwards.
void PngPage::write(const std::string& path, const std::string& who) {
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_t* surface = surface_;
  surface_ = nullptr;
  write_png(surface, path, who);
}

void write_png(cairo_surface_t* surface, const std::string& path, const std::string& who) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  // Freed before the status is looked at, so a failure does not leak it; the status is a plain
  // value and stays valid.
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw InputError(who + ": " + path + " cannot be written: " + cairo_status_to_string(status));
}

}  // namespace lysim::maps
