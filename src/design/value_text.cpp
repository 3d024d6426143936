// Texts of numbers in the design builder's messages.
#include "design/value_text.hpp"

#include <charconv>

namespace lysim::builder {
namespace {

template <class T>
std::string shortest(T v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general);
  return std::string(b, r.ptr);
}

}  // namespace

std::string value_text(float v) { return shortest(v); }
std::string value_text(double v) { return shortest(v); }

}  // namespace lysim::builder
