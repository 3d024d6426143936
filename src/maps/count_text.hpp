#pragma once
// Counts in messages and on the map page, with thousands separated by
// commas: 6,144.
#include <string>

namespace lysim::maps {

inline std::string grouped_thousands(long long v) {
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace lysim::maps
