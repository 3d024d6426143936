/*
 * Checks the curve-number runoff for different amounts of water in the top soil. Each row fills
 * the seven segments, sets the water input and the runoff area, and compares the result exactly.
 * With retention S, runoff is (P - 0.2 S)^2 / (P + 0.8 S), and 0 up to P = 0.2 S.
 */
#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

// Wetter soil lowers S from its maximum of 5: the fixture's water gives 4, wet40 gives 1 and
// saturation 0. For wet40, 1.3^2 / 2.3 = 0.7348.
enum class Top { wilting, fixture, wet40, saturated, over_saturated };

struct RunoffCase {
  const char* name;
  float p;
  // Scales the result: 0.6 x 0.7348 = 0.4409.
  float area_fraction;
  Top top;
  float expected;
};

// Expected values from a separate float32 computation of the curve-number
// equation (each operation rounded to 32 bits); Smax = 5 inches.
const RunoffCase kRunoffCases[] = {
    {"no water input", 0.0f, 1.0f, Top::saturated, 0.0f},
    {"dry top, P exactly 0.2 S", 1.0f, 1.0f, Top::wilting, 0.0f},
    {"dry top, P just above 0.2 S", 1.0000001f, 1.0f, Top::wilting, 2.842170985392048e-15f},
    {"dry top keeps the full S", 1.5f, 1.0f, Top::wilting, 0.04545454680919647f},
    {"top between mid-point and saturation", 1.5f, 1.0f, Top::fixture, 0.10425534099340439f},
    {"wet top", 1.5f, 1.0f, Top::wet40, 0.7347829937934875f},
    {"wet top, runoff on 60 % of the area", 1.5f, 0.6f, Top::wet40, 0.4408698081970215f},
    {"saturated top: all of P runs off", 1.5f, 1.0f, Top::saturated, 1.5f},
    {"more than saturated counts as saturated", 1.5f, 1.0f, Top::over_saturated, 1.5f},
    {"no runoff area", 1.5f, 0.0f, Top::wet40, 0.0f},
};

class RunoffTable : public SurfaceCell, public ::testing::WithParamInterface<RunoffCase> {};

TEST_P(RunoffTable, CurveNumberRunoff) {
  const RunoffCase& c = GetParam();
  for (int i = 1; i <= 7; ++i) {
    const float t = s.segs.seg_thickness[i];
    switch (c.top) {
      case Top::wilting:
        s.segs.seg_water[i] = s.segs.seg_wp_storage[i];
        break;
      case Top::fixture:
        break;
      case Top::wet40:
        s.segs.seg_water[i] = 0.40f * t;
        break;
      case Top::saturated:
        s.segs.seg_water[i] = s.segs.seg_sat_storage[i];
        break;
      case Top::over_saturated:
        // Beyond saturation S must stay at 0, or it would turn negative.
        s.segs.seg_water[i] = s.segs.seg_sat_storage[i] * 1.5f;
        break;
    }
  }
  // With no input on saturated soil, P and S are both 0 and the formula would divide 0 by 0; the
  // expected runoff is 0.
  s.day.surface_water_input = c.p;
  s.day.max_retention = 5.0f;
  s.site.runoff_area_fraction = c.area_fraction;
  s.day.runoff_today = -1.0f;
  RUNOFF(s);
  EXPECT_EQ(s.day.runoff_today, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Surface, RunoffTable, ::testing::ValuesIn(kRunoffCases));

}  // namespace
}  // namespace lysim::testing
