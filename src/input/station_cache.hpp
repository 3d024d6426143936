#pragma once
// The stations of a run held in memory: loaded when the first cell asks for
// one, kept while any cell under way holds it, and kept after that while
// the memory limit allows (the cells of a station usually follow each
// other), the station used longest ago dropped first when a load needs the
// room. The stations that cells under way hold are never dropped, even
// above the limit, so that no cell ever waits for memory: the memory held
// is at most the larger of the limit and what the cells under way hold (a
// station each), plus the station being loaded; the memory of the stations
// dropped is given back to the system as they go.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "input/climate.hpp"

namespace lysim {

// The memory a station's weather takes (its three texts and the lines
// parsed from them), as the cache counts it.
std::size_t climate_bytes(const ClimateData& c);

class StationCache {
 public:
  using Load = std::function<ClimateData(std::size_t station)>;

  // `stations` stations, each loaded by `load` (from any thread, one load
  // of a station at a time; an InputError it throws goes to the cell that
  // asked), within `limit_bytes`.
  StationCache(std::size_t stations, std::size_t limit_bytes, Load load);

  // The weather of `station`, loaded if it is not held: safe from several
  // threads; a cell asking for a station another is loading waits for that
  // load, never for memory.
  std::shared_ptr<const ClimateData> get(std::size_t station);

  struct Usage {
    std::size_t loads = 0;       // stations loaded, again after being dropped too
    std::size_t peak_bytes = 0;  // the most held at once
    std::size_t limit_bytes = 0;
  };
  Usage usage() const;

 private:
  struct Entry {
    std::shared_ptr<const ClimateData> data;
    std::size_t bytes = 0;
    bool loading = false;
    std::list<std::size_t>::iterator used;  // its place in used_, when held
  };
  // Drops held stations no cell holds, used longest ago first, while more
  // than the limit is held.
  void make_room();

  const std::size_t limit_;
  const Load load_;
  mutable std::mutex m_;
  std::condition_variable loaded_;
  std::vector<Entry> entries_;
  std::list<std::size_t> used_;  // held stations, used longest ago first
  std::size_t held_ = 0;
  std::size_t dropped_ = 0;  // since the memory was last given back
  Usage usage_;
};

}  // namespace lysim
