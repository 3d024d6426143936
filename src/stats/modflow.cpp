// Recharge onto a MODFLOW 6 model grid: area weights and the RCHA files.
#include "stats/modflow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "base/errors.hpp"
#include "state/grid.hpp"
#include "stats/output_files.hpp"

#ifndef LYSIM_VERSION
// The version goes into the first comment line of the package header by joining string literals,
// so any value the build defines must be a quoted string too.
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::stats {

// Scales the place in the cell to metres along the unrotated grid, then turns it by angrot about
// the lower-left corner and shifts it by the origin. Neighbouring cells get their shared corners
// from the same formula, so the cells tile the grid without gaps.
Point model_point(const ModelGrid& m, int row, int column, double u, double v) {
  const double a = m.angrot * M_PI / 180.0;
  // Local coordinates from the lower-left corner: row 1 is the top row.
  const double lx = (column - 1 + u) * m.delr;
  // Rows count downwards but ly grows upwards, hence the reversal: with 10 rows, the top of row 1
  // (v = 1) is at 10 x delc and the bottom of row 10 (v = 0) at 0.
  const double ly = (m.nrow - row + v) * m.delc;
  // Counter-clockwise rotation: with angrot 90, the local point (100, 0) lands at (xorigin,
  // yorigin + 100).
  return {m.xorigin + lx * std::cos(a) - ly * std::sin(a),
          m.yorigin + lx * std::sin(a) + ly * std::cos(a)};
}

double clipped_area(const std::vector<Point>& polygon, double x0, double y0, double x1, double y1) {
  // Sutherland-Hodgman: the polygon clipped by each edge of the square in
  // turn, then its area by the shoelace formula.
  std::vector<Point> in = polygon, out;
  // One pass keeps the part of `in` on the inner side of one edge. `out` is only a buffer, swapped
  // at the end, so each pass works on the result of the one before. A polygon already clipped away
  // stays empty, as the loop then never runs.
  auto clip = [&](auto inside, auto cross) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Point& p = in[i];
      const Point& q = in[(i + 1) % in.size()];
      const bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      // The crossing follows p, which keeps the corners in order. Where the side p-q enters the
      // square only the crossing is added here; q follows on its own turn as p.
      if (pin != qin) out.push_back(cross(p, q));
    }
    in.swap(out);
  };
  auto at_x = [](double x) {
    return [x](const Point& p, const Point& q) {
      // The divisor cannot be zero: a crossing is only asked for when p and q lie on different
      // sides of the edge, so their x differ.
      const double t = (x - p.x) / (q.x - p.x);
      return Point{x, p.y + t * (q.y - p.y)};
    };
  };
  auto at_y = [](double y) {
    return [y](const Point& p, const Point& q) {
      const double t = (y - p.y) / (q.y - p.y);
      return Point{p.x + t * (q.x - p.x), y};
    };
  };
  // Points on an edge count as inside, so a polygon within the square comes through unchanged. A
  // 100 m square from x = 0 to 100 clipped at x0 = 50 keeps 50 x 100 = 5000 m2.
  clip([&](const Point& p) { return p.x >= x0; }, at_x(x0));
  clip([&](const Point& p) { return p.x <= x1; }, at_x(x1));
  clip([&](const Point& p) { return p.y >= y0; }, at_y(y0));
  clip([&](const Point& p) { return p.y <= y1; }, at_y(y1));
  double twice = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Point& p = in[i];
    const Point& q = in[(i + 1) % in.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  // The sign of the sum depends on the direction of the corners, so abs accepts either. Nothing
  // left, or a mere line, gives 0.
  return std::abs(twice) / 2;
}

