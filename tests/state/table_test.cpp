/*
 * Pins the one-based indexing of Table and Table2 to their zero-based storage, and checks entries
 * of a fresh SimulationState: a pinhole density and a segment water read zero, two top segment
 * weights do not.
 */
#include <gtest/gtest.h>

#include "state/simulation_state.hpp"

namespace lysim::testing {

TEST(Table, CountsFromOne) {
  Table<int, 3> t;
  t[1] = 10;
  t[3] = 30;
  EXPECT_EQ(t.data()[0], 10);
  EXPECT_EQ(t.data()[2], 30);
  Table2<float, 6, 12> m;
  m[6][12] = 1.5f;
  EXPECT_EQ(m.data()[5].data()[11], 1.5f);
}

TEST(SimulationState, StartsZeroWithTopSegmentWeights) {
  SimulationState s;
  EXPECT_EQ(s.layers.pinhole_density[7], 0.0f);
  EXPECT_EQ(s.segs.seg_water_d[67], 0.0);
  EXPECT_EQ(s.site.top_segment_weights[1], 0.085f);
  EXPECT_EQ(s.site.top_segment_weights[7], 0.033f);
}

}  // namespace lysim::testing
