// Opening every file of the run, and the checks of the output files after
// writing.
#include "run/run_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "layout/layout.hpp"
#include "state/errors.hpp"

namespace lysim {

// An absolute name, or a folder that is empty or ".", leaves the name unchanged. Otherwise one
// slash separates the two: "out" and "out/" both give "out/a" for the name "a".
std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "." || (!name.empty() && name.front() == '/')) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

namespace {

// The error number is passed in by the caller, since building the message could change errno. With
// 0 the reason is left out.
[[noreturn]] void write_failed(const std::string& path, const std::string& role, int err) {
  std::string m = path + ": writing the " + role + " failed";
  if (err != 0) m += std::string(" (") + std::strerror(err) + ")";
  m += "; the file is incomplete";
  throw InputError(m);
}

// Every output file with its name and role, in the order they were opened.
template <class Files, class F>
void for_each_output(Files& files, const RunParameters& p, F&& f) {
  // The callers that use an index count calls of f, so this order is also the order of `lengths`
  // in reopen_run_outputs and of the array from output_paths. Reordering here would cut files of a
  // stopped run to each other's lengths.
  f(files.report, join_path(files.dir, p.report_file_name), std::string("detailed report"));
  f(files.annual, join_path(files.dir, p.annual_file_name), std::string("annual totals file"));
  for (int c = 1; c <= kSeriesComponents; ++c)
    f(files.series[c - 1], join_path(files.dir, p.series_file_names[c - 1]),
      "grid series file " + std::to_string(c));
}

}  // namespace

std::unique_ptr<RunFiles> open_run_inputs(const RunParameters& p, const std::string& dir) {
  auto f = std::make_unique<RunFiles>();
  f->dir = dir;
  f->climate =
      load_climate(join_path(dir, p.precip_file_name), join_path(dir, p.temperature_file_name),
                   join_path(dir, p.solar_file_name));
  // Kept because the stream opened below closes at the end of its block; run_grid opens the file
  // again from this path.
  f->design_path = join_path(dir, p.design_file_name);
  {
    // Must exist; the records are streamed later.
    layout::FileLines design(f->design_path, "soil and design file");
  }
  return f;
}

void create_run_outputs(RunFiles& files, const RunParameters& p) {
  for_each_output(
      files, p, [&](std::ofstream& out, const std::string& path, const std::string& role) {
        // Cleared first, so that a failed open that sets no errno is not reported with the reason
        // of some earlier call.
        errno = 0;
        out.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out)
          throw InputError("cannot create the " + role + " '" + path + "'" +
                           (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
      });
}

// Each file is measured, cut and opened before the next one is looked at, so an error at a later
// file leaves the earlier ones already cut back and open.
void reopen_run_outputs(RunFiles& files, const RunParameters& p,
                        const std::array<std::uint64_t, kOutputFiles>& lengths) {
  std::size_t i = 0;
  for_each_output(
      files, p, [&](std::ofstream& out, const std::string& path, const std::string& role) {
        const std::uint64_t length = lengths[i++];
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec)
          throw InputError("cannot resume: the " + role + " '" + path +
                           "' of the stopped run: " + ec.message());
        // This must come before the cut: resize_file would lengthen a shorter file with zero bytes
        // instead of failing, and the gap would pass for output.
        if (size < length)
          throw InputError("cannot resume: the " + role + " '" + path + "' holds " +
                           std::to_string(size) + " bytes, fewer than the " +
                           std::to_string(length) +
                           " of the cells complete; it was changed after the run stopped");
        // Whatever lies beyond was written after the journal's last update (a
        // cell cut short, or cells not yet recorded): it is written again.
        std::filesystem::resize_file(path, length, ec);
        if (ec)
          throw InputError("cannot resume: cutting the " + role + " '" + path +
                           "' back: " + ec.message());
        errno = 0;
        // Append mode keeps the content, where out alone would empty the file. Writing goes on at
        // the end, which after the cut is exactly `length`.
        out.open(path, std::ios::out | std::ios::app | std::ios::binary);
        if (!out)
          throw InputError("cannot open the " + role + " '" + path + "'" +
                           (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
      });
}

std::array<std::string, kOutputFiles> output_paths(const RunFiles& files, const RunParameters& p) {
  std::array<std::string, kOutputFiles> paths;
  std::size_t i = 0;
  for_each_output(files, p, [&](const std::ofstream&, const std::string& path, const std::string&) {
    paths[i++] = path;
  });
  return paths;
}

// The outputs come first, so an output that cannot be created is reported before the climate data
// is loaded. When an input then fails, the output files have already been created or emptied.
std::unique_ptr<RunFiles> open_run_files(const RunParameters& p, const std::string& dir) {
  RunFiles outputs;
  outputs.dir = dir;
  create_run_outputs(outputs, p);
  auto f = open_run_inputs(p, dir);
  // open_run_inputs makes a RunFiles of its own whose output streams were never opened; the open
  // ones are moved into it.
  f->report = std::move(outputs.report);
  f->annual = std::move(outputs.annual);
  for (std::size_t c = 0; c < f->series.size(); ++c) f->series[c] = std::move(outputs.series[c]);
  return f;
}

void check_output_streams(const RunFiles& files, const RunParameters& p) {
  // Saved before anything else, as building the paths and roles below may change errno.
  const int err = errno;
  for_each_output(files, p,
                  [&](const std::ofstream& f, const std::string& path, const std::string& role) {
                    // Sees only failures the stream has already met. Text still in its buffer has
                    // not been tried yet, so a full disk may first show in check_output_files.
                    if (!f.good()) write_failed(path, role, err);
                  });
}

void check_output_files(RunFiles& files, const RunParameters& p, bool close) {
  for_each_output(files, p,
                  [&](std::ofstream& f, const std::string& path, const std::string& role) {
                    // A stream not open is passed over, so calling again after a closing check
                    // does nothing.
                    if (!f.is_open()) return;
                    errno = 0;
                    // The flush pushes buffered text out now, so that a failure shows here, with
                    // errno cleared just before to hold its reason.
                    f.flush();
                    if (!f.good()) write_failed(path, role, errno);
                    if (close) {
                      f.close();
                      // Closing can fail by itself, and ofstream reports that only by setting
                      // failbit.
                      if (f.fail()) write_failed(path, role, errno);
                    }
                  });
}

}  // namespace lysim
