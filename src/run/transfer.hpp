#pragma once
// What crosses from one process of a run to another, as bytes: a finished
// cell (its outputs, its water budget watch, or the error it ended with), the
// run parameters and the description of the climate source. The one place that knows these byte
// layouts: whatever is added to CellOutput or RunParameters travels by being added here (the tests
// of tests/run/transfer_test.cpp compare every member after a round trip).
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "driver/cell.hpp"
#include "input/climate_source.hpp"
#include "output/cell_output.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

// A cell done in some process, on its way to the ordered writing.
struct CellResult {
  enum class Failure : std::int32_t { none, input, other };
  int cell = 0;
  CellOutput out;
  BalanceWatch watch;
  Failure failure = Failure::none;
  std::string error;  // the failure's message, as the run reports it

  // Throws the cell's error as the cell threw it: InputError for the input's
  // fault (exit status 1 with the message), std::runtime_error otherwise.
  [[noreturn]] void rethrow() const;
};

// The kind and message of the exception `e` a cell or a process ended with.
std::pair<CellResult::Failure, std::string> failure_of(const std::exception_ptr& e);

// Appends a finished cell to `bytes`.
void pack_cell_result(std::string& bytes, int cell, const CellOutput& out,
                      const BalanceWatch& watch);
// Appends a cell that failed with `error` (the message of its exception).
void pack_cell_failure(std::string& bytes, int cell, CellResult::Failure failure,
                       std::string_view error);
// Reads one cell from the front of `bytes` into `into` (whose strings keep
// their capacity) and advances `bytes` past it. Malformed bytes throw
// std::runtime_error.
void unpack_cell_result(std::string_view& bytes, CellResult& into);

void pack_run_parameters(std::string& bytes, const RunParameters& p);
void unpack_run_parameters(std::string_view& bytes, RunParameters& p);

void pack_climate_description(std::string& bytes, const ClimateDescription& d);
void unpack_climate_description(std::string_view& bytes, ClimateDescription& d);

// The primitive writes and reads the layouts above are made of: values of
// fixed size as their bytes (both ends are the same program on the same
// kind of machine), strings with their length in front.
namespace transfer {

template <class T>
void put(std::string& bytes, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}
inline void put_text(std::string& bytes, std::string_view s) {
  put(bytes, static_cast<std::uint64_t>(s.size()));
  bytes.append(s);
}

[[noreturn]] void truncated();

template <class T>
void get(std::string_view& bytes, T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (bytes.size() < sizeof v) truncated();
  std::memcpy(&v, bytes.data(), sizeof v);
  bytes.remove_prefix(sizeof v);
}
inline void get_text(std::string_view& bytes, std::string& s) {
  std::uint64_t n = 0;
  get(bytes, n);
  if (bytes.size() < n) truncated();
  s.assign(bytes.data(), static_cast<std::size_t>(n));
  bytes.remove_prefix(static_cast<std::size_t>(n));
}

}  // namespace transfer

}  // namespace lysim
