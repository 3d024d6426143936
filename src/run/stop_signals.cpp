// Signal handlers can reach nothing but static storage: the one flag of the
// process, set by the handler and read by the run.
#include "run/stop_signals.hpp"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace lysim {
namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set in a signal handler");

struct sigaction previous_int, previous_term;

void on_signal(int sig) {
  int expected = 0;
  if (stop_signal.compare_exchange_strong(expected, sig)) return;
  // The second signal: at once, with only async-signal-safe calls.
  static const char text[] =
      "\nlysim: stopped at once; the journal keeps the cells complete "
      "at its last update\n";
  ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
  ::_exit(128 + sig);
}

}  // namespace

StopSignals::StopSignals() {
  stop_signal.store(0);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // reads and writes under way go on
  sigaction(SIGINT, &sa, &previous_int);
  sigaction(SIGTERM, &sa, &previous_term);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

const std::atomic<int>& StopSignals::requested() { return stop_signal; }

}  // namespace lysim
