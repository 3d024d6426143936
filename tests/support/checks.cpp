/*
 * Turns an expected InputError into its text; an exception of another type passes through to the
 * test.
 */
#include "support/checks.hpp"

#include "base/errors.hpp"

namespace lysim::testing {

std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const InputError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no InputError";
  return {};
}

}  // namespace lysim::testing
