#pragma once
// What the tests check with: the message of a thrown InputError, a 32-bit
// result against a value worked out apart, and the names of cases in
// parameterised tests and in loops over tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>

namespace lysim::testing {

// The message of the InputError that `f` throws; a test failure (and "")
// when it throws none.
std::string message_of(const std::function<void()>& f);

// `actual`, a 32-bit result of the model, within what single precision
// keeps of `expected`, worked out apart in double: 1e-5 of |expected|, and
// 1e-8 near 0. `what` names the value.
inline void expect_close(float actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-5 * std::fmax(1e-3, std::fabs(expected))) << what;
}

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
