/*
 * Starts a child with fork and execvp, its standard streams redirected in between, and follows it
 * through a pipe and waitpid. The read end of the pipe feeds wait_for_cell, which counts cells,
 * and the finish calls, which discard what is left. A finish call reaps the child and sets pid_ to
 * -1, which tells the destructor that nothing is left to kill, so signal and hold belong before
 * it.
 */
#include "support/program_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

int exit_status(int status) {
  // Death by signal 9 gives 128 + 9 = 137, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramProcess::ProgramProcess(std::vector<std::string> argv, std::filesystem::path err_path,
                               const ProcessSetup& setup)
    : err_path_(std::move(err_path)), own_group_(setup.own_group) {
  int fds[2] = {-1, -1};
  const bool piped = setup.out.empty();
  if (piped && pipe(fds) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> environment = setup.environment;  // kept alive for putenv
  pid_ = fork();
  if (pid_ == 0) {
    if (setup.own_group) setpgid(0, 0);
    if (!setup.dir.empty() && chdir(setup.dir.c_str()) != 0) _exit(126);
    for (std::string& e : environment) putenv(e.data());
    const int out = piped ? fds[1] : open(setup.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    if (piped) close(fds[0]);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached when execvp fails. _exit leaves out the exit handlers and stream buffers the child
    // has copied from the test process.
    _exit(127);
  }
  if (piped) {
    // While the parent held this write end, its reads would never see the end of the output.
    close(fds[1]);
    out_ = fds[0];
  }
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0) {
    // A negative number addresses the whole process group.
    if (own_group_) kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    finish();
  }
  if (out_ >= 0) close(out_);
}

bool ProgramProcess::wait_for_cell(int cell) {
  // cells_seen_ and pending_ outlast the call, so cells are counted from the start of the program
  // and a cell already passed returns true at once.
  while (cells_seen_ < cell) {
    const auto nl = pending_.find('\n');
    if (nl == std::string::npos) {
      char buf[4096];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      pending_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    // "       maille               12": a cell begins.
    const auto first = pending_.find_first_not_of(' ');
    // Counts these lines and does not read the number in them. On a blank line the first non-blank
    // lies at or after nl, so it is not counted.
    if (first < nl && pending_.compare(first, 7, "maille ") == 0) ++cells_seen_;
    pending_.erase(0, nl + 1);
  }
  return true;
}

void ProgramProcess::signal(int sig) { kill(pid_, sig); }

void ProgramProcess::hold() {
  kill(pid_, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid return for a stopped child as well as for an ended one.
  waitpid(pid_, &status, WUNTRACED);
}

int ProgramProcess::finish() {
  if (out_ >= 0) {
    char buf[4096];
    // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
    while (read(out_, buf, sizeof buf) > 0) {
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return exit_status(status);
}

int ProgramProcess::finish_within(std::chrono::milliseconds limit) {
  // The console is drained without waiting on it, so that a program that
  // hangs cannot hang the test.
  if (out_ >= 0) fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    char buf[4096];
    while (out_ >= 0 && read(out_, buf, sizeof buf) > 0) {
    }
    if (std::chrono::steady_clock::now() > end) {
      timed_out_ = true;
      if (own_group_) {
        kill(pid_, SIGTERM);
        // The child is not reaped until the waitpid below, so its number cannot pass to another
        // process during this wait.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        kill(-pid_, SIGKILL);
      }
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return exit_status(status);
}

int ProgramProcess::run(std::vector<std::string> argv, std::filesystem::path err_path,
                        const ProcessSetup& setup) {
  ProgramProcess p(std::move(argv), std::move(err_path), setup);
  return p.finish();
}

std::string ProgramProcess::err() const { return read_bytes(err_path_); }

}  // namespace lysim::testing
