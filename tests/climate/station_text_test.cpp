// The resolution of the climate text files: values rounded to what their
// fields show, and the text of a station.
#include "climate/station_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "input/climate.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::climate {
namespace {

std::string field(double v, Field f) {
  std::string s;
  const auto q = quantise(v, f);
  if (!q || !append_field(s, *q, f)) return "none";
  return s;
}

TEST(StationText, ValuesTakeTheDecimalsTheirFieldHolds) {
  struct Case {
    double v;
    Field f;
    const char* text;
  };
  const Case cases[] = {
      // Precipitation, F5.2: 0.01 mm below 100 mm, then 0.1 mm, then whole mm.
      {0.0, kPrecipField, " 0.00"},
      {0.004, kPrecipField, " 0.00"},
      {0.005, kPrecipField, " 0.01"},
      {12.345, kPrecipField, "12.35"},
      {99.99, kPrecipField, "99.99"},
      {99.994, kPrecipField, "99.99"},
      {99.995, kPrecipField, "100.0"},
      {100.0, kPrecipField, "100.0"},
      {101.94, kPrecipField, "101.9"},
      {999.94, kPrecipField, "999.9"},
      {999.95, kPrecipField, "1000."},
      {2000.0, kPrecipField, "2000."},
      {99999.4, kPrecipField, "none"},
      // Temperature, F6.1, negative values and a half away from zero.
      {-0.04, kTemperatureField, "   0.0"},
      {-0.06, kTemperatureField, "  -0.1"},
      {-12.34, kTemperatureField, " -12.3"},
      {-89.96, kTemperatureField, " -90.0"},
      {21.25, kTemperatureField, "  21.3"},
      // Solar radiation, F7.1; the header's normals and latitude, F6.2.
      {31.26, kSolarField, "   31.3"},
      {47.61, kHeaderField, " 47.61"},
      {-33.333, kHeaderField, "-33.33"},
      {999.994, kHeaderField, "999.99"},
      {1234.56, kHeaderField, "1234.6"},
      {61234.4, kHeaderField, "61234."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    EXPECT_EQ(field(c.v, c.f), c.text) << c.v;
  }
}

// Where a value fits with all its decimals the text is printf's.
TEST(StationText, FieldsThatFitAreWrittenAsPrintfWritesThem) {
  char b[32];
  for (const Field f : {kPrecipField, kTemperatureField, kHeaderField}) {
    for (std::int64_t q = -99999; q <= 99999; q += 7) {
      const int divisor = f.decimals == 2 ? 100 : 10;
      const int n = std::snprintf(b, sizeof b, "%*.*f", f.width, f.decimals,
                                  static_cast<double>(q) / divisor);
      if (n > f.width) continue;
      std::string s;
      ASSERT_TRUE(append_field(s, q, f));
      EXPECT_EQ(s, b) << q;
    }
  }
}

TEST(StationText, NormalsAreMeansRoundedExactly) {
  EXPECT_EQ(quantise_ratio(1, 2, kHeaderField), 1);  // 0.005 -> 0.01
  EXPECT_EQ(quantise_ratio(-1, 2, kHeaderField), -1);
  EXPECT_EQ(quantise_ratio(1, 3, kHeaderField), 0);
  EXPECT_EQ(quantise_ratio(12345678, 100, kHeaderField), 123460);  // 1234.5678 -> 1234.6
}

// A station of two years (a leap year and a common one) as text, read back
// by the climate files' own loader and checks.
TEST(StationText, TheFilesReadBackToTheValuesStored) {
  StationSeries s;
  s.first_year = 2012;
  s.years = 2;
  const std::size_t days = 366 + 365;
  std::vector<std::int32_t> p(days);
  std::vector<std::int16_t> t(days), r(days);
  for (std::size_t d = 0; d < days; ++d) {
    p[d] = static_cast<std::int32_t>((d * 37) % 1200);
    t[d] = static_cast<std::int16_t>(static_cast<int>(d % 300) - 150);
    r[d] = static_cast<std::int16_t>(d % 320);
  }
  p[10] = 9999;    // 99.99 mm
  p[11] = 10000;   // 100.0 mm
  p[12] = 123400;  // 1234. mm
  s.precipitation = p;
  s.temperature = t;
  s.solar = r;
  s.precipitation_title = "GRID CELL y1 x2 47.612N 122.310W";
  s.temperature_title = s.solar_title = s.precipitation_title;
  s.latitude = 4761;
  compute_normals(s);
  const StationTexts text = station_texts(s);

  testing::ScratchDir dir;
  const ClimateData c =
      load_climate(dir.write("P.DAT", text.precipitation), dir.write("T.DAT", text.temperature),
                   dir.write("S.DAT", text.solar));
  EXPECT_TRUE(check_climate(c, 2).empty());
  ASSERT_EQ(c.precip_lines.lines.size(), 74u);
  // Day d of year block b is field d % 10 of line d / 10 of the block.
  auto precip = [&](int block, int d) {
    return c.precip_lines
        .lines[37 * static_cast<std::size_t>(block) + static_cast<std::size_t>(d / 10)]
        .day[static_cast<std::size_t>(d % 10)];
  };
  auto temperature = [&](int block, int d) {
    return c.temperature_lines
        .lines[37 * static_cast<std::size_t>(block) + static_cast<std::size_t>(d / 10)]
        .day[static_cast<std::size_t>(d % 10)];
  };
  EXPECT_EQ(precip(0, 10), 99.99f);
  EXPECT_EQ(precip(0, 11), 100.0f);
  EXPECT_EQ(precip(0, 12), 1234.0f);
  for (int d = 0; d < 365; ++d) {
    EXPECT_EQ(precip(1, d), static_cast<float>(p[366 + static_cast<std::size_t>(d)]) / 100.0f);
    EXPECT_EQ(temperature(1, d), static_cast<float>(t[366 + static_cast<std::size_t>(d)]) / 10.0f);
  }
  EXPECT_EQ(c.precip_lines.lines[36].year, 2012);
  EXPECT_EQ(c.solar_lines.lines[73].year, 2013);
  // The line of days 361-366 ends after its last day.
  const std::string_view last_2013 = c.precip.line(4 + 74);
  EXPECT_EQ(last_2013.size(), 10u + 5 * 5);
}

}  // namespace
}  // namespace lysim::climate
