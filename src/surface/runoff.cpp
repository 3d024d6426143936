// Daily surface runoff by the SCS curve-number equation, with a retention
// parameter that shrinks as the top of the profile wets up.
#include "surface/surface.hpp"

namespace lysim {

void RUNOFF(SimulationState& s) {
  DayFluxes& day = s.day;
  const Segments& sg = s.segs;
  const float p = day.surface_water_input;
  if (p <= 0.0f) {
    day.runoff_today = 0.0f;
    return;
  }

  // wetness of the evaporative zone between the mid-point of the plant
  // available range (full retention) and saturation (none), depth weighted
  float wet = 0.0f;
  for (int i = 1; i <= kZoneSegments; ++i) {
    const float mid = (sg.seg_fc_storage[i] + sg.seg_wp_storage[i]) / 2.0f;
    float t = sg.seg_water[i];
    if (t > sg.seg_sat_storage[i]) t = sg.seg_sat_storage[i];
    if (sg.seg_water[i] < mid) t = mid;
    wet = wet + s.site.top_segment_weights[i] * (t - mid) / (sg.seg_sat_storage[i] - mid);
  }

  float retention = day.max_retention * (1.0f - wet);
  if (retention < 0.0f) retention = 0.0f;
  const float abstraction = 0.2f * retention;
  float q = 0.0f;
  if (p > abstraction) {
    q = (p - abstraction) * (p - abstraction) / (p + 0.8f * retention);
    q = q * s.site.runoff_area_fraction;
  }
  day.runoff_today = q;
}

}  // namespace lysim
