// The maps of a run whose cells have the weather of three stations: the
// files say what the weather is, and the page holds the map of mean annual
// precipitation below that of recharge, each cell in its station's colour.
#include <cairo.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "cli/program.hpp"
#include "maps/map_files.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

constexpr int kColumns = 8, kRows = 5;  // the example's lattice, 40 cells

TEST(StationMaps, ThePageMapsThePrecipitationOfEachCellsStation) {
  StationFolder f(three_stations());
  ProgramOptions o;
  o.dir = f.path().string();
  o.answers.go = 1;
  o.all_cells = true;
  o.maps = true;
  o.crs = "EPSG:32610";
  o.climate = f.file("stations.csv").string();
  o.climate_cells = f.file("cells.csv").string();
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(run_program(o, in, out, err), 0) << err.str();

  GDALAllRegister();
  GDALDataset* nc =
      GDALDataset::Open(f.file("maps/lysim_maps.nc").c_str(), GDAL_OF_MULTIDIM_RASTER);
  ASSERT_NE(nc, nullptr);
  const auto root = nc->GetRootGroup();
  const auto title = root->GetAttribute("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::string(title->ReadAsString()),
            "Soil-water balance of 250 m grid cells, weather of 3 stations (stations.csv)");
  GDALClose(nc);

  cairo_surface_t* png =
      cairo_image_surface_create_from_png(f.file("maps/recharge_map.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  maps::MapGrid g;
  g.columns = kColumns;
  g.rows = kRows;
  const maps::PageLayout L = maps::precipitation_map_layout(g);
  EXPECT_GT(L.height, maps::page_layout(g).height);
  EXPECT_EQ(cairo_image_surface_get_height(png), L.height);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  // Record r is the cell in row (r - 1) / 8, column (r - 1) % 8, and has
  // station (r - 1) % 3: the cells of one station one colour, the three
  // stations three colours.
  std::map<std::string, std::set<std::uint32_t>> colours;
  for (int r = 1; r <= kColumns * kRows; ++r) {
    const int column = (r - 1) % kColumns, row = (r - 1) / kColumns;
    const int x = static_cast<int>(L.map_left + (column + 0.5) * L.cell_pixels);
    const int y = static_cast<int>(L.map_top + (row + 0.5) * L.cell_pixels);
    std::uint32_t v = 0;
    std::memcpy(
        &v, data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4, 4);
    colours[f.station_of(r).id].insert(v & 0xffffff);
  }
  cairo_surface_destroy(png);
  std::set<std::uint32_t> all;
  for (const auto& [station, c] : colours) {
    EXPECT_EQ(c.size(), 1u) << station;
    all.insert(c.begin(), c.end());
  }
  EXPECT_EQ(all.size(), 3u);
}

}  // namespace
}  // namespace lysim::testing
