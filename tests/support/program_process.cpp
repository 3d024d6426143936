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
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramProcess::ProgramProcess(std::vector<std::string> argv, std::filesystem::path err_path)
    : err_path_(std::move(err_path)) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(fds[0]);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  out_ = fds[0];
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    finish();
  }
  if (out_ >= 0) close(out_);
}

bool ProgramProcess::wait_for_cell(int cell) {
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
    if (first < nl && pending_.compare(first, 7, "maille ") == 0) ++cells_seen_;
    pending_.erase(0, nl + 1);
  }
  return true;
}

void ProgramProcess::signal(int sig) { kill(pid_, sig); }

void ProgramProcess::hold() {
  kill(pid_, SIGSTOP);
  int status = 0;
  waitpid(pid_, &status, WUNTRACED);
}

int ProgramProcess::finish() {
  if (out_ >= 0) {
    char buf[4096];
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
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    char buf[4096];
    while (read(out_, buf, sizeof buf) > 0) {
    }
    if (std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return exit_status(status);
}

std::string ProgramProcess::err() const { return read_bytes(err_path_); }

}  // namespace lysim::testing
