#pragma once
// SIGINT and SIGTERM during a run. The first asks the run to stop: no new
// cell is started, the cells under way are finished and written in order,
// the journal is brought up to date and the files are closed. A second
// signal ends the program at once (the journal still agrees with the
// outputs, only the cells since its last update are lost).
#include <atomic>

namespace lysim {

class StopSignals {
 public:
  // Installs the handlers; the ones before are put back when the object
  // goes. One object at a time.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop (SIGINT or SIGTERM), 0 while none did.
  // Polled by the run between cells.
  static const std::atomic<int>& requested();
};

}  // namespace lysim
