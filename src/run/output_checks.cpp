// The file names of OUTPARAM.DAT checked before a file is opened.
#include "run/output_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "input/run_parameter_file.hpp"
#include "run/journal.hpp"
#include "run/map_values_file.hpp"
#include "run/run_files.hpp"
#include "run/run_lock.hpp"

namespace lysim {
namespace {

namespace fs = std::filesystem;

// A file name of OUTPARAM.DAT (or the file itself, line 0).
struct Named {
  int line = 0;
  std::string role;  // "annual totals file"
  std::string name;  // as written
  std::string path;  // as opened
};

// The run parameter file must stay first: check_file_names erases the first element, and the input
// loop of check_outputs starts at index 1 to pass over it.
std::vector<Named> inputs(const RunParameters& p, const std::string& dir) {
  auto named = [&](int line, const char* role, const std::string& name) {
    return Named{line, role, name, join_path(dir, name)};
  };
  return {named(0, "run parameter file", kRunParameterFile),
          named(1, "precipitation file", p.precip_file_name),
          named(2, "temperature file", p.temperature_file_name),
          named(3, "solar radiation file", p.solar_file_name),
          named(4, "soil and design file", p.design_file_name)};
}

// In the order of their lines (6 to 19).
std::vector<Named> outputs(const RunParameters& p, const std::string& dir) {
  // The paths stay empty here and are filled in by the loop at the end, once every name is in the
  // list.
  std::vector<Named> o = {{6, "annual totals file", p.annual_file_name, ""},
                          {7, "detailed report", p.report_file_name, ""}};
  for (int c = 1; c <= kSeriesComponents; ++c)
    o.push_back({7 + c, "grid series file " + std::to_string(c), p.series_file_names[c - 1], ""});
  for (Named& n : o) n.path = join_path(dir, n.name);
  return o;
}

// Where a name leads, and what is there.
struct Identity {
  fs::path resolved;  // absolute, links, `.` and `..` resolved
  bool exists = false;
  bool regular = false;
  bool folder = false;
  // Device and inode mean something only when `exists` is set; same_file falls back on `resolved`
  // otherwise.
  dev_t device = 0;
  ino_t inode = 0;
};

// A symbolic link at the end of the path is followed even when what it
// names does not exist yet: opening the name for writing creates that file.
fs::path resolved_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  // The bound ends the walk when links name each other in a circle.
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the folder of the link, not from the working folder:
    // /run/a.out linking to out/b.out leads to /run/out/b.out.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  // Resolves the part of the path that exists and normalizes the rest as text, so an output not
  // yet created still gets a path that can be compared.
  fs::path r = fs::weakly_canonical(p, ec);
  if (ec) r = p.lexically_normal();
  if (!r.has_filename() && r.has_parent_path()) r = r.parent_path();  // "dir/"
  return r;
}

// stat follows links, so type, device and inode are those of the file at the end. When it fails,
// for a missing file or one that cannot be reached, `exists` stays false and only the resolved
// path identifies the name.
Identity identify(const std::string& path) {
  Identity id;
  id.resolved = resolved_path(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.folder = S_ISDIR(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

// How the file of `b` is the file of `a`, for a message ("" when it is
// not): by the same name, by another path (links, `.`, `..`), or through a
// hard link.
std::string same_file(const std::string& path_a, const Identity& a, const std::string& path_b,
                      const Identity& b, bool& same) {
  // Two existing files are compared by device and inode, which finds hard links that no path
  // comparison can. When either is missing there is no inode to compare, so the resolved paths
  // decide.
  same =
      a.exists && b.exists ? a.device == b.device && a.inode == b.inode : a.resolved == b.resolved;
  if (!same || path_a == path_b) return "";
  return a.resolved == b.resolved ? ", the same file by another path"
                                  : ", the same file through a hard link";
}

std::string what_of_line(const Named& n) {
  return "the " + n.role + (n.line > 0 ? " of line " + std::to_string(n.line) : "");
}

// Problems are joined by line ends, with none before the first, so one InputError can list them
// all.
void add(std::string& problems, const std::string& problem) {
  problems += (problems.empty() ? "" : "\n") + problem;
}

}  // namespace

std::vector<RunOwnFile> run_own_files(const std::string& dir) {
  return {{journal_path(dir), "the run's journal"},
          {journal_temp_path(dir), "the file the run's journal is written to"},
          {MapValuesFile::path(dir), "the map values file of the run"},
          {RunLock::path(dir), "the lock file of the run folder"}};
}

void check_file_names(const RunParameters& p, const std::string& dir) {
  const std::string param = join_path(dir, kRunParameterFile);
  std::vector<Named> names = inputs(p, dir);
  names.erase(names.begin());  // OUTPARAM.DAT itself
  for (Named& n : outputs(p, dir)) names.push_back(std::move(n));
  std::string problems;
  for (const Named& n : names) {
    const std::string at = param + ":" + std::to_string(n.line) + ": the " + n.role + ": ";
    // An empty name is caught here as well, since the search finds no character other than a
    // blank. The NUL position counts from 0 and the column from 1: a NUL at index 4 is reported in
    // column 5.
    if (n.name.find_first_not_of(' ') == std::string::npos)
      add(problems, at + "the name is blank (columns 1-60)");
    else if (const auto nul = n.name.find('\0'); nul != std::string::npos)
      add(problems, at + "the name holds a NUL byte in column " + std::to_string(nul + 1) +
                        ", which no file name can hold");
  }
  if (!problems.empty()) throw InputError(problems);
}

// Works in two stages: first the names are compared without touching a file, then each output is
// opened on trial. Each stage gathers all its problems before it throws, and the second is reached
// only when the first found none.
void check_outputs(const RunParameters& p, const std::string& dir,
                   const std::vector<RunOwnFile>& own, OutputMode mode,
                   const std::vector<ClimateFile>& weather) {
  const std::string param = join_path(dir, kRunParameterFile);
  std::vector<Named> in = inputs(p, dir);
  for (const ClimateFile& f : weather) in.push_back({0, f.role, f.name, f.path});
  const std::vector<Named> out = outputs(p, dir);
  // Each identity list runs parallel to its list of names, index for index, and is taken before
  // the trial opening below creates a file.
  std::vector<Identity> in_id, out_id, own_id;
  for (const Named& n : in) in_id.push_back(identify(n.path));
  for (const Named& n : out) out_id.push_back(identify(n.path));
  for (const RunOwnFile& f : own) own_id.push_back(identify(f.path));

  std::string problems;
  auto clash = [&](const Named& n, const std::string& is, const std::string& name,
                   const std::string& how, const std::string& why) {
    add(problems, param + ": line " + std::to_string(n.line) + ", the " + n.role + " '" + n.name +
                      "', is " + is + " ('" + name + "'" + how + "): " + why);
  };
  // An output is reported for its first clash only, looked for among the inputs, then the earlier
  // outputs, then the run's own files.
  for (std::size_t i = 0; i < out.size(); ++i) {
    bool same = false;
    std::string how;
    for (std::size_t k = 0; k < in.size(); ++k) {
      how = same_file(out[i].path, out_id[i], in[k].path, in_id[k], same);
      if (same) {
        clash(out[i], what_of_line(in[k]), in[k].line > 0 ? in[k].name : in[k].path, how,
              "writing it would destroy that file");
        break;
      }
    }
    if (same) continue;
    // A device (/dev/null) may take several outputs.
    const bool device = out_id[i].exists && !out_id[i].regular && !out_id[i].folder;
    for (std::size_t k = 0; k < i && !device; ++k) {
      how = same_file(out[i].path, out_id[i], out[k].path, out_id[k], same);
      if (same) {
        clash(out[i], "also " + what_of_line(out[k]), out[k].name, how,
              "two outputs cannot share a file");
        break;
      }
    }
    if (same) continue;
    for (std::size_t k = 0; k < own.size(); ++k) {
      how = same_file(out[i].path, out_id[i], own[k].path, own_id[k], same);
      if (same) {
        clash(out[i], own[k].what, own[k].path, how, "the run writes that file itself");
        break;
      }
    }
  }
  // Starts at 1 because index 0 is the run parameter file; the weather files at the end of the
  // list are included.
  for (std::size_t i = 1; i < in.size(); ++i)
    for (std::size_t k = 0; k < own.size(); ++k) {
      bool same = false;
      const std::string how = same_file(in[i].path, in_id[i], own[k].path, own_id[k], same);
      if (same) {
        clash(in[i], own[k].what, own[k].path, how, "the run would write over it");
        break;
      }
    }
  // Thrown before the trial opening, so a clash of names leaves no new file behind.
  if (!problems.empty()) throw InputError(problems);

  // Each output opened as it will be, but not emptied: any that cannot be
  // written is found before the first is emptied.
  std::vector<std::string> created;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Identity& id = out_id[i];
    const std::string at = param + ":" + std::to_string(out[i].line) + ": ";
    if (id.folder) {
      add(problems, at + "the " + out[i].role + " '" + out[i].path + "' is a folder, not a file");
      continue;
    }
    // A device or a named pipe: opening it could wait for a reader.
    if (id.exists && !id.regular) continue;
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is missing counts as present and is
    // not put on the list of names to unlink.
    const bool named = ::lstat(out[i].path.c_str(), &st) == 0;
    // Without O_TRUNC an existing output keeps its bytes, which a resumed run needs; O_CREAT is
    // left out there so that a missing output is not replaced by an empty one.
    const int create = mode == OutputMode::replace ? O_CREAT : 0;
    const int fd = ::open(out[i].path.c_str(), O_WRONLY | O_CLOEXEC | create, 0666);
    if (fd < 0 && errno == ENOENT && mode == OutputMode::append) continue;
    if (fd < 0) {
      add(problems,
          at + "cannot create the " + out[i].role + " '" + out[i].path + "'" + errno_text(errno));
      continue;
    }
    ::close(fd);
    if (!named) created.push_back(out[i].path);
  }
  // When all is well, the files just created stay in place, empty, for the run to open.
  if (problems.empty()) return;
  // Only names that were absent before this call are removed; outputs that were already there are
  // left as they were.
  for (const std::string& path : created) ::unlink(path.c_str());
  throw InputError(problems);
}

}  // namespace lysim
