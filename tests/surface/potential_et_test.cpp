/*
 * Checks the day's potential evapotranspiration, and the radiation and aerodynamic parts that add
 * up to it, against reference values. Each row sets the day, place, weather, plant cover and snow,
 * and POTET then writes the total and the cover index to the state and returns the two parts
 * through its arguments. Most rows change one input of the same summer day, so a wrong branch
 * shows up in a single term.
 */
#include <cmath>

#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

struct PotetCase {
  const char* name;
  // Cover biomass is in kg/ha, snow water in inches, temperature in degF, humidity in percent and
  // solar radiation in langleys. The snow limit is 5 mm, so 0.19685 inches stays on the soil
  // albedo and 0.2 inches, or 5.08 mm, does not.
  float cover_biomass, snow_water, lai, temp_f, humidity, solar;
  int day;
  float latitude;
  // The total is the sum of the two parts: 0.1324 + 0.0679 = 0.2003 on the summer day. The
  // radiation part does not go below 0, as the cold winter day shows. The cover index falls
  // exponentially with the biomass: exp(-2.9e-5 x 4800) = 0.870.
  double pet, rad, aero, cover_index;
  // POTET writes the capped biomass back to the state, so 50000 must read 40000 afterwards.
  float cover_after;
};

// Reference values of a separate float32 computation of the Penman
// equation; wind 8 mph.
const PotetCase kPotetCases[] = {
    {"summer day, 70 % humidity", 4800, 0, 1, 68, 70, 500, 180, 47.5f, 0.20025503635406494,
     0.1323891133069992, 0.06786593049764633, 0.8700514435768127, 4800},
    {"49.9 % humidity: (1.2, -0.2)", 4800, 0, 1, 68, 49.9f, 500, 180, 47.5f, 0.24145787954330444,
     0.12812179327011108, 0.11333608627319336, 0.8700514435768127, 4800},
    {"50 % humidity: (1.1, -0.1)", 4800, 0, 1, 68, 50, 500, 180, 47.5f, 0.2380887120962143,
     0.12497883290052414, 0.11310987919569016, 0.8700514435768127, 4800},
    {"74.9 % humidity: (1.1, -0.1)", 4800, 0, 1, 68, 74.9f, 500, 180, 47.5f, 0.19081689417362213,
     0.13403573632240295, 0.05678115785121918, 0.8700514435768127, 4800},
    {"75 % humidity: (1.0, 0.0)", 4800, 0, 1, 68, 75, 500, 180, 47.5f, 0.18800072371959686,
     0.1314457803964615, 0.05655493959784508, 0.8700514435768127, 4800},
    {"100 % humidity: no aerodynamic term", 4800, 0, 1, 68, 100, 500, 180, 47.5f,
     0.13957931101322174, 0.13957931101322174, 0.0, 0.8700514435768127, 4800},
    {"no radiation, 80 % humidity: aerodynamic term alone", 4800, 0, 1, 68, 80, 0, 180, 47.5f,
     0.04524395614862442, 0.0, 0.04524395614862442, 0.8700514435768127, 4800},
    // below 75 % the long-wave coefficient b is negative, so without sun the
    // net long-wave term is a gain of -b x Rb
    {"no radiation, 70 % humidity", 4800, 0, 1, 68, 70, 0, 180, 47.5f, 0.07530581206083298,
     0.0074398815631866455, 0.06786593049764633, 0.8700514435768127, 4800},
    {"snow water exactly 5 mm keeps the soil albedo", 4800, 0.19685f, 1, 68, 70, 500, 180, 47.5f,
     0.20025503635406494, 0.1323891133069992, 0.06786593049764633, 0.8700514435768127, 4800},
    {"more snow: albedo 0.6", 4800, 0.2f, 1, 68, 70, 500, 180, 47.5f, 0.11529868096113205,
     0.04743275046348572, 0.06786593049764633, 0.8700514435768127, 4800},
    // Canopy and bare soil share the albedo 0.23, so leaves change nothing
    // here: this case shows that no other term depends on them, not the
    // blend of the two albedos (which gives 0.23 again).
    {"no leaves: the same numbers as the summer day", 4800, 0, 0, 68, 70, 500, 180, 47.5f,
     0.20025503635406494, 0.1323891133069992, 0.06786593049764633, 0.8700514435768127, 4800},
    {"cover biomass capped at 40000", 50000, 0, 1, 68, 70, 500, 180, 47.5f, 0.20025503635406494,
     0.1323891133069992, 0.06786593049764633, 0.3134852647781372, 40000},
    {"polar night with diffuse light: Rs/Rso taken as 1", 4800, 0, 1, 14, 80, 5, 355, 75.0f,
     0.012965765781700611, 0.0, 0.012965765781700611, 0.8700514435768127, 4800},
    {"polar night, dry air", 4800, 0, 1, 14, 40, 0, 355, 75.0f, 0.038897302001714706, 0.0,
     0.038897302001714706, 0.8700514435768127, 4800},
    {"midnight sun", 4800, 0, 1, 50, 60, 600, 172, 75.0f, 0.18919551372528076, 0.12190592288970947,
     0.06728959828615189, 0.8700514435768127, 4800},
    {"cold winter day", 4800, 0, 1, 20, 85, 80, 15, 47.5f, 0.01184812281280756, 0.0,
     0.01184812281280756, 0.8700514435768127, 4800},
};

class PotentialEt : public SurfaceCell, public ::testing::WithParamInterface<PotetCase> {};

TEST_P(PotentialEt, Penman) {
  const PotetCase& c = GetParam();
  s.calendar.day_of_year = c.day;
  s.site.latitude = c.latitude;
  // Humidity is stored by day, so it has to go into the slot of the day under test.
  s.site.daily_humidity[c.day] = c.humidity;
  weather(c.temp_f, 0.0f, c.solar);
  s.surface.cover_biomass = c.cover_biomass;
  s.surface.snow_water = c.snow_water;
  s.surface.leaf_area_index = c.lai;
  // Neither part can be negative, so these marks reveal an argument that was not written.
  float rad = -1.0f, aero = -1.0f;
  POTET(s, rad, aero);
  // The tolerance is relative, so an expected value of 0 must be met exactly. A NaN fails as well,
  // because the comparison is then false.
  const auto close = [](float actual, double expected) {
    return std::fabs(actual - expected) <= 1e-5 * std::fabs(expected);
  };
  EXPECT_TRUE(close(s.day.pot_et_today, c.pet)) << c.name << ": " << s.day.pot_et_today;
  EXPECT_TRUE(close(rad, c.rad)) << c.name << ": " << rad;
  EXPECT_TRUE(close(aero, c.aero)) << c.name << ": " << aero;
  EXPECT_TRUE(close(s.surface.soil_cover_index, c.cover_index)) << c.name;
  EXPECT_EQ(s.surface.cover_biomass, c.cover_after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Surface, PotentialEt, ::testing::ValuesIn(kPotetCases));

}  // namespace
}  // namespace lysim::testing
