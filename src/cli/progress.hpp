#pragma once
// The progress line and the summary of a run, on standard error.
#include <chrono>
#include <iosfwd>
#include <streambuf>
#include <string>

#include "run/run_grid.hpp"

namespace lysim {

// "cells 12/40 (30%), 3.1 cells/s, 0:00:09 left": cells done of the run, the
// rate so far and the time left at that rate. `before`: cells that were
// done when this program began (a resumed run), not counted in the rate.
std::string progress_text(int done, int total, double seconds, int before = 0);

// "12.3 s" below a minute, else "h:mm:ss".
std::string duration_text(double seconds);

// What the checks before the run add to its summary.
struct SummaryNotes {
  int warnings = 0;             // warnings listed before the run
  bool numbers_repeat = false;  // cell numbers repeat: name cells by their record too
};

// The lines written at the end of a run: cells, simulated years, wall time
// (without the time spent waiting for the console answers), the warnings
// listed before the run and the largest annual water budget balance met.
std::string summary_text(int cells, const BalanceWatch& watch, double seconds,
                         const SummaryNotes& notes = {});

// One self-updating line on a terminal: each update rewrites it in place
// (carriage return, the text, clear to the end of the line). Updates closer
// than a tenth of a second are skipped, except the last cell's.
class ProgressLine {
 public:
  ProgressLine(std::ostream& term, bool shown);
  // Cells done before this program began (a resumed run).
  void start_from(int before) { before_ = before; }
  void update(int done, int total);
  // Erases the line, so that other text starts on a clean line; the next
  // update draws it again.
  void clear();
  double seconds() const;
  // Leaves a span (the console dialogue) out of the time measured.
  void exclude(std::chrono::steady_clock::duration d) { start_ += d; }

 private:
  std::ostream& term_;
  bool shown_;
  bool drawn_ = false;
  int before_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

// The console during the run when the progress line is shown on the same
// terminal: the text of each flush is written after the progress line has
// been erased, so the "maille" lines scroll above it.
class ConsoleBelowProgress : public std::streambuf {
 public:
  ConsoleBelowProgress(std::ostream& console, ProgressLine& progress)
      : console_(console), progress_(progress) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::ostream& console_;
  ProgressLine& progress_;
  std::string pending_;
};

}  // namespace lysim
