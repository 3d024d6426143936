// The driver's own steps between the process calls. Expected values are
// worked out by hand with binary fractions, so that they are exact in 32-bit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "driver/cell.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

std::unique_ptr<SimulationState> fresh_state() { return std::make_unique<SimulationState>(); }

TEST(AdvanceCalendar, LeapYearMonthsAndDays) {
  // First day of each month of a leap year, counted by hand.
  const int first_day[13] = {1, 32, 61, 92, 122, 153, 183, 214, 245, 275, 306, 336, 367};
  Calendar c;
  c.days_in_month_so_far = 0;
  c.current_month = 1;
  c.month_index = 1;
  int m = 1;
  for (int day = 1; day <= 366; ++day) {
    if (day == first_day[m]) ++m;
    const int month = m;  // month of this day
    advance_calendar(c, month);
    ASSERT_EQ(c.month, month) << day;
    ASSERT_EQ(c.current_month, month) << day;
    ASSERT_EQ(c.month_index, month) << day;
    ASSERT_EQ(c.days_in_month_so_far, day - first_day[month - 1] + 1) << day;
  }
  EXPECT_EQ(c.days_in_month_so_far, 31);  // 31 December is day 366
}

TEST(ZeroSmallChanges, OnlyTheTop19SegmentsBelow1e8) {
  Segments g;
  g.seg_change_d[1] = -0.5e-8;
  g.seg_change_d[2] = 1.5e-8;
  g.seg_change_d[3] = 1e-8;  // not below the threshold (1e-8 as a 32-bit constant is smaller)
  g.seg_change_d[19] = 0.9e-8;
  g.seg_change_d[20] = 0.9e-8;
  zero_small_changes(g);
  EXPECT_EQ(g.seg_change_d[1], 0.0);
  EXPECT_EQ(g.seg_change_d[2], 1.5e-8);
  EXPECT_EQ(g.seg_change_d[3], 1e-8);
  EXPECT_EQ(g.seg_change_d[19], 0.0);
  EXPECT_EQ(g.seg_change_d[20], 0.9e-8);
}

TEST(EvapZoneFloor, RefillsUntilTheRefillExceedsTheDaysEt) {
  struct Case {
    float et;
    float refill;
    double water3;
    float zone_sum;
  };
  // Segment 2 is always refilled (0.125 up to 0.25); segment 3 (0.25 with a
  // change of -0.25, so 0.125 counted) only while the refill so far is not
  // above the day's et; segment 4 (dry) never, the refill then being above.
  for (const Case& k : {Case{0.1f, 0.125f, 0.25, 2.5f}, Case{0.2f, 0.25f, 0.375, 2.625f}}) {
    SCOPED_TRACE(::testing::Message() << "et " << k.et);
    auto s = fresh_state();
    auto& g = s->segs;
    const double water[8] = {0, 0.5, 0.125, 0.25, 0, 0.5, 0.5, 0.5};
    for (int i = 1; i <= 7; ++i) {
      g.seg_water_d[i] = water[i];
      g.seg_start_water_d[i] = -1;
      g.seg_wp_storage_d[i] = 0.25;
    }
    g.seg_change_d[1] = 0.25;
    g.seg_change_d[3] = -0.25;
    s->site.evap_zone_depth = 7;
    s->day.et_today = k.et;
    s->cell.min_evap_zone_water = 0.5f;
    s->cell.max_evap_zone_water = 0.3f;

    evap_zone_floor(*s);

    EXPECT_EQ(s->day.wp_refill, k.refill);
    EXPECT_EQ(g.seg_water_d[2], 0.25);
    EXPECT_EQ(g.seg_start_water_d[2], 0.25);
    EXPECT_EQ(g.seg_water_d[3], k.water3);
    EXPECT_EQ(g.seg_water_d[4], 0.0);
    EXPECT_EQ(g.seg_start_water_d[4], -1.0);
    EXPECT_EQ(s->day.evap_zone_water, k.zone_sum / 7.0f);
    EXPECT_EQ(s->cell.min_evap_zone_water, k.zone_sum / 7.0f);
    EXPECT_EQ(s->cell.max_evap_zone_water, k.zone_sum / 7.0f);
  }
}

