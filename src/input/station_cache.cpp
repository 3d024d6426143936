// The stations held in memory, within a limit.
#include "input/station_cache.hpp"

#include <malloc.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace lysim {
namespace {

// The memory of dropped stations given back to the system once this much
// has been dropped (or an eighth of the limit, if more): each worker thread
// allocates from a pool of its own, so a station one cell's thread loaded
// and another's dropped would otherwise stay with the first pool, and the
// pools together would hold many times the limit.
constexpr std::size_t kGiveBackBytes = std::size_t{16} << 20;

// A text file held in memory: its characters with their line ends, and
// where each line starts and how long it is.
std::size_t text_bytes(const layout::TextFile& f) {
  std::size_t n = f.name().size();
  for (int line = 1; line <= f.line_count(); ++line) n += f.line(line).size() + 1;
  return n + static_cast<std::size_t>(f.line_count()) * 2 * sizeof(std::size_t);
}

std::size_t lines_bytes(const ClimateBlockLines& b) {
  return b.lines.capacity() * sizeof(ClimateLine);
}

}  // namespace

std::size_t climate_bytes(const ClimateData& c) {
  return sizeof(ClimateData) + text_bytes(c.precip) + text_bytes(c.temperature) +
         text_bytes(c.solar) + lines_bytes(c.precip_lines) + lines_bytes(c.temperature_lines) +
         lines_bytes(c.solar_lines);
}

StationCache::StationCache(std::size_t stations, std::size_t limit_bytes, Load load)
    : limit_(limit_bytes), load_(std::move(load)), entries_(stations) {
  usage_.limit_bytes = limit_bytes;
}

std::shared_ptr<const ClimateData> StationCache::get(std::size_t station) {
  std::unique_lock<std::mutex> lk(m_);
  Entry& e = entries_.at(station);
  // Another cell may be loading it: its load is waited for (it ends, with
  // the station or an error; then this cell loads it itself).
  loaded_.wait(lk, [&] { return !e.loading; });
  if (e.data) {
    used_.splice(used_.end(), used_, e.used);
    return e.data;
  }
  e.loading = true;
  lk.unlock();
  std::shared_ptr<const ClimateData> data;
  std::size_t bytes = 0;
  try {
    data = std::make_shared<const ClimateData>(load_(station));
    bytes = climate_bytes(*data);
  } catch (...) {
    lk.lock();
    e.loading = false;
    lk.unlock();
    loaded_.notify_all();
    throw;
  }
  lk.lock();
  e.loading = false;
  e.data = data;
  e.bytes = bytes;
  e.used = used_.insert(used_.end(), station);
  held_ += bytes;
  ++usage_.loads;
  usage_.peak_bytes = std::max(usage_.peak_bytes, held_);
  make_room();
  const bool give_back = dropped_ >= std::max(kGiveBackBytes, limit_ / 8);
  if (give_back) dropped_ = 0;
  lk.unlock();
  loaded_.notify_all();
  if (give_back) malloc_trim(0);
  return data;
}

void StationCache::make_room() {
  for (auto it = used_.begin(); held_ > limit_ && it != used_.end();) {
    Entry& e = entries_[*it];
    // Held by the cache alone: no cell under way has it (a cell's copy is
    // taken under the lock, so the count can only be too high, never too
    // low).
    if (e.data.use_count() > 1) {
      ++it;
      continue;
    }
    held_ -= e.bytes;
    dropped_ += e.bytes;
    e.data.reset();
    e.bytes = 0;
    it = used_.erase(it);
  }
}

StationCache::Usage StationCache::usage() const {
  std::lock_guard<std::mutex> lk(m_);
  return usage_;
}

}  // namespace lysim
