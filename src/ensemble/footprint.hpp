#pragma once
// What an ensemble takes, estimated before its first member: the memory it
// holds while the members run and its files are written, and the bytes of
// its files. Both grow with the members: every cell under way keeps what
// the statistics need of each of its members, and members.csv (and the
// members' rows of the cells of --report) a row per member.
#include <cstdint>
#include <string>

namespace lysim::ensemble {

// The shape of an ensemble, as far as its size goes.
struct EnsembleShape {
  std::int64_t cells = 0, members = 0;
  int parameters = 0, zones = 0;  // varied fields; land classes that are zones
  int threads = 1;                // of a process
  int window = 1;                 // cells under way at most (cells_under_way)
  std::int64_t places = 0;        // of the grids' lattice
  bool limit = false, liners = true, morris = false;
  std::int64_t report_cells = 0;  // cells of --report
};

struct EnsembleSize {
  std::uint64_t memory = 0;  // bytes held at most
  std::uint64_t files = 0;   // bytes written (the grids before compression)
};

EnsembleSize estimate_ensemble_size(const EnsembleShape& shape);

// The message that stops an ensemble whose memory exceeds `physical` bytes
// (the machine's memory), or an empty text.
std::string memory_problem(const EnsembleShape& shape, const EnsembleSize& size,
                           std::uint64_t physical);
// The same of files that do not fit in the `free` bytes of the file system
// of `folder`.
std::string space_problem(const EnsembleShape& shape, const EnsembleSize& size,
                          const std::string& folder, std::uint64_t free);

}  // namespace lysim::ensemble