// "sum += w + c/2" adds the segment's value w + c/2, formed in 64-bit, to the
// 32-bit sum and rounds once; it is not (sum + w) + c/2. The values below sit
// on a 32-bit rounding tie, so the two readings differ: with
// w = 2^-24 + 2^-53 and c/2 = 2^-53, 1 + (w + c/2) = 1 + 2^-24 + 2^-52 is
// exact and rounds up to 1 + 2^-23, while (1 + w) rounds to the tie 1 + 2^-24
// first and then to 1. The refill is read the same way:
// refill + ((wp - w) - c/2).
TEST(EvapZoneFloor, EachSegmentValueIsAddedWhole) {
  const double tie = std::ldexp(1.0, -24) + std::ldexp(1.0, -53);
  const float up = 1.0f + std::ldexp(1.0f, -23);
  {
    auto s = fresh_state();
    auto& g = s->segs;
    g.seg_water_d[1] = 1.0;
    g.seg_water_d[2] = tie;
    g.seg_change_d[2] = std::ldexp(1.0, -52);
    s->site.evap_zone_depth = 1;
    s->cell.min_evap_zone_water = 2;
    evap_zone_floor(*s);  // no segment below wilting point (0)
    EXPECT_EQ(s->day.wp_refill, 0.0f);
    EXPECT_EQ(s->day.evap_zone_water, up);
  }
  {
    // Segment 1 dry (refilled by 1), segment 2 just below its wilting point.
    auto s = fresh_state();
    auto& g = s->segs;
    g.seg_wp_storage_d[1] = 1.0;
    g.seg_wp_storage_d[2] = tie;
    g.seg_change_d[2] = -std::ldexp(1.0, -52);
    s->site.evap_zone_depth = 1;
    s->day.et_today = 1.0f;  // the refill after segment 1 is not above it
    s->cell.min_evap_zone_water = 2;
    evap_zone_floor(*s);
    EXPECT_EQ(s->day.wp_refill, up);
    EXPECT_EQ(g.seg_water_d[2], std::ldexp(1.0, -24) + std::ldexp(1.0, -52));
    // 1 + (2^-24 + 2^-53): a 64-bit tie rounded to even, then a 32-bit tie.
    EXPECT_EQ(s->day.evap_zone_water, 1.0f);
  }
}

TEST(YearEndBalance, EachSegmentValueIsAddedWhole) {
  auto s = fresh_state();
  auto& g = s->segs;
  g.seg_count = 1;
  g.seg_water_d[1] = std::ldexp(1.0, -24) + std::ldexp(1.0, -53);
  g.seg_change_d[1] = std::ldexp(1.0, -52);
  s->sub.subprofile_excess[2] = 1.0f;
  year_end_balance(*s);
  EXPECT_EQ(s->year.end_storage, 1.0f + std::ldexp(1.0f, -23));
}

TEST(RouteSurfaceExcess, RunoffShareThenSnowCoverOrNextDay) {
  struct Case {
    float fraction, snow;
    float runoff, excess, snow_after, snow_mm;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 0.375f, 0.0f, 0.5f, 0.0f},                  // every cell: all to runoff
      {0.75f, 0.5f, 0.3125f, 0.0f, 0.5625f, 0.0625f * 25.4f},  // the rest joins the snow
      {0.75f, 0.0f, 0.3125f, 0.0625f, 0.0f, 0.0f},             // no snow: kept for tomorrow
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::case_index(cases, k));
    auto s = fresh_state();
    s->site.runoff_area_fraction = k.fraction;
    s->surface.snow_water = k.snow;
    s->day.runoff_today = 0.125f;
    s->day.surface_excess = 0.25f;
    route_surface_excess(*s);
    EXPECT_EQ(s->day.runoff_today, k.runoff);
    EXPECT_EQ(s->day.surface_excess, k.excess);
    EXPECT_EQ(s->surface.snow_water, k.snow_after);
    EXPECT_EQ(s->surface.snow_total, k.snow_mm);
    EXPECT_EQ(s->surface.snow_liquid, k.snow_mm);
  }
}

