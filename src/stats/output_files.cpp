// Output files of lysim-stats: temporary, then renamed into place.
#include "stats/output_files.hpp"

#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.hpp"

namespace lysim::stats {

std::string number_text(double v) {
  // Also catches negative zero, which would otherwise print as "-0".
  if (v == 0) return "0";
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

std::string csv_text(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  // Quotes inside are doubled: a"b becomes "a""b".
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  namespace fs = std::filesystem;
  const fs::path target(path_);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file is in the target's own folder, because rename cannot move a file between
  // file systems.
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw InputError(path_ + ": cannot be written (" + std::strerror(errno) + ")");
  temp_ = tmpl;
  // mkstemp makes the file private; the file gets the usual mode.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    fail("cannot be written");
  }
}

OutputFile::~OutputFile() {
  // Without a successful close() the temporary file is discarded and the target stays as it was.
  if (file_) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::fail(const char* what) {
  // Saved first, as building the message may change errno.
  const int e = errno;
  throw InputError(path_ + ": " + what + " (" + std::strerror(e) + ")");
}

void OutputFile::write(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail("writing failed");
}

void OutputFile::close() {
  std::FILE* f = file_;
  // Cleared before anything can throw, so the destructor does not close the file again; temp_
  // stays set, so it still removes the file. Call close() once, with no writes after it.
  file_ = nullptr;
  if (std::fflush(f) != 0) {
    std::fclose(f);
    fail("writing failed");
  }
  if (std::fclose(f) != 0) fail("writing failed");
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) fail("cannot be replaced");
  temp_.clear();
}

NetcdfOutput::NetcdfOutput(std::string path) : path_(std::move(path)), temp_(path_ + ".part") {
  check(nc_create(temp_.c_str(), NC_CLOBBER | NC_NETCDF4, &nc_));
}

NetcdfOutput::~NetcdfOutput() {
  if (nc_ >= 0) nc_close(nc_);
  if (!temp_.empty()) std::remove(temp_.c_str());
}

void NetcdfOutput::check(int status) {
  if (status == NC_NOERR) return;
  // Cleans up here because a throw from the constructor runs no destructor.
  if (nc_ >= 0) nc_close(nc_);
  nc_ = -1;
  std::remove(temp_.c_str());
  temp_.clear();
  throw InputError(path_ + ": writing failed: " + nc_strerror(status));
}

void NetcdfOutput::close() {
  const int closed = nc_close(nc_);
  // Cleared before the check, which would otherwise close the same id twice.
  nc_ = -1;
  check(closed);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    std::remove(temp_.c_str());
    temp_.clear();
    throw InputError(path_ + ": cannot be replaced");
  }
  temp_.clear();
}

void make_folder(const std::string& dir) {
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw InputError(dir + ": the folder cannot be made (" + ec.message() + ")");
}

}  // namespace lysim::stats
