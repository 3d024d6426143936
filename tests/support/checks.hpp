#pragma once
// What the tests check with: the message of a thrown InputError, and the
// names of cases in parameterised tests and in loops over tables.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace lysim::testing {

// The message of the InputError that `f` throws; a test failure (and "")
// when it throws none.
std::string message_of(const std::function<void()>& f);

// Names each case of a parameterised test by its `name` member, so that a
// failure says which case it was:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ValuesIn(kCases), CaseName());
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
    return std::string(c.param.name);
  }
};

// "case i" (0-based) for the element `c` of the table `cases`, so that a loop
// over a table says which case failed: SCOPED_TRACE(case_index(cases, c)).
template <class Table, class Case>
std::string case_index(const Table& cases, const Case& c) {
  return "case " + std::to_string(&c - &*std::begin(cases));
}

}  // namespace lysim::testing