// Walks the model cells, finds the lattice places under each one's bounding box and keeps the
// exact overlap from clipped_area. Places without a cell of the run are left out, so a model
// cell's shares may add up to less than its area, or be empty.
std::vector<std::vector<CellShare>> model_cell_shares(const ModelGrid& m, const maps::MapGrid& g) {
  // The cell of the run at each place of the lattice, or -1.
  std::vector<long long> cell_at(static_cast<std::size_t>(g.size()), -1);
  for (std::size_t i = 0; i < g.index.size(); ++i)
    cell_at[static_cast<std::size_t>(g.index[i])] = static_cast<long long>(i);
  const double s = kCellSize;
  std::vector<std::vector<CellShare>> shares(static_cast<std::size_t>(m.nrow) *
                                             static_cast<std::size_t>(m.ncol));
  std::vector<Point> corners(4);
  for (int r = 1; r <= m.nrow; ++r)
    for (int c = 1; c <= m.ncol; ++c) {
      // The corners go round the cell without crossing over, as clipped_area needs them in order.
      corners = {model_point(m, r, c, 0, 0), model_point(m, r, c, 1, 0), model_point(m, r, c, 1, 1),
                 model_point(m, r, c, 0, 1)};
      // A rotated cell is not aligned with the lattice; its bounding box only picks candidates,
      // some of which may not overlap it at all.
      double xmin = corners[0].x, xmax = xmin, ymin = corners[0].y, ymax = ymin;
      for (const Point& p : corners) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
      }
      // The range is cut to the lattice. With west = 0, an xmin of 600 gives column 2 (500 to
      // 750). A box wholly beside the lattice gives c0 > c1, and the loops below do nothing.
      const long long c0 = std::max(0LL, static_cast<long long>(std::floor((xmin - g.west) / s)));
      const long long c1 = std::min<long long>(
          g.columns - 1, static_cast<long long>(std::floor((xmax - g.west) / s)));
      // Lattice rows count from the north edge down, so ymax gives the first row and ymin the
      // last.
      const long long r0 = std::max(0LL, static_cast<long long>(std::floor((g.north - ymax) / s)));
      const long long r1 =
          std::min<long long>(g.rows - 1, static_cast<long long>(std::floor((g.north - ymin) / s)));
      auto& here = shares[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(m.ncol) +
                          static_cast<std::size_t>(c - 1)];
      for (long long lr = r0; lr <= r1; ++lr)
        for (long long lc = c0; lc <= c1; ++lc) {
          const long long cell = cell_at[static_cast<std::size_t>(lr * g.columns + lc)];
          if (cell < 0) continue;
          const double x0 = g.west + static_cast<double>(lc) * s;
          const double y1 = g.north - static_cast<double>(lr) * s;
          const double a = clipped_area(corners, x0, y1 - s, x0 + s, y1);
          // Drops places that merely touch the model cell, or overlap by rounding alone: the
          // threshold is 1e-9 of a cell, 6.25e-5 m2 for 250 m cells.
          if (a > 1e-9 * s * s) here.push_back({static_cast<std::size_t>(cell), a});
        }
    }
  return shares;
}

// Only the exact words listed are accepted; others throw. `days` must be above 0, as it divides.
double rate_factor(const std::string& length_units, const std::string& time_units, int days) {
  double metres = 0;  // model length units in a metre
  if (length_units == "meters")
    metres = 1;
  else if (length_units == "feet")
    metres = 1 / 0.3048;
  else if (length_units == "centimeters")
    metres = 100;
  else
    throw InputError("--length-units " + length_units +
                     ": expected meters, feet or centimeters "
                     "(the LENGTH_UNITS of the DIS package)");
  double per_day = 0;  // model time units in a day
  if (time_units == "seconds")
    per_day = 86400;
  else if (time_units == "minutes")
    per_day = 1440;
  else if (time_units == "hours")
    per_day = 24;
  else if (time_units == "days")
    per_day = 1;
  else if (time_units == "years")
    per_day = 1 / 365.25;
  else
    throw InputError("--time-units " + time_units +
                     ": expected seconds, minutes, hours, days or "
                     "years (the TIME_UNITS of the TDIS package)");
  // mm to metres to model length, over the period's length in model time. 365 mm in 365 days gives
  // 0.001 in meters and days; 1 mm in 1 day gives about 1.157e-8 in meters and seconds.
  return 0.001 * metres / (days * per_day);
}

