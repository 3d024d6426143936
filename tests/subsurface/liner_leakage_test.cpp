// Membrane leakage: vapour diffusion, pinholes and defects by contact case and
// placement quality, and the contact-soil limit. Expected values from an
// independent computation of the leakage equations (32-bit hole rates).
#include <gtest/gtest.h>

#include "subsurface/subsurface.hpp"

namespace lysim::testing {
namespace {

// Subprofile 1 ends on liner layer 4 (membrane, 0.06 inch, vapour
// conductivity 2e-13 cm/s); the contact segment 10 lies in layer 5.
SimulationState membrane_state(int liner_layer_type, float pinholes, float defects,
                               float transmissivity, int quality, int contact_case,
                               double contact_thickness, float contact_ks) {
  // Each call starts from a new state, so nothing carries over between table rows. Layer 3, above
  // the membrane, gets only a type here; with type 4 it is a second membrane, and the caller has
  // to fill in its thickness, conductivity and holes.
  SimulationState s;
  s.layers.layer_type[3] = liner_layer_type;
  s.layers.layer_type[4] = 4;
  s.layers.thickness[4] = 0.06f;
  s.layers.sat_conductivity[4] = 2e-13f;
  s.layers.pinhole_density[4] = pinholes;
  s.layers.install_defects[4] = defects;
  s.layers.geotextile_transmissivity[4] = transmissivity;
  s.layers.sat_conductivity[5] = contact_ks;
  s.sub.subprofile_liner_layer[1] = 4;
  s.sub.subprofile_fml_quality[1] = quality;
  s.sub.subprofile_liner_case[1] = contact_case;
  // The contact segment leads to layer 5, so contact_ks, in cm/s, and contact_thickness, in
  // inches, belong to the same soil.
  s.segs.seg_layer[10] = 5;
  s.segs.seg_thickness_d[10] = contact_thickness;
  return s;
}

// 34016 turns cm/s into inches per day. In the vapour rows 2e-13 * 34016 = 6.8032e-9 at a head of
// 0.03; a head of 0.12 is 0.12 / 0.06 = 2 thicknesses and doubles it. A contact soil of 1e-20 cm/s
// cuts the result to its own 3.4016e-16, and case 6 ends on the same kind of limit, 1e-7 * 34016 =
// 0.0034016.
TEST(FML, LeakageByContactCaseAndPlacement) {
  const struct {
    const char* name;
    double head;
    float pinholes, defects, transmissivity;
    int quality, contact_case;
    double contact_thickness;
    float contact_ks;
    int layer_above_type;  // type of the layer above the membrane
    double leakage;
  } cases[] = {
      {"vapour only, head below thickness", 0.03, 0, 0, 0, 4, 1, 12.0, 0.1f, 1,
       6.803199781302283e-09},
      {"vapour only, head twice the thickness doubles it", 0.12, 0, 0, 0, 4, 1, 12.0, 0.1f, 1,
       1.3606399866731302e-08},
      {"vapour limited by the contact soil", 0.03, 0, 0, 0, 4, 1, 12.0, 1e-20f, 1,
       3.4015998775763407e-16},
      {"case 1 free flow", 10.0, 2, 4, 0, 3, 1, 12.0, 0.2f, 1, 0.5093094571307776},
      {"case 2 perfect contact", 10.0, 2, 4, 0, 1, 2, 12.0, 0.001f, 1, 0.0003177538761266412},
      {"case 2 bad placement is free flow", 10.0, 2, 4, 0, 5, 2, 12.0, 0.001f, 1,
       0.5093094571307776},
      {"case 2 excellent", 10.0, 2, 4, 0, 2, 2, 12.0, 0.001f, 1, 0.011265193079063589},
      {"case 2 good", 10.0, 2, 4, 0, 3, 2, 12.0, 0.001f, 1, 0.011265193079063589},
      {"case 2 poor", 10.0, 2, 4, 0, 4, 2, 12.0, 0.001f, 1, 0.011265193079063589},
      {"case 3 excellent", 10.0, 2, 4, 0, 2, 3, 12.0, 1e-7f, 1, 5.685816811034547e-06},
      {"case 3 good", 10.0, 2, 4, 0, 3, 3, 12.0, 1e-7f, 1, 2.654445240490235e-05},
      {"case 4 poor uses head plus contact thickness", 10.0, 2, 4, 0, 4, 4, 12.0, 1e-7f, 1,
       0.0003002831250088427},
      {"case 5 geotextile", 10.0, 2, 4, 0.5f, 6, 5, 12.0, 0.001f, 1, 0.08753712613140319},
      {"case 5 geotextile of low transmissivity keeps the start radii", 10.0, 2, 4, 1e-9f, 6, 5,
       12.0, 0.001f, 1, 2.278738931404336e-05},
      {"case 6 geotextile, limited by the contact soil", 10.0, 2, 4, 0.5f, 6, 6, 12.0, 1e-7f, 1,
       0.003401600057259202},
  };
  // Equal results are part of the check: in case 2 qualities 2, 3 and 4 share one value, while
  // quality 5 matches case 1. In case 3 the step from quality 2 to 3 raises the leakage about 4.7
  // times.
  for (const auto& c : cases) {
    SimulationState s =
        membrane_state(c.layer_above_type, c.pinholes, c.defects, c.transmissivity, c.quality,
                       c.contact_case, c.contact_thickness, c.contact_ks);
    // A leakage is not negative, so a call that never sets the output fails the comparison.
    double leakage = -1;
    FML(s, c.head, leakage, 10, 1);
    EXPECT_DOUBLE_EQ(leakage, c.leakage) << c.name;
  }
}

TEST(FML, CompositeLinerLimitUsesHeadPlusSoilThickness) {
  // Case 3 with the liner's bottom layer a barrier soil: the limit is
  // Ks * 34016 * (h + D) / D. Here the membrane is layer 3 over soil liner 4.
  SimulationState s;
  s.layers.layer_type[3] = 4;
  s.layers.thickness[3] = 0.06f;
  s.layers.sat_conductivity[3] = 2e-13f;
  // Hole counts a hundred times those of the table make the hole flow exceed what the soil can
  // take, so the limit alone sets the result.
  s.layers.pinhole_density[3] = 200;
  s.layers.install_defects[3] = 400;
  s.layers.layer_type[4] = 3;
  s.layers.sat_conductivity[4] = 1e-9f;
  // The subprofile names its bottom liner layer, the soil, although the membrane is layer 3.
  s.sub.subprofile_liner_layer[1] = 4;
  s.sub.subprofile_fml_quality[1] = 4;
  s.sub.subprofile_liner_case[1] = 3;
  s.segs.seg_layer[10] = 4;
  s.segs.seg_thickness_d[10] = 12.0;
  double leakage = 0;
  FML(s, 10.0, leakage, 10, 1);
  // The product is formed in 32 bits and widened afterwards, which fixes its last digits:
  // 3.4016e-5 * 22 / 12 = 6.236e-5.
  EXPECT_DOUBLE_EQ(leakage, static_cast<double>(1e-9f * 34016) * 22.0 / 12.0);
}

TEST(FML, TwoMembranesUseTheUpperOne) {
  SimulationState s = membrane_state(4, 2, 4, 0, 4, 1, 12.0, 0.2f);
  s.layers.thickness[3] = 0.08f;
  s.layers.sat_conductivity[3] = 4e-13f;
  s.layers.pinhole_density[3] = 3;
  s.layers.install_defects[3] = 1;
  double leakage = 0;
  FML(s, 10.0, leakage, 10, 1);
  // Layer 4's 2 pinholes and 4 defects give 0.509 in the table's free flow row at this head, so
  // 0.179 shows that layer 3's 3 and 1 were used.
  EXPECT_DOUBLE_EQ(leakage, 0.1789537763410028);
}

}  // namespace
}  // namespace lysim::testing
