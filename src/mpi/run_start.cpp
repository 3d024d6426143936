// The start message of an MPI run.
#include "mpi/run_start.hpp"

#include <cstdint>

#include "mpi/mail.hpp"
#include "run/transfer.hpp"

namespace lysim::mpi {

// The order of the fields is the format: from() takes them in this same sequence, so a change here
// needs its match there.
std::string RunStart::bytes() const {
  std::string b;
  pack_run_parameters(b, p);
  pack_climate_description(b, climate);
  transfer::put_text(b, design_path);
  transfer::put(b, static_cast<std::int32_t>(threads));
  transfer::put(b, static_cast<std::int32_t>(watch));
  transfer::put_text(b, report);
  transfer::put_text(b, records);
  return b;
}

RunStart RunStart::from(std::string_view b) {
  RunStart r;
  unpack_run_parameters(b, r.p);
  unpack_climate_description(b, r.climate);
  transfer::get_text(b, r.design_path);
  // Each read moves b past its field, so these statements cannot be reordered; watch comes back
  // from its integer 1 or 0.
  r.threads = take_int(b);
  r.watch = take_int(b) != 0;
  transfer::get_text(b, r.report);
  transfer::get_text(b, r.records);
  return r;
}

}  // namespace lysim::mpi
