// Leakage through a flexible membrane liner: vapour diffusion through the
// intact membrane, flow through pinholes and through installation defects,
// limited by what the soil in contact with the membrane can pass.
// Conductivities of the layer table in cm/s; 34016 turns cm/s into inches/day.
#include <cmath>

#include "subsurface/pow_value.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim {

namespace {

// Hole flow with a wetted contact area of radius R (metres) around the hole
// of radius r0: n holes per acre, effective head H and contact soil of
// conductivity Ks (cm/s) and thickness D (inches).
float wetted_area_flow(float n, double H, float Ks, double D, double R, float r0) {
  const double i = 1 + H / (2 * D * std::log(R / r0));  // average gradient
  return static_cast<float>(n * 26.4f * Ks * i * (R * R));
}

// Wetted radius from the contact equations: R = a H^b Ks^-e.
float contact_flow(float n, double H, float Ks, double D, float r0, float a, float b, float e) {
  if (!(n > 0)) return 0;
  const double Hb = b == 0.5f ? std::sqrt(H) : pow_value(H, static_cast<double>(b));
  const double R = a * Hb * powf(Ks, -e);
  return wetted_area_flow(n, H, Ks, D, R, r0);
}

// Wetted radius through a geotextile of transmissivity theta (cm2/s):
// ten fixed-point passes from the starting radius R0.
float geotextile_flow(float n, double H, float Ks, double D, float r0, float R0, float A0,
                      float theta) {
  if (!(n > 0)) return 0;
  double R = R0;
  float G = static_cast<float>(4 * theta * H / 10000 / 39.37f);  // in-plane flow, SI units
  if (Ks / 100 * A0 < G) {
    for (int pass = 1; pass <= 10; ++pass) {
      G = static_cast<float>(4 * theta * H / 10000 / 39.37f);
      const float F = static_cast<float>(2 * std::log(R / r0) + (r0 / R) * (r0 / R) - 1);
      G = G * 100 / Ks / F;
      R = std::sqrt(G);
    }
  }
  return wetted_area_flow(n, H, Ks, D, R, r0);
}

constexpr float kPinholeRadius = 0.0005f;  // metres
constexpr float kDefectRadius = 0.00564f;  // metres

}  // namespace

void FML(const SimulationState& s, double head, double& leakage, int contact_segment,
         int subprofile) {
  const Layers& ly = s.layers;
  const int k = subprofile;
  const int L = s.sub.subprofile_liner_layer[k];
  int m = L;  // the membrane; the upper one of two
  if (L > 1 && ly.layer_type[L - 1] == kGeomembrane) m = L - 1;

  const float T = ly.thickness[m];
  const float Km = ly.sat_conductivity[m];
  const float P = ly.pinhole_density[m];
  const float N = ly.install_defects[m];
  const float theta = ly.geotextile_transmissivity[m];
  const int quality = s.sub.subprofile_fml_quality[k];
  const int c = s.sub.subprofile_liner_case[k];
  const double D = s.segs.seg_thickness_d[contact_segment];
  const float Ks = ly.sat_conductivity[s.segs.seg_layer[contact_segment]];

  // vapour diffusion through the intact membrane, inches/day
  double Qv;
  if (head > T) {
    Qv = Km * 34016 * head / T;
  } else {
    Qv = Km * 34016;
  }

  const double H =
      (c == 4 || c == 6) ? head + D : head;  // soil above the membrane adds its thickness
  float Qp = 0, Qd = 0;
  const auto free_flow = [&] {
    Qp = static_cast<float>(P * 0.000177f * H / T);
    Qd = static_cast<float>(N * 0.0356f * std::sqrt(H));
  };
  if (c == 1) {
    free_flow();
  } else if (c >= 2 && c <= 4) {
    if (quality == 1) {
      // perfect contact
      Qp = static_cast<float>(P * 0.000671f * H * Ks);
      Qd = static_cast<float>(N * 0.00758f * H * Ks);
    } else if (quality == 5) {
      free_flow();
    } else if (quality >= 2 && quality <= 4) {
      float ap, ad, b, e;
      if (c == 2) {
        ap = 0.00363f, ad = 0.0229f, b = 0.38f, e = 0.25f;
      } else if (quality == 2) {
        ap = 0.052f, ad = 0.0663f, b = 0.5f, e = 0.06f;
      } else if (quality == 3) {
        ap = 0.0449f, ad = 0.0572f, b = 0.45f, e = 0.13f;
      } else {
        ap = 0.1053f, ad = 0.134f, b = 0.45f, e = 0.13f;
      }
      Qp = contact_flow(P, H, Ks, D, kPinholeRadius, ap, b, e);
      Qd = contact_flow(N, H, Ks, D, kDefectRadius, ad, b, e);
    }
  } else if (c == 5 || c == 6) {
    Qp = geotextile_flow(P, H, Ks, D, kPinholeRadius, 0.001f, 0.000001f, theta);
    Qd = geotextile_flow(N, H, Ks, D, kDefectRadius, 0.0113f, 0.000127f, theta);
  }

  double Q = Qv + Qp + Qd;

  // what the contact soil can pass
  double limit;
  if (c == 4 || (c == 3 && ly.layer_type[L] == kBarrierSoil)) {
    limit = Ks * 34016 * (head + D) / D;
  } else {
    limit = Ks * 34016;
  }
  if (limit < Q) Q = limit;
  leakage = Q;
}

}  // namespace lysim
