#pragma once
// A program of the project started as a process of its own, as a user
// starts it: standard input from /dev/null, standard error into a file,
// standard output read by the test line by line.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace lysim::testing {

class ProgramProcess {
 public:
  // Starts `argv` (argv[0]: the program's path), standard error into
  // `err_path`.
  ProgramProcess(std::vector<std::string> argv, std::filesystem::path err_path);
  ~ProgramProcess();  // a program still running is killed
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Reads the console until the "maille" line of cell `cell` (the cell's
  // lines are being written then); false when the console ended before.
  bool wait_for_cell(int cell);
  void signal(int sig);
  // Stops the program (SIGSTOP) and returns once it is stopped; SIGCONT
  // lets it go on.
  void hold();
  // The exit status, or 128 + the signal that ended the program.
  int finish();
  // As finish, but a program still running after `limit` is killed (the
  // status is then 128 + SIGKILL).
  int finish_within(std::chrono::milliseconds limit);
  pid_t pid() const { return pid_; }
  std::string err() const;

 private:
  std::filesystem::path err_path_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  int cells_seen_ = 0;
};

}  // namespace lysim::testing