// Checks the request and the grid first, then writes one array per stress period. The shares
// depend on the grid alone, so they are computed once and reused for every period; the depths and
// the unit factor change with the period.
void write_modflow_recharge(const ModflowRequest& q, std::ostream& err) {
  const ModelGrid& m = q.grid;
  rate_factor(q.length_units, q.time_units, 1);  // the units, checked before any work
  const RunMaps run(q.run_dir);
  const std::vector<Period> periods = read_periods(q.periods, run);
  // Stress periods in the order of time (a steady-state first period may
  // span the ones after it).
  for (std::size_t i = 1; i < periods.size(); ++i)
    if (periods[i].first < periods[i - 1].first)
      throw InputError("--periods " + q.periods + ":" + std::to_string(periods[i].line) +
                       ": stress period " + periods[i].label + " (" + periods[i].span() +
                       ") starts before period " + periods[i - 1].label + " (" +
                       periods[i - 1].span() + "): the stress periods are taken in order");
  const maps::MapGrid& g = run.grid();
  const auto shares = model_cell_shares(m, g);

  // Which cells of the run the model grid covers, and how much of each.
  std::vector<double> covered(static_cast<std::size_t>(run.cells()), 0.0);
  bool any = false;
  for (const auto& cell : shares)
    for (const CellShare& s : cell) {
      // Model cells do not overlap one another, so the sum over them is the part of this cell of
      // the run that the whole grid covers.
      covered[s.cell] += s.area;
      any = true;
    }
  // The lower-left corner of the last row and first column is the grid's origin; the opposite
  // corner shows where size and rotation have taken the grid.
  const Point corner = model_point(m, m.nrow, 1, 0, 0);
  const Point opposite = model_point(m, 1, m.ncol, 1, 1);
  char where[400];
  std::snprintf(where, sizeof where,
                "the model grid (lower-left corner x %.1f, y %.1f, %d rows x %d columns of %g x "
                "%g m, rotated %g degrees, upper-right corner x %.1f, y %.1f)",
                corner.x, corner.y, m.nrow, m.ncol, m.delr, m.delc, m.angrot, opposite.x,
                opposite.y);
  if (!any) {
    char cells[200];
    std::snprintf(cells, sizeof cells, "x %.1f to %.1f, y %.1f to %.1f", g.west,
                  g.west + g.columns * kCellSize, g.north - g.rows * kCellSize, g.north);
    throw InputError(std::string(where) + " covers no cell of the run (" + run.path() +
                     ": its cells lie within " + cells +
                     "): check --xorigin, --yorigin and --angrot, which are in the coordinates "
                     "of the run's cells");
  }
  long long partly = 0;
  // Each comparison adds 0 or 1. The tolerance keeps a cell covered by several model cells from
  // counting as partly outside through rounding in its sum.
  for (double a : covered) partly += a < kCellSize * kCellSize * (1 - 1e-9);
  if (partly > 0)
    err << "lysim-stats: " << partly << " of the " << run.cells()
        << " cells of the run lie wholly or partly outside " << where
        << ": the recharge of those parts is not passed on\n";

  // The folder is made only after the checks above, so a rejected request leaves none behind.
  make_folder(q.output);
  namespace fs = std::filesystem;
  const fs::path dir(q.output);
  const double cell_area = m.delr * m.delc;
  // The unit line drops the last letter of the time unit: "meters" and "days" read "meters per
  // day".
  std::string header =
      "# MODFLOW 6 recharge package, array input, written by lysim-stats " LYSIM_VERSION
      "\n# recharge of the run " +
      run.path() +
      " (water leaving the bottom of the profiles),\n# area-weighted from its 250 m cells onto " +
      "the model grid: NROW " + std::to_string(m.nrow) + ", NCOL " + std::to_string(m.ncol) +
      ", DELR " + number_text(m.delr) + ", DELC " + number_text(m.delc) + ", XORIGIN " +
      number_text(m.xorigin) + ", YORIGIN " + number_text(m.yorigin) + ", ANGROT " +
      number_text(m.angrot) + "\n# units: " + q.length_units + " per " +
      q.time_units.substr(0, q.time_units.size() - 1) + " (LENGTH_UNITS " + q.length_units +
      ", TIME_UNITS " + q.time_units +
      "); parts of model cells no cell of the run covers: " + number_text(q.outside) +
      "\n# stress periods (PERLEN in days for the TDIS package):\n";
  for (std::size_t i = 0; i < periods.size(); ++i)
    header += "#   " + std::to_string(i + 1) + "  " + periods[i].label + "  " + periods[i].span() +
              "  " + std::to_string(periods[i].days()) + "\n";
  // Stays under its temporary name until the loop is done, so the package appears only once every
  // array file it refers to is in place.
  OutputFile package((dir / "recharge.rcha").string());
  package.write(header + "\nBEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\n");
  OutputFile table((dir / "periods.csv").string());
  table.line("stress_period,period,start,end,days,file");
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const Period& p = periods[i];
    char name[48];
    // Numbers are padded to three digits and grow beyond that: recharge_001.txt,
    // recharge_1000.txt.
    std::snprintf(name, sizeof name, "recharge_%03zu.txt", i + 1);
    const std::vector<double> depth = period_values(run, kRecharge, p);
    // Taken per period because lengths differ: the same depth gives a higher rate over a February
    // than over a January.
    const double f = rate_factor(q.length_units, q.time_units, p.days());
    OutputFile array((dir / name).string());
    std::string text;
    for (int r = 1; r <= m.nrow; ++r) {
      for (int c = 1; c <= m.ncol; ++c) {
        const auto& here =
            shares[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(m.ncol) +
                   static_cast<std::size_t>(c - 1)];
        double sum = 0, area = 0;
        for (const CellShare& s : here) {
          sum += s.area * depth[s.cell] * f;
          area += s.area;
        }
        // `outside` is already in model units, so f is not applied to it. A 10000 m2 cell, half
        // covered at a rate of 0.001 and with outside 0.0002, gets (5 + 1) / 10000 = 0.0006. The
        // max keeps rounding in the summed shares from giving a negative uncovered area.
        const double rate = (sum + std::max(0.0, cell_area - area) * q.outside) / cell_area;
        text += (c > 1 ? " " : "") + number_text(rate);
      }
      text += "\n";
      // Text is passed on in pieces of about 64 KiB, so a large grid is not held in memory as one
      // string.
      if (text.size() > (1 << 16)) {
        array.write(text);
        text.clear();
      }
    }
    array.write(text);
    array.close();
    package.write("\nBEGIN PERIOD " + std::to_string(i + 1) + "\n  RECHARGE\n    OPEN/CLOSE '" +
                  q.array_folder + name + "' FACTOR 1.0\nEND PERIOD\n");
    // span() reads "YYYY-MM to YYYY-MM": the first 7 characters are the start, and the end begins
    // at position 11.
    table.line(std::to_string(i + 1) + "," + csv_text(p.label) + "," + p.span().substr(0, 7) + "," +
               p.span().substr(11) + "," + std::to_string(p.days()) + "," + name);
  }
  package.close();
  table.close();
}

}  // namespace lysim::stats
