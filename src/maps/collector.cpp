// Per-cell map values in cell order, and the grid slices formed from them.
#include "maps/collector.hpp"

#include <stdexcept>
#include <string>

namespace lysim::maps {
namespace {

// Lengths, in numbers, of the parts of one cell's block. add() writes the block front to back,
// stride() gives its length and the slice methods compute offsets into it, so a change to the
// order or size of a part has to be made in all of them.
constexpr std::size_t kQ = kMapQuantities;
constexpr std::size_t kSeries = std::size_t{12} * kSeriesComponents;
constexpr std::size_t kMonthQ = kMapMonthlyQuantities;
constexpr std::size_t kWhat = 4;  // cell number, subprofiles, liner, bottom layer type

}  // namespace

MapCollector::MapCollector(MapGrid grid) : grid_(std::move(grid)) {}

// annual[year][q], mean[q], sd[q], series[month][c], then with monthly
// values monthly[year][month][q]
std::size_t MapCollector::stride() const {
  // With 6 quantities and 12 series components, 20 years take 120 + 12 + 144 = 276 floats; 5
  // monthly quantities add 1200.
  const auto years = static_cast<std::size_t>(years_);
  return years * kQ + 2 * kQ + kSeries + (has_monthly_ ? years * 12 * kMonthQ : 0);
}

// The first cell that brings values fixes the run length and sizes the storage, and later ones
// must match it. A cell's number alone decides its slot, so cells may come in any order.
void MapCollector::add(int cell, const CellMapValues& v) {
  const std::size_t total = grid_.index.size();
  if (cell < 1 || static_cast<std::size_t>(cell) > total)
    throw std::logic_error("maps: cell " + std::to_string(cell) + " is not a cell of the grid");
  ++cells_;
  if (present_.empty()) present_.assign(total, 0);
  // Already counted in cells_, but its flag stays 0, so slices, layers and the regional mean pass
  // over it.
  if (!v.present) return;
  if (years_ < 0) {
    years_ = v.years;
    has_series_ = v.has_series;
    has_monthly_ = v.has_monthly;
    for (int y = 1; y <= v.years; ++y) climate_years_.push_back(v.climate_year[y]);
    // stride() reads years_ and has_monthly_, so both must be set before this.
    values_.assign(total * stride(), kNoData);
    what_.assign(total * kWhat, kNoDataInt);
  }
  if (v.years != years_ || v.has_monthly != has_monthly_)
    throw std::logic_error("maps: cells of unequal run length");
  const std::size_t i = static_cast<std::size_t>(cell - 1);
  present_[i] = 1;
  // p runs through the block without gaps, so a loop moved or left out would shift everything
  // behind it. The series part is written even when has_series_ is false.
  float* p = values_.data() + i * stride();
  for (int y = 1; y <= years_; ++y)
    for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.annual[y][q];
  for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.mean[q];
  for (int q = 1; q <= kMapQuantities; ++q) *p++ = v.sd[q];
  for (int m = 1; m <= 12; ++m)
    for (int c = 1; c <= kSeriesComponents; ++c) *p++ = v.series_monthly[m][c];
  // k counts months on through the years: year 2, month 3 is k = 15.
  if (has_monthly_)
    for (int k = 1; k <= 12 * years_; ++k)
      for (int q = 1; q <= kMapMonthlyQuantities; ++q) *p++ = v.monthly[k][q];
  std::int32_t* w = what_.data() + i * kWhat;
  w[0] = v.cell_number;
  w[1] = v.subprofiles;
  w[2] = v.has_liner ? 1 : 0;
  w[3] = v.bottom_layer_type;
}

void MapCollector::set_land_classes(std::vector<std::int32_t> classes) {
  // layer() indexes the classes by cell without a check of its own, so the lengths must agree
  // here.
  if (classes.size() != grid_.index.size())
    throw std::logic_error("maps: land classes of another number of cells");
  land_class_ = std::move(classes);
}

// Picks the number at the same offset from each kept cell's block and puts it at the grid place
// that grid_.index gives for the cell.
std::vector<float> MapCollector::slice(std::size_t offset) const {
  std::vector<float> out(static_cast<std::size_t>(grid_.size()), kNoData);
  // Until values arrive years_ is -1, and offsets formed from it have wrapped round as unsigned
  // numbers; returning here leaves them unused.
  if (years_ < 0) return out;
  const std::size_t n = stride();
  for (std::size_t i = 0; i < present_.size(); ++i)
    if (present_[i]) out[static_cast<std::size_t>(grid_.index[i])] = values_[i * n + offset];
  return out;
}

// Year 2, quantity 3 is offset 1 * 6 + 2 = 8. The year must not exceed years_, or the offset falls
// into the means.
std::vector<float> MapCollector::annual(int year, int quantity) const {
  return slice(static_cast<std::size_t>(year - 1) * kQ + static_cast<std::size_t>(quantity - 1));
}
std::vector<float> MapCollector::mean(int quantity) const {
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
// In a run of 20 years, year 2, month 3, quantity 4 is offset 276 + (12 + 2) * 5 + 3 = 349.
std::vector<float> MapCollector::monthly(int year, int month, int quantity) const {
  if (!has_monthly_) throw std::logic_error("maps: no monthly values were kept");
  return slice(static_cast<std::size_t>(years_) * kQ + 2 * kQ + kSeries +
               (static_cast<std::size_t>(year - 1) * 12 + static_cast<std::size_t>(month - 1)) *
                   kMonthQ +
               static_cast<std::size_t>(quantity - 1));
}

std::vector<std::int32_t> MapCollector::layer(CellLayer which) const {
  std::vector<std::int32_t> out(static_cast<std::size_t>(grid_.size()), kNoDataInt);
  for (std::size_t i = 0; i < present_.size(); ++i) {
    if (!present_[i]) continue;
    std::int32_t v = kNoDataInt;
    switch (which) {
      case kLayerCellNumber:
        v = what_[i * kWhat];
        break;
      case kLayerRecord:
        // Counted from the cell's place in the run, whereas the cell number above is the one the
        // record itself carries.
        v = static_cast<std::int32_t>(i + 1);
        break;
      case kLayerSubprofiles:
        v = what_[i * kWhat + 1];
        break;
      case kLayerLiner:
        v = what_[i * kWhat + 2];
        break;
      case kLayerBottomType:
        v = what_[i * kWhat + 3];
        break;
      case kLayerLandClass:
        v = land_class_.empty() ? kNoDataInt : land_class_[i];
        break;
    }
    out[static_cast<std::size_t>(grid_.index[i])] = v;
  }
  return out;
}

// Each kept cell weighs the same, and cells without values are left out of both sum and count. The
// result is 0, not no-data, when there are none.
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
  return count > 0 ? sum / count : 0;
}

}  // namespace lysim::maps