TEST(TallySubprofile, RecirculatedShareLeavesTheLateralDrainage) {
  auto s = fresh_state();
  s->calendar.month_index = 3;
  s->calendar.days_in_month_so_far = 4;
  auto& b = s->sub;
  b.subprofile_drain_layer[2] = 5;
  s->layers.recirc_percent[5] = 25;
  b.lateral_drainage[2] = 0.5;
  b.percolation[2] = 0.0625;
  b.liner_head[2] = 1.5;
  s->year.monthly_head[2][3] = 1.0f;
  tally_subprofile(*s, 2);
  EXPECT_EQ(b.recirc_drained[2], 0.125);
  EXPECT_EQ(b.lateral_drainage[2], 0.375);
  EXPECT_EQ(s->year.daily_heads[2][4], 1.5f);
  EXPECT_EQ(s->year.monthly_head[2][3], 2.5f);
  EXPECT_EQ(s->year.monthly_recirculation[2][3], 0.125f);
  EXPECT_EQ(s->year.annual_recirculation[2], 0.125f);
  EXPECT_EQ(s->year.monthly_lateral_drainage[2][3], 0.375f);
  EXPECT_EQ(s->year.annual_lateral_drainage[2], 0.375f);
  EXPECT_EQ(s->year.monthly_percolation[2][3], 0.0625f);
  EXPECT_EQ(s->year.annual_percolation[2], 0.0625f);
  EXPECT_EQ(s->cell.peak_recirculation[2], 0.125f);
  EXPECT_EQ(s->cell.peak_lateral_drainage[2], 0.375f);
  EXPECT_EQ(s->cell.peak_percolation[2], 0.0625f);
  // No drainage layer: nothing is recirculated.
  b.subprofile_drain_layer[1] = 0;
  b.lateral_drainage[1] = 0.5;
  tally_subprofile(*s, 1);
  EXPECT_EQ(b.lateral_drainage[1], 0.5);
  EXPECT_EQ(s->year.annual_recirculation[1], 0.0f);
}

TEST(MonthEndHeadStatistics, MeanAndDeviationOfTheDailyHeads) {
  auto s = fresh_state();
  auto& y = s->year;
  s->calendar.days_in_month_so_far = 3;
  s->calendar.month_index = 3;
  s->calendar.current_month = 5;  // the deviation is filed under the calendar month
  // Subprofile 1: equal heads. Subprofile 2: 1, 2, 3 (variance 1). Others 0.
  for (int d = 1; d <= 3; ++d) {
    y.daily_heads[1][d] = 0.25f;
    y.daily_heads[2][d] = static_cast<float>(d);
  }
  y.monthly_head[1][3] = 0.75f;
  y.monthly_head[2][3] = 6.0f;
  month_end_head_statistics(*s);
  EXPECT_EQ(y.monthly_head[1][3], 0.25f);
  EXPECT_EQ(y.monthly_head_sd[1][5], 0.0f);
  EXPECT_EQ(y.monthly_head[2][3], 2.0f);
  EXPECT_EQ(y.monthly_head_sd[2][5], 1.0f);
  EXPECT_EQ(y.monthly_head[3][3], 0.0f);
  EXPECT_EQ(y.monthly_head_sd[3][5], 0.0f);
}

TEST(MonthEndHeadStatistics, FullMonthOfEqualHeadsAndOneDayMonth) {
  auto s = fresh_state();
  auto& y = s->year;
  s->calendar.month_index = 1;
  s->calendar.current_month = 1;
  s->calendar.days_in_month_so_far = 31;
  for (int d = 1; d <= 31; ++d) y.daily_heads[1][d] = 0.25f;
  y.monthly_head[1][1] = 7.75f;
  month_end_head_statistics(*s);
  EXPECT_EQ(y.monthly_head[1][1], 0.25f);
  EXPECT_EQ(y.monthly_head_sd[1][1], 0.0f);

  // One day: 0 / 0 gives no deviation.
  s->calendar.days_in_month_so_far = 1;
  y.daily_heads[1][1] = 0.5f;
  y.monthly_head[1][1] = 0.5f;
  month_end_head_statistics(*s);
  EXPECT_EQ(y.monthly_head[1][1], 0.5f);
  EXPECT_EQ(y.monthly_head_sd[1][1], 0.0f);
}

