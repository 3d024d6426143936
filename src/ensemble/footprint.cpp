// The memory and the bytes of an ensemble, from its shape.
#include "ensemble/footprint.hpp"

#include "ensemble/members.hpp"
#include "run/output_size.hpp"
#include "state/simulation_state.hpp"

namespace lysim::ensemble {
namespace {

using U = std::uint64_t;

// A number in members.csv: up to 9 significant digits, a sign, a point and
// an exponent, and its comma.
constexpr U kNumberText = 16;

}  // namespace

EnsembleSize estimate_ensemble_size(const EnsembleShape& s) {
  const U cells = static_cast<U>(s.cells), members = static_cast<U>(s.members);
  const U places = static_cast<U>(s.places), zones = static_cast<U>(s.zones);
  const U quantities = kMapQuantities;
  EnsembleSize e;
  // Per member: its numbers, its sums of the region and the zones, its
  // cells above the limit; per cell under way: what the statistics keep of
  // each member (and a sorted copy of one cell's recharge); per cell of
  // the run: its summary, record, cell number, class and place; per worker:
  // a simulation state and its record; the grids: their slices (each
  // variable once as computed and once in the file being written).
  const U per_member = static_cast<U>(s.parameters) * sizeof(double) + 3 * sizeof(void*) +
                       (zones + 1) * quantities * sizeof(double) + sizeof(int);
  const U window =
      static_cast<U>(s.window) * members * sizeof(MemberCell) + members * sizeof(double);
  const U per_cell = 64;
  const U workers = static_cast<U>(s.threads) * (sizeof(SimulationState) + (U{1} << 16));
  const U slices = 2 * (4 + (s.liners ? 3 : 0) + (s.limit ? 1 : 0)) + 3;
  e.memory = members * per_member + window + cells * per_cell + workers + slices * places * 4;
  // The files: the NetCDF file and the GeoTIFFs before compression, the
  // pages (a few MB), members.csv, morris.csv, the members' rows of the
  // cells of --report.
  const U row = kNumberText * (1 + static_cast<U>(s.parameters) + (zones + 1) * quantities + 1);
  e.files =
      (4 + (s.liners ? 3 : 0) + (s.limit ? 1 : 0) + 3) * places * 4 +
      (4 + (s.liners ? 3 : 0) + (s.limit ? 1 : 0)) * places * 4 + (U{8} << 20) + members * row +
      (s.morris ? static_cast<U>(s.parameters) * (zones + 1) * quantities * 8 * kNumberText : 0) +
      static_cast<U>(s.report_cells) * members * kNumberText * (4 + quantities);
  return e;
}

std::string memory_problem(const EnsembleShape& s, const EnsembleSize& size, U physical) {
  if (physical == 0 || size.memory <= physical) return {};
  return "the ensemble would hold about " + size_text(size.memory) + " of memory (" +
         std::to_string(s.members) + " members' results for each of up to " +
         std::to_string(s.window) + " cells under way, a row of means per member, " +
         std::to_string(s.threads) + " workers' states and the grids of " +
         std::to_string(s.places) + " places), more than the machine's " + size_text(physical) +
         ": fewer members or --threads, or the run in parts with --cells";
}

std::string space_problem(const EnsembleShape& s, const EnsembleSize& size,
                          const std::string& folder, U free) {
  if (size.files <= free) return {};
  return "the ensemble would write about " + size_text(size.files) + " (the grids of " +
         std::to_string(s.places) + " places, a row for each of the " + std::to_string(s.members) +
         " members in members.csv" +
         (s.report_cells > 0 ? " and for each member of each of the " +
                                   std::to_string(s.report_cells) + " cells of --report"
                             : std::string()) +
         "), but the file system of '" + folder + "' has " + size_text(free) +
         " free. --no-space-check runs anyway";
}

}  // namespace lysim::ensemble
