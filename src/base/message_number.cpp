/*
 * Turns a double into short message text, with one spelling for every NaN.
 */
#include "base/message_number.hpp"

#include <cmath>
#include <cstdio>

namespace lysim {

std::string message_number(double v) {
  if (std::isnan(v)) return "NaN";
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

}  // namespace lysim
