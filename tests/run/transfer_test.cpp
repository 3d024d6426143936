// A finished cell and the run parameters come out of their bytes as they
// went in, member for member; a failed cell keeps its message and kind.
#include "run/transfer.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.hpp"

namespace lysim::testing {
namespace {

// Three records are packed one behind the other into one string and unpacked in the same order
// through one view, which each call moves past the record it has read. The same CellResult takes
// all three, so a member that an unpack fails to overwrite would still show the cell before.
TEST(Transfer, AFinishedCellComesBackMemberForMember) {
  CellOutput out;
  out.console = "       maille                7\n";
  // The NUL is added as a char because inside a literal it would end the C string. A length
  // counted up to the first NUL on the way would lose the last 7 of the 100008 characters.
  out.report = std::string(100000, 'r') + '\0' + "binary\n";  // large, with a NUL
  out.annual = "";                                            // empty stays empty
  // Series c is c copies of its own letter (1 is "b", 2 is "cc"), so two series exchanged differ
  // in both length and content.
  for (int c = 1; c <= kSeriesComponents; ++c) out.series[c] = std::string(c, char('a' + c));
  out.maps.present = true;  // the maps' values travel when kept
  out.maps.cell_number = 7;
  out.maps.years = 2;
  out.maps.annual[2][kMapBottomOutflow] = 123.456f;
  out.maps.mean[kMapStorageChange] = -1.5f;
  out.maps.series_monthly[12][kSeriesComponents] = 0.25f;
  BalanceWatch w;
  // Ratio, balance and year differ between the two entries, so reported and warm_up exchanged
  // would be noticed.
  w.reported = {0.25f, -1.5f, 7, 2013};
  w.warm_up = {0.5f, 2.5f, 7, 2012};
  w.cell_years = 3;

  std::string bytes;
  pack_cell_result(bytes, 7, out, w);
  pack_cell_failure(bytes, 8, CellResult::Failure::input, "DESIGN.DAT:9: cell 8: bad");
  pack_cell_failure(bytes, 9, CellResult::Failure::other, "out of memory");

  std::string_view b = bytes;
  CellResult r;
  r.out.annual = "left from an earlier cell";
  unpack_cell_result(b, r);
  EXPECT_EQ(r.cell, 7);
  EXPECT_EQ(r.failure, CellResult::Failure::none);
  EXPECT_EQ(r.out.console, out.console);
  // Compared inside EXPECT_TRUE so that a failure does not print both 100008-character texts.
  EXPECT_TRUE(r.out.report == out.report);
  EXPECT_EQ(r.out.annual, "");
  for (int c = 1; c <= kSeriesComponents; ++c) EXPECT_EQ(r.out.series[c], out.series[c]) << c;
  // The map values travel as their bytes, padding included: the same bytes
  // come back.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  EXPECT_EQ(std::memcmp(&r.out.maps, &out.maps, sizeof out.maps), 0);
  for (auto [x, y] :
       {std::pair{r.watch.reported, w.reported}, std::pair{r.watch.warm_up, w.warm_up}}) {
    EXPECT_EQ(x.ratio, y.ratio);
    EXPECT_EQ(x.balance, y.balance);
    EXPECT_EQ(x.cell_number, y.cell_number);
    EXPECT_EQ(x.year, y.year);
  }
  EXPECT_EQ(r.watch.cell_years, 3);

  // r still holds the texts of cell 7 here; the failure record has to empty the report, not just
  // set the failure.
  unpack_cell_result(b, r);
  EXPECT_EQ(r.cell, 8);
  EXPECT_TRUE(r.out.report.empty());
  // EXPECT_THROW checks only the type, so the inner handler checks the message and throws the same
  // exception on for the macro to see.
  EXPECT_THROW(
      try { r.rethrow(); } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "DESIGN.DAT:9: cell 8: bad");
        throw;
      },
      InputError);
  unpack_cell_result(b, r);
  EXPECT_EQ(r.cell, 9);
  try {
    r.rethrow();
  } catch (const InputError&) {
    ADD_FAILURE() << "not the input's fault";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "out of memory");
  }
  EXPECT_TRUE(b.empty());

  // Bytes cut short anywhere are refused, never read past.
  for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{40}, bytes.size() / 2}) {
    std::string_view cut(bytes.data(), n);
    EXPECT_THROW(unpack_cell_result(cut, r), std::runtime_error) << n << " bytes";
  }
}

