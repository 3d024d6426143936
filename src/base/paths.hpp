#pragma once
// Paths of the files a run names.
#include <string>

namespace lysim {

// A file name as the run parameter file or the command line gives it, as a
// path: a relative name is in the folder `dir` ("" or "." for the working
// folder), an absolute one stays as it is.
std::string join_path(const std::string& dir, const std::string& name);

// Whether `a` and `b` name one file: one path once resolved (".", "..",
// symbolic links), or, where both exist, one device and inode (hard links).
bool same_file(const std::string& a, const std::string& b);

// What stands at `path` that a file written there cannot replace: "a
// folder", or "not a file" (a device, a socket); empty for a file or for
// nothing.
std::string unreplaceable(const std::string& path);

}  // namespace lysim
