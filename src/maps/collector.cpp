// Per-cell map values in cell order, and the grid slices formed from them.
#include "maps/collector.hpp"

#include <stdexcept>
#include <string>

namespace lysim::maps {
namespace {

constexpr std::size_t kQ = kMapQuantities;
constexpr std::size_t kSeries = 12 * kSeriesComponents;

}  // namespace

MapCollector::MapCollector(MapGrid grid) : grid_(std::move(grid)) {}

// annual[year][q], mean[q], sd[q], series[month][c]
std::size_t MapCollector::stride() const {
  // The floats kept per cell, in the order add() writes them and the offsets of the getters
  // assume, so these must change together. With 20 years, 6 quantities and 12 components it is 120
  // + 12 + 144 = 276. It has a meaning only once years_ is set.
  return static_cast<std::size_t>(years_) * kQ + 2 * kQ + kSeries;
}

void MapCollector::add(int cell, const CellMapValues& v) {
  const std::size_t total = grid_.index.size();
  if (cell < 1 || static_cast<std::size_t>(cell) > total)
    throw std::logic_error("maps: cell " + std::to_string(cell) + " is not a cell of the grid");
  // Counted before the presence test, so cells_ includes cells without values.
  ++cells_;
  if (present_.empty()) present_.assign(total, 0);
  if (!v.present) return;
  // The first cell with values fixes the run length, and with it the stride, and allocates the
  // blocks of all cells at once; later cells must have the same length.
  if (years_ < 0) {
    years_ = v.years;
    has_series_ = v.has_series;
    for (int y = 1; y <= v.years; ++y) climate_years_.push_back(v.climate_year[y]);
    values_.assign(total * stride(), kNoData);
  }
  if (v.years != years_) throw std::logic_error("maps: cells of unequal run length");
  const std::size_t i = static_cast<std::size_t>(cell - 1);
  present_[i] = 1;
  float* p = values_.data() + i * stride();
  for (int y = 1; y <= years_; ++y)
    for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.annual[y][q];
  for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.mean[q];
  for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.sd[q];
  for (int m = 1; m <= 12; ++m)
    for (int c = 1; c <= kSeriesComponents; ++c) *p++ = v.series_monthly[m][c];
}

std::vector<float> MapCollector::slice(std::size_t offset) const {
  std::vector<float> out(static_cast<std::size_t>(grid_.size()), kNoData);
  if (years_ < 0) return out;
  const std::size_t n = stride();
  // present_ and values_ are in cell order; grid_.index turns cell i into its place in the grid.
  // The other places keep kNoData.
  for (std::size_t i = 0; i < present_.size(); ++i)
    if (present_[i]) out[static_cast<std::size_t>(grid_.index[i])] = values_[i * n + offset];
  return out;
}

std::vector<float> MapCollector::annual(int year, int quantity) const {
  return slice(static_cast<std::size_t>(year - 1) * kQ + static_cast<std::size_t>(quantity - 1));
}
std::vector<float> MapCollector::mean(int quantity) const {
  // For 20 years the means start at offset 120, the deviations at 126 and the series at 132.
  // Before any values are kept, years_ is -1 and the offset wraps, but slice() returns before
  // using it.
  return slice(static_cast<std::size_t>(years_) * kQ + static_cast<std::size_t>(quantity - 1));
}
std::vector<float> MapCollector::sd(int quantity) const {
  return slice(static_cast<std::size_t>(years_) * kQ + kQ + static_cast<std::size_t>(quantity - 1));
}
std::vector<float> MapCollector::series(int month, int component) const {
  return slice(static_cast<std::size_t>(years_) * kQ + 2 * kQ +
               static_cast<std::size_t>(month - 1) * kSeriesComponents +
               static_cast<std::size_t>(component - 1));
}

double MapCollector::region_mean(int quantity) const {
  if (years_ < 0) return 0;
  const std::size_t n = stride();
  const std::size_t off =
      static_cast<std::size_t>(years_) * kQ + static_cast<std::size_t>(quantity - 1);
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < present_.size(); ++i) {
    if (!present_[i]) continue;
    sum += values_[i * n + off];
    ++count;
  }
  // Divides by the cells with values, not by cells_; without such cells the result is 0, not
  // kNoData.
  return count > 0 ? sum / count : 0;
}

}  // namespace lysim::maps
