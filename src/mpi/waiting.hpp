#pragma once
// How the main thread of a process of an MPI run waits: for a message, or
// for its workers, without keeping its core busy.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lysim::mpi {

// A main thread cannot be woken by a message: MPI has no call that waits
// for a message and for the process's workers at once, and a blocking MPI
// call keeps its core busy while it waits (Open MPI spins), taking it from
// the workers. So a main thread waiting for a message sleeps between two
// looks for one (woken early by its workers, see Wakeup): kPollMin after
// something came, doubling while nothing comes, up to a limit that depends
// on what it waits for.
using Pause = std::chrono::microseconds;
constexpr Pause kPollMin{1000};
// The longest pause while an answer or a send is due: a batch asked for, a
// cell's bytes still on their way out (a large message moves only while
// its sender calls MPI), the last messages of a run.
constexpr Pause kAnswerDue{2000};
// The longest pause of process 0 while cells are under way: the processes
// ask for their next batch a cell's time (tens of milliseconds and more)
// before they run out, and a stop signal is seen within it.
constexpr Pause kRootLongest{4000};
// The longest pause of a process that waits for nothing in particular: only
// a stop can come (it takes no new cell later than this after it), or the
// next run.
constexpr Pause kIdleLongest{16000};

// The pauses of one wait: kPollMin after reset(), then doubling.
class Backoff {
 public:
  void reset() { next_ = kPollMin; }
  Pause next(Pause longest) {
    const Pause p = std::min(next_, longest);
    next_ = std::min(2 * p, kIdleLongest);
    return p;
  }

 private:
  Pause next_ = kPollMin;
};

// What the workers of a process raise for its main thread (a cell taken
// from the queue or finished), so that it does not wait out its pause.
class Wakeup {
 public:
  void raise() {
    {
      std::lock_guard<std::mutex> lk(m_);
      raised_ = true;
    }
    cv_.notify_one();
  }
  // Waits until raised or `pause` has passed, and lowers it.
  void wait(Pause pause) {
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait_for(lk, pause, [&] { return raised_; });
    raised_ = false;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool raised_ = false;
};

}  // namespace lysim::mpi
