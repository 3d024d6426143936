/*
 * Joins, compares and classifies paths; file system errors come back as plain results through
 * error codes.
 */
#include "base/paths.hpp"

#include <filesystem>

namespace lysim {

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "." || (!name.empty() && name.front() == '/')) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path ra = fs::weakly_canonical(a, ec);
  // Also matches files not yet created; ec is tested after each call because the next resets it.
  if (!ec && ra == fs::weakly_canonical(b, ec) && !ec) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

std::string unreplaceable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // A lookup failing with file_type::none counts as nothing there.
  if (!fs::exists(st) || fs::is_regular_file(st)) return {};
  return fs::is_directory(st) ? "a folder" : "not a file";
}

}  // namespace lysim
