#pragma once
// What the tests check with: the message of a thrown InputError, and the
// names of parameterised cases.
#include <gtest/gtest.h>

#include <functional>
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

}  // namespace lysim::testing
