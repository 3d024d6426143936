#include "base/paths.hpp"

namespace lysim {

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "." || (!name.empty() && name.front() == '/')) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace lysim
