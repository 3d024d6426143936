// The station of every cell: the nearest of a table's stations, or the zone
// of a raster.
#include "design/assignment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

#include "base/errors.hpp"
#include "design/value_text.hpp"

namespace lysim::builder {
namespace {

// A coordinate as a number of metres or degrees is read: 5272625, 47.61.
std::string coordinate_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The stations in square buckets of a grid over their extent, about one a
// bucket, so that the nearest station of a point is found among the
// buckets around it.
class NearestStation final : public StationAssigner {
 public:
  explicit NearestStation(const std::string& table)
      : table_(table), stations_(read_station_places(table)) {
    double west = stations_[0].x, east = west, south = stations_[0].y, north = south;
    for (const StationPlace& s : stations_) {
      west = std::min(west, s.x);
      east = std::max(east, s.x);
      south = std::min(south, s.y);
      north = std::max(north, s.y);
    }
    west_ = west;
    south_ = south;
    const double extent = std::max({east - west, north - south, 1.0});
    const double per_side = std::ceil(std::sqrt(static_cast<double>(stations_.size())));
    size_ = extent / per_side;
    columns_ = static_cast<int>(std::floor((east - west) / size_)) + 1;
    rows_ = static_cast<int>(std::floor((north - south) / size_)) + 1;
    buckets_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (std::size_t i = 0; i < stations_.size(); ++i)
      buckets_[bucket(column_of(stations_[i].x), row_of(stations_[i].y))].push_back(i);
  }

  // The nearest station by the distance between the centres; of stations
  // at the same distance, the first of the table.
  std::string station(double x, double y, std::string&) override {
    const int c0 = column_of(x), r0 = row_of(y);
    double best = std::numeric_limits<double>::infinity();
    std::size_t best_index = 0;
    // Ring k holds the buckets k steps from the point's bucket (of the
    // point brought into the grid's extent, which is no farther from any
    // station): every station in ring k + 1 is at least k bucket sizes away.
    for (int k = 0;; ++k) {
      for (int r = r0 - k; r <= r0 + k; ++r)
        for (int c = c0 - k; c <= c0 + k; ++c) {
          if (std::max(std::abs(r - r0), std::abs(c - c0)) != k) continue;
          if (r < 0 || c < 0 || r >= rows_ || c >= columns_) continue;
          for (std::size_t i : buckets_[bucket(c, r)]) {
            const double dx = stations_[i].x - x, dy = stations_[i].y - y;
            const double d = dx * dx + dy * dy;
            if (d < best || (d == best && i < best_index)) {
              best = d;
              best_index = i;
            }
          }
        }
      const double reach = k * size_;
      if (best < reach * reach ||
          (k >= r0 && k >= c0 && k >= rows_ - 1 - r0 && k >= columns_ - 1 - c0))
        break;
    }
    return stations_[best_index].id;
  }

  std::string source() const override {
    return "the nearest of the " + std::to_string(stations_.size()) + " stations of " + table_;
  }
  std::vector<std::string> files() const override {
    std::vector<std::string> f{table_};
    for (const StationPlace& s : stations_) f.insert(f.end(), s.files.begin(), s.files.end());
    return f;
  }

 private:
  int column_of(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - west_) / size_)), 0, columns_ - 1);
  }
  int row_of(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - south_) / size_)), 0, rows_ - 1);
  }
  std::size_t bucket(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }

  std::string table_;
  std::vector<StationPlace> stations_;
  double west_ = 0, south_ = 0, size_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<std::size_t>> buckets_;
};

class ZoneStations final : public StationAssigner {
 public:
  ZoneStations(const std::string& path, const Raster& classes)
      : zones_(path, "station zone raster") {
    zones_.require_same_crs(classes);
    rows_.resize(static_cast<std::size_t>(zones_.rows()));
  }

  std::string station(double x, double y, std::string& problem) override {
    const std::optional<std::pair<int, int>> at = zones_.cell_at(x, y);
    if (!at) {
      problem = "its centre (" + coordinate_text(x) + ", " + coordinate_text(y) +
                ") is outside the station zone raster " + zones_.path();
      return {};
    }
    const auto [row, column] = *at;
    std::vector<double>& values = rows_[static_cast<std::size_t>(row)];
    if (values.empty()) zones_.read_row(row, values);
    const double v = values[static_cast<std::size_t>(column)];
    const std::string place = zones_.path() + ": row " + std::to_string(row + 1) + ", column " +
                              std::to_string(column + 1);
    if (zones_.is_nodata(v)) {
      problem = "it lies in " + place + ", which holds no zone (no-data)";
      return {};
    }
    if (v != std::floor(v) || std::fabs(v) > 2e9) {
      problem = "it lies in " + place + ", which holds " + value_text(v) +
                ", not a whole number naming a station";
      return {};
    }
    return std::to_string(static_cast<long long>(v));
  }

  std::string source() const override { return "the zones of " + zones_.path(); }
  std::vector<std::string> files() const override { return zones_.files(); }

 private:
  Raster zones_;
  std::vector<std::vector<double>> rows_;  // read when a cell first lies in them
};

}  // namespace

std::unique_ptr<StationAssigner> StationAssigner::nearest(const std::string& stations_table) {
  return std::make_unique<NearestStation>(stations_table);
}

std::unique_ptr<StationAssigner> StationAssigner::zones(const std::string& raster,
                                                        const Raster& classes) {
  return std::make_unique<ZoneStations>(raster, classes);
}

std::string assignment_line(int cell, const std::string& station) {
  const bool quoted = station.find_first_of(",\"") != std::string::npos || station.front() == ' ' ||
                      station.back() == ' ';
  std::string id = station;
  if (quoted) {
    id.clear();
    for (char c : station) id += c == '"' ? std::string("\"\"") : std::string(1, c);
    id = "\"" + id + "\"";
  }
  return std::to_string(cell) + "," + id + "\n";
}

}  // namespace lysim::builder
