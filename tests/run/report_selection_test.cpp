// The cells chosen for the detailed report: lists and ranges read, joined
// and tested; malformed lists refused with what is wrong.
#include <gtest/gtest.h>

#include <stdexcept>

#include "run/report_selection.hpp"

namespace lysim::testing {
namespace {

// Each text is parsed once and then tested three ways: by its canonical form, by asking for cells
// 1 to 12 one at a time, and by the count up to cell 10. "9-11,2,3-4,1" comes out sorted with
// touching pieces joined as "1-4,9-11"; its count is 6, since cell 11 lies past the limit.
TEST(ReportSelection, ListsAndRangesChooseTheirCells) {
  struct Case {
    const char* text;
    const char* canonical;
    std::vector<int> chosen;  // of cells 1 to 12
    long long count_of_10;
  } cases[] = {
      {"all", "all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 10},
      {"none", "none", {}, 0},
      {"7", "7", {7}, 1},
      {"1,17,200-210", "1,17,200-210", {1}, 1},
      {"9-11,2,3-4,1", "1-4,9-11", {1, 2, 3, 4, 9, 10, 11}, 6},
      {"5-5,4-6,6", "4-6", {4, 5, 6}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReportSelection s = ReportSelection::parse(c.text);
    EXPECT_EQ(s.text(), c.canonical);
    std::vector<int> chosen;
    for (int cell = 1; cell <= 12; ++cell)
      if (s.wanted(cell)) chosen.push_back(cell);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(s.count(10), c.count_of_10);
  }
}

TEST(ReportSelection, MalformedListsAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "'' is not a cell number"},       {"0", "'0' is not a cell number"},
      {"1,,3", "'' is not a cell number"},   {"3-", "'' is not a cell number"},
      {"x", "'x' is not a cell number"},     {"1 2", "'1 2' is not a cell number"},
      {"-4", "'' is not a cell number"},     {"9-3", "the range '9-3' runs backwards"},
      {"All", "'All' is not a cell number"},
  };
  // The message quotes the piece that could not be read, not the whole list: "-4" is cut at its
  // dash, which leaves an empty first number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReportSelection::parse(c.text);
      // Reached only when parse returns normally; the failure is recorded and the remaining texts
      // are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lysim::testing
