// The lock of a run folder: a POSIX record lock on lysim.lock.
#include "run/run_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "run/journal.hpp"
#include "run/run_files.hpp"

namespace lysim {
namespace {

constexpr const char* kName = "lysim.lock";

// The whole file, for writing (the lock of a writer is exclusive).
struct flock whole_file() {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;
  return l;
}

// The folder as a message names it: absolute, so that a user sees which
// folder is meant whatever the current one.
std::string folder_text(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
  if (ec) return dir;
  p = p.lexically_normal();
  std::string t = p.string();
  if (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}

}  // namespace

std::string RunLock::path(const std::string& dir) { return join_path(dir, kName); }

RunLock::RunLock(const std::string& dir, std::ostream& warnings) : path_(path(dir)) {
  // A record lock (not flock) because its holder's process number can be
  // asked for, and it is not passed on to a child process. A run that ends
  // removes the file while it still holds the lock; one that opened the
  // file just before finds, once it holds the lock, that its file is no
  // longer the one under the name, and takes the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // No such folder: nothing to lock, and the run stops on the folder.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;
    if (fd < 0)
      throw InputError("cannot make the lock file '" + path_ + "' of the run folder" +
                       errno_text(errno));
    struct flock l = whole_file();
    if (::fcntl(fd, F_SETLK, &l) != 0) {
      const int err = errno;
      struct flock holder = whole_file();
      const bool asked = ::fcntl(fd, F_GETLK, &holder) == 0;
      if (err != EACCES && err != EAGAIN) {
        // A file system without record locks (some network file systems,
        // as mounted): the run goes on as it did before there was a lock.
        ::close(fd);
        ::unlink(path_.c_str());
        warnings << "lysim: warning: the file system of " << folder_text(dir)
                 << " does not lock files" << errno_text(err)
                 << "; nothing keeps another run out of this folder\n";
        return;
      }
      ::close(fd);
      if (asked && holder.l_type == F_UNLCK) continue;  // let go in between: try again
      // A process number of another namespace (a container) reads as 0.
      const std::string who =
          asked && holder.l_pid > 0 ? " (process " + std::to_string(holder.l_pid) + ")" : "";
      throw InputError("another lysim" + who + " is running in " + folder_text(dir) +
                       "; one run at a time may use a run folder (wait for it to end, or run "
                       "in a copy of the folder)");
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return;
    }
    ::close(fd);  // removed by the run that ended: the next file is the lock
  }
  throw InputError("cannot lock the run folder with '" + path_ +
                   "': the file keeps being replaced");
}

RunLock::~RunLock() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace lysim
