// The units of gridded variables converted to those of the climate files
// by udunits-2: a table of units and values.
#include "climate/units.hpp"

#include <gtest/gtest.h>

#include "support/checks.hpp"

namespace lysim::climate {
namespace {

// One value for a pair of quantity and unit spelling is converted and compared. Several spellings
// share one result, so the parsing of the unit is tested with the factor. A day has 86400 s:
// 1/86400 kg m-2 s-1 gives 1 mm per day, and 100 W m-2 gives 8.64e6 J, or 8.64 MJ, per m2.
TEST(Units, ConversionsToTheFilesUnits) {
  struct Case {
    Quantity q;
    const char* units;
    double value, expected;
  };
  const Case cases[] = {
      // Precipitation, mm per day: rates and the day's totals; a mass of
      // water per area counts 1 kg m-2 as 1 mm.
      {Quantity::Precipitation, "mm/day", 5, 5},
      {Quantity::Precipitation, "mm d-1", 5, 5},
      {Quantity::Precipitation, "kg m-2 s-1", 1.0 / 86400, 1},
      {Quantity::Precipitation, "kg m-2 d-1", 3, 3},
      {Quantity::Precipitation, "m/day", 0.005, 5},
      {Quantity::Precipitation, "m s-1", 1e-8, 0.864},
      {Quantity::Precipitation, "mm/h", 1, 24},
      {Quantity::Precipitation, "mm", 5, 5},
      {Quantity::Precipitation, "kg m-2", 5, 5},
      {Quantity::Precipitation, "m", 0.005, 5},
      // Temperature, deg C.
      {Quantity::Temperature, "degC", -5, -5},
      {Quantity::Temperature, "K", 268.15, -5},
      {Quantity::Temperature, "degree_Celsius", 5, 5},
      {Quantity::Temperature, "degF", 23, -5},
      // Solar radiation, MJ/m2 per day: a mean flux or the day's total.
      {Quantity::Solar, "W m-2", 100, 8.64},
      {Quantity::Solar, "W/m2", 100, 8.64},
      {Quantity::Solar, "J m-2 s-1", 100, 8.64},
      {Quantity::Solar, "MJ m-2 day-1", 8.64, 8.64},
      {Quantity::Solar, "kJ m-2 day-1", 8640, 8.64},
      {Quantity::Solar, "J m-2", 8.64e6, 8.64},
      {Quantity::Solar, "MJ m-2", 8.64, 8.64},
  };
  const UnitSystem units;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    const auto conversion = units.conversion(c.q, c.units);
    // The tolerance grows with the expected value, about 2.5e-11 for 24, and the constant part
    // keeps it above zero for small results.
    EXPECT_NEAR(conversion->apply(c.value), c.expected, 1e-12 * std::abs(c.expected) + 1e-12);
  }
}

TEST(Units, UnitsOfAnotherQuantityOrNoUnitAreRefused) {
  struct Case {
    Quantity q;
    const char* units;
    const char* message;
  };
  // The first four parse as units but have the wrong dimension: kg m-2 s-2 has one s too many and
  // W lacks the area. The last does not parse at all, which gives another message.
  const Case cases[] = {
      {Quantity::Precipitation, "K", "units 'K' are not a precipitation rate"},
      {Quantity::Precipitation, "kg m-2 s-2", "units 'kg m-2 s-2' are not a precipitation"},
      {Quantity::Temperature, "mm/day", "units 'mm/day' are not a temperature (degC, K)"},
      {Quantity::Solar, "W", "units 'W' are not a radiation flux"},
      {Quantity::Solar, "bogus", "units 'bogus' are not a unit udunits-2 knows"},
  };
  const UnitSystem units;
  for (const Case& c : cases)
    EXPECT_NE(testing::message_of([&] { units.conversion(c.q, c.units); }).find(c.message),
              std::string::npos)
        << c.units;
}

// The expected offsets count leap days. From 1950 to 1970 there are 20 * 365 + 5 = 7305 days,
// negative because the origin lies before 1970. From 1970 to 2000 there are 30 * 365 + 7 = 10957,
// and 36 hours add 1.5.
TEST(Units, TimeCoordinatesInDaysSince1970) {
  const UnitSystem units;
  EXPECT_EQ(units.time_conversion("days since 1970-01-01")->apply(1.5), 1.5);
  EXPECT_EQ(units.time_conversion("days since 1950-01-01 00:00:00")->apply(0), -7305);
  EXPECT_NEAR(units.time_conversion("hours since 2000-01-01")->apply(36), 10957 + 1.5, 1e-9);
  EXPECT_NEAR(units.time_conversion("seconds since 1970-01-02T00:00:00Z")->apply(43200), 1.5, 1e-9);
  // "days" is a unit of time without an origin, K is no time, and "since" has neither unit nor
  // date.
  for (const char* bad : {"days", "K", "since"})
    EXPECT_NE(testing::message_of([&] {
                units.time_conversion(bad);
              }).find("are not a time coordinate's"),
              std::string::npos)
        << bad;
}

}  // namespace
}  // namespace lysim::climate