// Equal daily heads do not always give a deviation of 0: the 32-bit sums
// leave n Q - S^2 a little above or below 0, and only a variance that is not
// above 0 gives 0. 30 days of 0.1f: S = 0x1.7ffffap+1, variance about
// 4.38e-9, deviation 0x1.15bc1cp-14; 30 days of 0.3f: the variance is
// negative and the deviation 0 (worked out with 32-bit rounding in Python).
TEST(MonthEndHeadStatistics, EqualHeadsRoundedSums) {
  struct Case {
    float head, sum, mean, sd;
  };
  for (const Case& k : {Case{0.1f, 0x1.7ffffap+1f, 0x1.999994p-4f, 0x1.15bc1cp-14f},
                        Case{0.3f, 0x1.200006p+3f, 0x1.33333ap-2f, 0.0f}}) {
    auto s = fresh_state();
    auto& y = s->year;
    s->calendar.days_in_month_so_far = 30;
    s->calendar.month_index = 4;
    s->calendar.current_month = 4;
    for (int d = 1; d <= 30; ++d) y.daily_heads[1][d] = k.head;
    y.monthly_head[1][4] = k.sum;
    month_end_head_statistics(*s);
    EXPECT_EQ(y.monthly_head[1][4], k.mean) << k.head;
    EXPECT_EQ(y.monthly_head_sd[1][4], k.sd) << k.head;
  }
}

// A profile of three segments with 3.625 inches of water counted (half of
// each change), snow and surface excess of 0.375, started the year with 3.0
// and 0.125: the storage change is 0.875 plus the deeper subprofiles' excess.
std::unique_ptr<SimulationState> balance_state() {
  auto s = fresh_state();
  auto& g = s->segs;
  g.seg_count = 3;
  g.seg_water_d[1] = 1.0;
  g.seg_water_d[2] = 2.0;
  g.seg_water_d[3] = 0.5;
  g.seg_change_d[1] = 0.5;
  g.seg_change_d[2] = -0.25;
  s->day.surface_excess = 0.125f;
  s->surface.snow_water = 0.25f;
  s->year.profile_water = 3.0f;
  s->year.start_snow_water = 0.125f;
  s->climate.days_in_year = 366;
  s->year.annual_precipitation = 40;
  s->year.annual_runoff = 5;
  s->year.annual_et = 20;
  s->sub.subprofile_seg_count[1] = 3;
  return s;
}

TEST(YearEndBalance, OneSubprofileTakesItsOwnPercolation) {
  auto s = balance_state();
  auto& y = s->year;
  y.annual_lateral_drainage[1] = 2;
  y.annual_percolation[1] = 4;
  y.annual_percolation[6] = 100;  // stale: subprofile 6 does not exist
  year_end_balance(*s);
  EXPECT_EQ(y.end_storage, 3.625f);
  EXPECT_EQ(y.end_snow_water, 0.375f);
  EXPECT_EQ(y.annual_inflow, 0.0f);
  EXPECT_EQ(y.storage_change, 0.875f);
  EXPECT_EQ(y.annual_balance, 40 - 5 - 20 - 0.875f - 2 - 4);
}

TEST(YearEndBalance, SixSubprofilesTakeTheDeepestPercolationAndAllExcess) {
  auto s = balance_state();
  auto& y = s->year;
  for (int k = 2; k <= 6; ++k) {
    s->sub.subprofile_seg_count[k] = 1;
    s->sub.subprofile_excess[k] = 0.5f;
  }
  s->site.total_subsurface_inflow = 0.0078125f;  // 2^-7 inch a day
  const float lateral[6] = {0, 1, 0.5f, 0.25f, 0.125f, 0.0625f};
  for (int k = 1; k <= 5; ++k) {
    y.annual_lateral_drainage[k] = lateral[k];
    y.annual_percolation[k] = 99;  // passed on to the subprofile below
  }
  y.annual_percolation[6] = 2;
  year_end_balance(*s);
  EXPECT_EQ(y.end_storage, 6.125f);
  EXPECT_EQ(y.annual_inflow, 2.859375f);
  EXPECT_EQ(y.storage_change, 3.375f);
  EXPECT_EQ(y.annual_balance, 10.546875f);
}

