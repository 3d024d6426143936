/*
 * Formats the progress and closing texts of a run and keeps one terminal line current while
 * console text scrolls above it. ProgressLine passes its elapsed time to progress_text at each
 * redraw. ConsoleBelowProgress gathers text until a flush, has the ProgressLine erase itself, then
 * passes the text on. Erasing resets drawn_, so the next update redraws at once.
 */
#include "cli/progress.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace lysim {

std::string duration_text(double seconds) {
  char buf[48];
  // The negated test also catches NaN, which seconds < 0 would let through.
  if (!(seconds >= 0)) seconds = 0;
  if (seconds < 60) {
    std::snprintf(buf, sizeof buf, "%.1f s", seconds);
  } else {
    // Rounding before the split carries into the minutes: 119.6 becomes 120 and prints 0:02:00.
    const long long t = std::llround(seconds);
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
  }
  return buf;
}

std::string progress_text(int done, int total, double seconds, int before) {
  char buf[160];
  // 100LL keeps the product out of int overflow. The division truncates, so 39 of 40 shows 97%.
  const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
  int n = std::snprintf(buf, sizeof buf, "cells %d/%d (%d%%)", done, total, percent);
  // Also keeps the rate above zero for the division below. With done 12, total 40, before 2 and 5
  // seconds, the rate is 2.0 and 28 / 2 = 14 seconds are left.
  if (done > before && seconds > 0) {
    const double rate = (done - before) / seconds;
    const double left = (total - done) / rate;
    const long long t = std::llround(left);
    std::snprintf(buf + n, sizeof buf - n, ", %.1f cells/s, %lld:%02lld:%02lld left", rate,
                  t / 3600, t / 60 % 60, t % 60);
  }
  return buf;
}

std::string summary_text(int cells, const BalanceWatch& watch, double seconds,
                         const SummaryNotes& notes) {
  std::string s = "lysim: " + std::to_string(cells) + (cells == 1 ? " cell, " : " cells, ") +
                  std::to_string(watch.cell_years) + " simulated years (after " +
                  std::to_string(cells) + " warm-up years), wall time " + duration_text(seconds) +
                  "\n";
  if (notes.warnings > 0)
    s += "lysim: " + std::to_string(notes.warnings) +
         (notes.warnings == 1 ? " warning" : " warnings") +
         " about the inputs, listed before the run\n";
  const BalanceWatch::Worst& w = watch.reported;
  if (w.cell_number == 0 && w.year == 0) {
    s += "lysim: largest annual water budget balance: none met\n";
    return s;
  }
  char buf[240];
  std::snprintf(buf, sizeof buf,
                "lysim: largest annual water budget balance: %.4g mm (%.3g%% of the year's "
                "precipitation) in cell %d",
                static_cast<double>(w.balance) * 25.4, static_cast<double>(w.ratio) * 100,
                w.cell_number);
  s += buf;
  // Cell numbers that repeat do not name one cell: its record does.
  if (notes.numbers_repeat) s += " (record " + std::to_string(w.record) + " of the design file)";
  return s + ", year " + std::to_string(w.year) + "\n";
}

ProgressLine::ProgressLine(std::ostream& term, bool shown)
    : term_(term), shown_(shown), start_(std::chrono::steady_clock::now()), last_(start_) {}

double ProgressLine::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::update(int done, int total) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first draw, a draw after clear() and the final count skip the time limit.
  if (drawn_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  term_ << '\r' << progress_text(done, total, seconds(), before_) << "\x1b[K" << std::flush;
  drawn_ = true;
}

void ProgressLine::clear() {
  if (!drawn_) return;
  term_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

ConsoleBelowProgress::int_type ConsoleBelowProgress::overflow(int_type c) {
  // No put area is set, so single characters arrive here; eof adds nothing and still returns
  // success.
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize ConsoleBelowProgress::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  return n;
}

int ConsoleBelowProgress::sync() {
  if (pending_.empty()) return 0;
  progress_.clear();
  console_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  console_.flush();
  // Dropped even when the console write failed, so a later flush does not repeat it.
  pending_.clear();
  return console_ ? 0 : -1;
}

}  // namespace lysim
