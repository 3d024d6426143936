#pragma once
// A program of the project (or a launcher of it, mpirun) started as a
// process of its own, as a user starts it: standard input from /dev/null,
// standard error into a file, standard output read by the test line by line
// or into a file. The one way the tests start a program.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace lysim::testing {

// How the process is started, beyond its arguments.
struct ProcessSetup {
  std::filesystem::path dir;             // its working folder; empty: the test's
  std::filesystem::path out;             // standard output into this file; empty: read by the test
  std::vector<std::string> environment;  // NAME=value added to the test's environment
  // A process group of its own: a launcher stopped at a time limit takes its
  // children with it.
  bool own_group = false;
};

class ProgramProcess {
 public:
  // Starts `argv` (argv[0]: the program, a path or a name found on the
  // PATH), standard error into `err_path`.
  ProgramProcess(std::vector<std::string> argv, std::filesystem::path err_path,
                 const ProcessSetup& setup = {});
  ~ProgramProcess();  // a program still running is killed

  // Starts `argv` and waits for its end; returns its exit status, or 128 +
  // the signal that ended it.
  static int run(std::vector<std::string> argv, std::filesystem::path err_path = "/dev/null",
                 const ProcessSetup& setup = {"", "/dev/null", {}, false});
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
  // status is then 128 + SIGKILL); one with a group of its own is sent
  // SIGTERM first (mpirun passes it on to its processes), and its group
  // SIGKILL 5 s later.
  int finish_within(std::chrono::milliseconds limit);
  // finish_within killed the program at its limit.
  bool timed_out() const { return timed_out_; }
  pid_t pid() const { return pid_; }
  std::string err() const;

 private:
  std::filesystem::path err_path_;
  bool own_group_ = false;
  bool timed_out_ = false;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  int cells_seen_ = 0;
};

}  // namespace lysim::testing
