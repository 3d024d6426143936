// Loading the inputs of a run, opening its outputs once it starts, and the
// checks of the output files after writing.
#include "run/run_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/errors.hpp"
#include "input/climate_change.hpp"
#include "input/station_files.hpp"
#include "layout/layout.hpp"
#include "run/output_checks.hpp"

namespace lysim {

namespace {

// An err of 0 means no reason is known, and the message then leaves out the bracketed part.
[[noreturn]] void write_failed(const std::string& path, const std::string& role, int err) {
  std::string m = path + ": writing the " + role + " failed";
  if (err != 0) m += std::string(" (") + std::strerror(err) + ")";
  m += "; the file is incomplete";
  throw InputError(m);
}

// Every output file with its name and role, in the order they were opened.
template <class Files, class F>
void for_each_output(Files& files, const RunParameters& p, F&& f) {
  // A file's place in this order is its index in the lengths, the hashes, files.written and
  // output_paths: 0 is the report, 1 the annual totals, and series file c has c + 1. Change the
  // order only together with open_output_files.
  f(files.report, join_path(files.dir, p.report_file_name), std::string("detailed report"));
  f(files.annual, join_path(files.dir, p.annual_file_name), std::string("annual totals file"));
  for (int c = 1; c <= kSeriesComponents; ++c)
    f(files.series[c - 1], join_path(files.dir, p.series_file_names[c - 1]),
      "grid series file " + std::to_string(c));
}

}  // namespace

std::unique_ptr<RunFiles> load_run_inputs(const RunParameters& p, const std::string& dir,
                                          const StationChoice* stations,
                                          const std::string& climate_change) {
  check_file_names(p, dir);
  auto f = std::make_unique<RunFiles>();
  f->dir = dir;
  f->design_path = join_path(dir, p.design_file_name);
  if (stations) {
    // The caller's choice is const, so the design path is set in a copy.
    StationChoice c = *stations;
    c.design_path = f->design_path;
    f->climate = open_station_weather(c);
  } else {
    f->climate = open_station_files(p, dir);
  }
  // Ownership of the source opened above passes into the call, and the source returned takes its
  // place.
  if (!climate_change.empty())
    f->climate = open_climate_change(std::move(f->climate), climate_change);
  {
    // Must exist; the records are streamed later.
    layout::FileLines design(f->design_path, "soil and design file");
  }
  return f;
}

void open_output_files(RunFiles& files, const RunParameters& p, OutputMode mode) {
  // Append mode puts each write at the end of the file as it then is, so any cutting back must be
  // done before the opening.
  const auto how = std::ios::out | std::ios::binary |
                   (mode == OutputMode::replace ? std::ios::trunc : std::ios::app);
  auto create = [&](std::ofstream& out, const std::string& name, const std::string& role) {
    const std::string path = join_path(files.dir, name);
    // Cleared so that a reason left by an earlier call is not blamed on this open.
    errno = 0;
    out.open(path, how);
    if (!out)
      throw InputError("cannot " + std::string(mode == OutputMode::replace ? "create" : "open") +
                       " the " + role + " '" + path + "'" +
                       (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
  };
  // In append mode the hashes already cover the part kept, and resetting them would lose it.
  if (mode == OutputMode::replace)
    for (ContentHash& h : files.written) h.reset();
  create(files.report, p.report_file_name, "detailed report");
  create(files.annual, p.annual_file_name, "annual totals file");
  for (int c = 1; c <= kSeriesComponents; ++c)
    create(files.series[c - 1], p.series_file_names[c - 1],
           "grid series file " + std::to_string(c));
}

namespace {

// Reads the first `length` bytes of the file at `path` into `h`; the
// problem, or "" when they were read.
std::string hash_kept_part(const std::string& path, std::uint64_t length, ContentHash& h) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::string("it cannot be read") +
           (errno != 0 ? ": " + std::string(std::strerror(errno)) : std::string());
  std::string buf(std::size_t{1} << 20, '\0');
  while (length > 0) {
    // With a length of 2,500,000 the 1 MiB buffer is asked for 1,048,576 bytes twice, then for
    // 402,848.
    const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(length, buf.size()));
    in.read(buf.data(), want);
    const auto got = static_cast<std::size_t>(in.gcount());
    h.add(std::string_view(buf.data(), got));
    // got is at most want, which is at most length, so the unsigned length cannot wrap below zero.
    // A file that ends early gives a read of 0 bytes, which ends the loop with a problem.
    length -= got;
    if (got == 0 || in.bad()) return "it cannot be read to its end";
  }
  return "";
}

}  // namespace

void reopen_run_outputs(RunFiles& files, const RunParameters& p,
                        const std::array<std::uint64_t, kOutputFiles>& lengths,
                        const std::array<std::uint64_t, kOutputFiles>* hashes) {
  // Every file is checked before any is cut back: a refused resume leaves
  // them all as they were.
  std::array<bool, kOutputFiles> regular{};
  std::size_t i = 0;
  for_each_output(files, p, [&](std::ofstream&, const std::string& path, const std::string& role) {
    // Taken before the early return for a device, so that a skipped file still uses up its index.
    const std::size_t k = i++;
    const std::uint64_t length = lengths[k];
    files.written[k].reset();
    std::error_code ec;
    // A device named as an output (/dev/null, to drop a file): nothing to cut.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) return;
    regular[k] = true;
    // A missing file passes the device test above and is refused here, through ec.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
      throw InputError("cannot resume: the " + role + " '" + path +
                       "' of the stopped run: " + ec.message());
    // A longer file is accepted: with 5,200 bytes and a length of 5,000, the first 5,000 are
    // hashed and the last 200 cut in the second pass.
    if (size < length)
      throw InputError("cannot resume: the " + role + " '" + path + "' holds " +
                       std::to_string(size) + " bytes, fewer than the " + std::to_string(length) +
                       " of the cells complete; it was changed after the run stopped");
    // Needed even when hashes is null, because files.written must go on from the part kept.
    const std::string problem = hash_kept_part(path, length, files.written[k]);
    if (!problem.empty())
      throw InputError("cannot resume: the " + role + " '" + path +
                       "' of the stopped run: " + problem);
    if (hashes && files.written[k].value() != (*hashes)[k])
      throw InputError("cannot resume: the " + role + " '" + path +
                       "' was changed after the run stopped: its first " + std::to_string(length) +
                       " bytes, those of the cells complete, are not the bytes the run wrote; "
                       "start the run again without --resume");
  });
  i = 0;
  for_each_output(files, p, [&](std::ofstream&, const std::string& path, const std::string& role) {
    // The index moves on for devices too; after it, i - 1 is this file's own place, 0 for the
    // report.
    if (!regular[i++]) return;
    // Whatever lies beyond was written after the journal's last update (a
    // cell cut short, or cells not yet recorded): it is written again.
    std::error_code ec;
    std::filesystem::resize_file(path, lengths[i - 1], ec);
    if (ec)
      throw InputError("cannot resume: cutting the " + role + " '" + path +
                       "' back: " + ec.message());
  });
  // Last, once every file has its final length; append mode keeps the hashes computed above.
  open_output_files(files, p, OutputMode::append);
}

// Built from the folder and the names alone, so the streams need not be open.
std::array<std::string, kOutputFiles> output_paths(const RunFiles& files, const RunParameters& p) {
  std::array<std::string, kOutputFiles> paths;
  std::size_t i = 0;
  for_each_output(files, p, [&](const std::ofstream&, const std::string& path, const std::string&) {
    paths[i++] = path;
  });
  return paths;
}

std::unique_ptr<RunFiles> open_run_files(const RunParameters& p, const std::string& dir) {
  // Inputs come first: if one cannot be loaded, the exception leaves before any output is emptied.
  auto f = load_run_inputs(p, dir);
  open_output_files(*f, p);
  return f;
}

void check_output_streams(const RunFiles& files, const RunParameters& p) {
  // Saved on entry, since building the paths below may change errno.
  const int err = errno;
  for_each_output(files, p,
                  [&](const std::ofstream& f, const std::string& path, const std::string& role) {
                    if (!f.good()) write_failed(path, role, err);
                  });
}

void check_output_files(RunFiles& files, const RunParameters& p, bool close) {
  for_each_output(files, p,
                  [&](std::ofstream& f, const std::string& path, const std::string& role) {
                    // Files already closed are passed over, so a call after a closing one does
                    // nothing.
                    if (!f.is_open()) return;
                    errno = 0;
                    f.flush();
                    // Also catches a write that failed before this call, as the stream keeps its
                    // error state.
                    if (!f.good()) write_failed(path, role, errno);
                    if (close) {
                      f.close();
                      // Closing can fail on its own, so it is checked apart from the flush.
                      if (f.fail()) write_failed(path, role, errno);
                    }
                  });
}

}  // namespace lysim