// The members are set and compared one by one, so a new member of RunParameters that is left out
// of the packing goes unnoticed until it is added to both lists here.
TEST(Transfer, RunParametersComeBackMemberForMember) {
  RunParameters p;
  p.precip_file_name = "P.DAT";
  p.temperature_file_name = "T.DAT";
  p.solar_file_name = "S.DAT";
  p.design_file_name = "D.DAT";
  p.daily_file_name = "DAILY.OUT";
  p.annual_file_name = "ANNUAL.OUT";
  p.report_file_name = "REPORT.OUT";
  for (int c = 0; c < 12; ++c)
    p.series_file_names[static_cast<std::size_t>(c)] = "S" + std::to_string(c);
  p.output_units = 1;
  p.year_count = 20;
  p.series_year = 3;
  p.average_skip_years = 2;
  p.daily_output_switch = 1;
  p.monthly_output_switch = 0;
  p.annual_output_switch = 1;
  p.summary_output_switch = 0;
  p.cell_count = 6144;
  p.collect_map_values = true;

  std::string bytes;
  pack_run_parameters(bytes, p);
  std::string_view b = bytes;
  RunParameters q;
  unpack_run_parameters(b, q);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(q.precip_file_name, p.precip_file_name);
  EXPECT_EQ(q.temperature_file_name, p.temperature_file_name);
  EXPECT_EQ(q.solar_file_name, p.solar_file_name);
  EXPECT_EQ(q.design_file_name, p.design_file_name);
  EXPECT_EQ(q.daily_file_name, p.daily_file_name);
  EXPECT_EQ(q.annual_file_name, p.annual_file_name);
  EXPECT_EQ(q.report_file_name, p.report_file_name);
  EXPECT_EQ(q.series_file_names, p.series_file_names);
  EXPECT_EQ(q.output_units, p.output_units);
  EXPECT_EQ(q.year_count, p.year_count);
  EXPECT_EQ(q.series_year, p.series_year);
  EXPECT_EQ(q.average_skip_years, p.average_skip_years);
  EXPECT_EQ(q.daily_output_switch, p.daily_output_switch);
  EXPECT_EQ(q.monthly_output_switch, p.monthly_output_switch);
  EXPECT_EQ(q.annual_output_switch, p.annual_output_switch);
  EXPECT_EQ(q.summary_output_switch, p.summary_output_switch);
  EXPECT_EQ(q.cell_count, p.cell_count);
  EXPECT_EQ(q.collect_map_values, p.collect_map_values);
}

TEST(Transfer, ClimateDescriptionComesBackWholeAndACutOneIsRefused) {
  const ClimateDescription d{"station files", {"P.DAT", "/run/P.DAT", "", "T.DAT"}};
  std::string bytes;
  pack_climate_description(bytes, d);
  std::string_view b = bytes;
  // Starts with another kind and one value, so values appended instead of replaced would give
  // five, not four.
  ClimateDescription e{"old", {"left over"}};
  unpack_climate_description(b, e);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(e.kind, d.kind);
  EXPECT_EQ(e.values, d.values);
  // Cut anywhere, the bytes are refused, never read past their end (a
  // count of values the bytes cannot hold included).
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::string_view cut(bytes.data(), n);
    EXPECT_THROW(unpack_climate_description(cut, e), std::runtime_error) << n;
  }
  std::string huge;
  transfer::put_text(huge, "station files");
  // A count of 2^60 with no values behind it. Reserving room for it first would end in
  // length_error or bad_alloc, neither of which is a runtime_error, so the count has to be checked
  // against the bytes left before it is used.
  transfer::put(huge, std::uint64_t{1} << 60);
  std::string_view h = huge;
  EXPECT_THROW(unpack_climate_description(h, e), std::runtime_error);
}

}  // namespace
}  // namespace lysim::testing