TEST(DeeperSubprofiles, ExcessReturnsNextDayAndEndsInTheFirstSegment) {
  auto s = fresh_state();
  auto& b = s->sub;
  auto& g = s->segs;
  g.seg_count = 12;
  b.subprofile_seg_count[1] = 8;
  b.subprofile_seg_count[2] = 4;  // subprofiles 3 to 6 do not exist
  b.subprofile_first_seg[2] = 9;
  b.subprofile_drain_seg[2] = 11;
  b.subprofile_bottom_seg[2] = 12;
  b.subprofile_seg_count[3] = 0;
  s->calendar.month_index = 1;
  s->calendar.days_in_month_so_far = 1;

  std::vector<int> drained;
  std::vector<float> inflow_seen;
  auto fake_drain = [&](int k) {
    drained.push_back(k);
    inflow_seen.push_back(b.subprofile_inflow[k]);
    EXPECT_EQ(b.subprofile_excess[k], 0.0f);  // cleared before the call
    b.subprofile_excess[k] = 0.125f;          // could not take all of it
    b.percolation[k] = 0.25;
    g.seg_water_d[10] = 1.5;
  };
  b.percolation[1] = 0.5;
  drain_deeper_subprofiles(*s, fake_drain);  // day 1
  drain_deeper_subprofiles(*s, fake_drain);  // day 2: yesterday's excess joins
  ASSERT_EQ(drained, (std::vector<int>{2, 2}));
  EXPECT_EQ(inflow_seen[0], 0.5f);
  EXPECT_EQ(inflow_seen[1], 0.625f);
  EXPECT_EQ(g.seg_water[10], 1.5f);
  EXPECT_EQ(s->year.annual_percolation[2], 0.5f);

  g.seg_water_d[9] = 1.0;
  return_excess_to_first_segments(*s);
  EXPECT_EQ(g.seg_water_d[9], 1.125);
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(b.subprofile_excess[k], 0.0f);
}

TEST(DeeperSubprofiles, SixthSubprofileTalliesOnlyItsPercolation) {
  auto s = fresh_state();
  auto& b = s->sub;
  auto& g = s->segs;
  g.seg_count = 6;
  for (int k = 1; k <= 6; ++k) {
    b.subprofile_seg_count[k] = 1;
    b.subprofile_first_seg[k] = k;
    b.subprofile_drain_seg[k] = k;
    b.subprofile_bottom_seg[k] = k;
  }
  s->calendar.month_index = 2;
  s->calendar.days_in_month_so_far = 1;
  std::vector<int> drained;
  drain_deeper_subprofiles(*s, [&](int k) {
    drained.push_back(k);
    b.percolation[k] = 0.25 * k;
    b.liner_head[k] = 1.0 * k;
    b.lateral_drainage[k] = 0.5;
    g.seg_water_d[k] = 0.5 * k;
  });
  EXPECT_EQ(drained, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(b.subprofile_inflow[6], 1.25f);  // percolation of subprofile 5
  EXPECT_EQ(g.seg_water[6], 3.0f);
  EXPECT_EQ(s->year.annual_percolation[6], 1.5f);
  EXPECT_EQ(s->year.monthly_percolation[6][2], 1.5f);
  EXPECT_EQ(s->cell.peak_percolation[6], 1.5f);
  EXPECT_EQ(s->cell.peak_head[5], 5.0f);
  EXPECT_EQ(s->year.annual_lateral_drainage[5], 0.5f);
  EXPECT_EQ(s->year.annual_lateral_drainage[1], 0.0f);  // subprofile 1 is the day loop's
}

}  // namespace
}  // namespace lysim::testing
