// Finished cells and run parameters as bytes.
#include "run/transfer.hpp"

#include "base/errors.hpp"

namespace lysim {

namespace transfer {

// The reads in the header call this before they touch the bytes, so a short message throws instead
// of being read past its end.
void truncated() { throw std::runtime_error("a message between the processes was cut short"); }

}  // namespace transfer

using transfer::get;
using transfer::get_text;
using transfer::put;
using transfer::put_text;

// A member added to CellOutput or RunParameters must be packed and unpacked
// below; these sizes (of this compiler's library on a 64-bit machine) catch
// the addition at compile time.
#if defined(__GLIBCXX__) && __SIZEOF_POINTER__ == 8
static_assert(sizeof(CellOutput) == 15 * sizeof(std::string) + sizeof(CellMapValues),
              "CellOutput changed: pack and unpack the new member here");
// The seven named files leave room for 12 series names, and the nine packed ints leave four bytes
// for the two collect flags.
static_assert(sizeof(RunParameters) == 19 * sizeof(std::string) + 10 * sizeof(int),
              "RunParameters changed: pack and unpack the new member here");
#endif

// Only the kind and the message cross between processes, so a new exception is built from them.
// Call it only after checking `failure`: with `none` it would still throw.
void CellResult::rethrow() const {
  if (failure == Failure::input) throw InputError(error);
  throw std::runtime_error(error);
}

// An exception_ptr can only be examined by throwing it again, so the handlers sort it by type, the
// input's fault first. `e` must not be null.
std::pair<CellResult::Failure, std::string> failure_of(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const InputError& x) {
    return {CellResult::Failure::input, x.what()};
  } catch (const std::exception& x) {
    return {CellResult::Failure::other, x.what()};
  } catch (...) {
    return {CellResult::Failure::other, "unknown error"};
  }
}

// The failure kind right after the cell number tells unpack_cell_result which of two forms
// follows. Fields carry no tags, so the order here and there must match.
void pack_cell_result(std::string& bytes, int cell, const CellOutput& out,
                      const BalanceWatch& watch) {
  static_assert(std::is_trivially_copyable_v<BalanceWatch>);
  put(bytes, static_cast<std::int32_t>(cell));
  put(bytes, CellResult::Failure::none);
  put_text(bytes, out.console);
  put_text(bytes, out.report);
  put_text(bytes, out.annual);
  // No count is sent; both ends loop over the same fixed set of series.
  for (const std::string& s : out.series) put_text(bytes, s);
  put(bytes, watch);
  // The map values travel only when the run collects them.
  static_assert(std::is_trivially_copyable_v<CellMapValues>);
  put(bytes, out.maps.present);
  if (out.maps.present) put(bytes, out.maps);
}

// `failure` must be `input` or `other`; with `none` the reader would take the error text for the
// start of a full output.
void pack_cell_failure(std::string& bytes, int cell, CellResult::Failure failure,
                       std::string_view error) {
  put(bytes, static_cast<std::int32_t>(cell));
  put(bytes, failure);
  put_text(bytes, error);
}

// If this throws, `bytes` may already be advanced and `into` partly overwritten, so neither should
// be used further.
void unpack_cell_result(std::string_view& bytes, CellResult& into) {
  std::int32_t cell = 0;
  get(bytes, cell);
  into.cell = cell;
  get(bytes, into.failure);
  if (into.failure != CellResult::Failure::none) {
    // The kind was copied as raw bytes and can hold any 32-bit number, such as 7, so it is checked
    // before use.
    if (into.failure != CellResult::Failure::input && into.failure != CellResult::Failure::other)
      throw std::runtime_error("a message between the processes holds an unknown cell state");
    get_text(bytes, into.error);
    // `into` is reused from cell to cell; without this a failed cell would show an earlier cell's
    // output.
    into.out.clear();
    into.watch = BalanceWatch{};
    return;
  }
  into.error.clear();
  get_text(bytes, into.out.console);
  get_text(bytes, into.out.report);
  get_text(bytes, into.out.annual);
  for (std::string& s : into.out.series) get_text(bytes, s);
  get(bytes, into.watch);
  bool maps = false;
  get(bytes, maps);
  // Without maps only the flag is lowered; older values stay behind it, so test `present` before
  // reading them.
  if (maps)
    get(bytes, into.out.maps);
  else
    into.out.maps.present = false;
}

void pack_run_parameters(std::string& bytes, const RunParameters& p) {
  for (const std::string* s :
       {&p.precip_file_name, &p.temperature_file_name, &p.solar_file_name, &p.design_file_name,
        &p.daily_file_name, &p.annual_file_name, &p.report_file_name})
    put_text(bytes, *s);
  for (const std::string& s : p.series_file_names) put_text(bytes, s);
  for (int v :
       {p.output_units, p.year_count, p.series_year, p.average_skip_years, p.daily_output_switch,
        p.monthly_output_switch, p.annual_output_switch, p.summary_output_switch, p.cell_count})
    put(bytes, static_cast<std::int32_t>(v));
  put(bytes, p.collect_map_values);
  put(bytes, p.collect_monthly_map_values);
}

// The lists must keep the order of pack_run_parameters: two swapped names of one type would still
// compile and pass the size check.
void unpack_run_parameters(std::string_view& bytes, RunParameters& p) {
  for (std::string* s :
       {&p.precip_file_name, &p.temperature_file_name, &p.solar_file_name, &p.design_file_name,
        &p.daily_file_name, &p.annual_file_name, &p.report_file_name})
    get_text(bytes, *s);
  for (std::string& s : p.series_file_names) get_text(bytes, s);
  for (int* v : {&p.output_units, &p.year_count, &p.series_year, &p.average_skip_years,
                 &p.daily_output_switch, &p.monthly_output_switch, &p.annual_output_switch,
                 &p.summary_output_switch, &p.cell_count}) {
    // Read at the width it was written, then converted to int.
    std::int32_t x = 0;
    get(bytes, x);
    *v = x;
  }
  get(bytes, p.collect_map_values);
  get(bytes, p.collect_monthly_map_values);
}

void pack_climate_description(std::string& bytes, const ClimateDescription& d) {
  put_text(bytes, d.kind);
  // The number of values varies, so it goes ahead of them.
  put(bytes, static_cast<std::uint64_t>(d.values.size()));
  for (const std::string& v : d.values) put_text(bytes, v);
}

void unpack_climate_description(std::string_view& bytes, ClimateDescription& d) {
  get_text(bytes, d.kind);
  std::uint64_t n = 0;
  get(bytes, n);
  // Each value takes at least its length: a count beyond the bytes left is
  // a damaged message, not a reason to allocate.
  if (n > bytes.size() / sizeof(std::uint64_t)) transfer::truncated();
  // With 40 bytes left, a count of 5 gets here and 6 does not; texts that overrun the message
  // still throw in the loop.
  d.values.resize(static_cast<std::size_t>(n));
  for (std::string& v : d.values) get_text(bytes, v);
}

}  // namespace lysim
