#pragma once
#include <stdexcept>
#include <string>

namespace lysim {

// Bad input or an I/O failure. The message names the file, the line, the
// columns or field, what was expected and what was found. Ends the run with
// exit status 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lysim
