#pragma once
// One run at a time in a run folder. Two runs in one folder would write the
// same outputs and the same journal over each other, so a run holds an
// exclusive lock on the file `lysim.lock` in its folder from before it reads
// its inputs until it ends. The lock is the kernel's (an advisory record
// lock): it goes with the process, however the process ends, so a killed
// run never leaves a folder locked. The file itself holds nothing; the run
// removes it when it ends, and one left behind by a killed run is harmless
// (the next run takes it over). Under lysim-mpi process 0 holds it.
#include <iosfwd>
#include <string>

namespace lysim {

class RunLock {
 public:
  // The lock file's path in the run folder `dir`.
  static std::string path(const std::string& dir);

  // Takes the lock of `dir`, at once or not at all: another run holding it
  // throws InputError "another lysim (process N) is running in DIR", as does
  // a lock file that cannot be made. A file system that has no record locks
  // is said on `warnings`, and the run goes on without the lock; a folder
  // that does not exist is left to the reading of the run parameter file.
  RunLock(const std::string& dir, std::ostream& warnings);
  ~RunLock();  // removes the file and lets the lock go
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace lysim
