// The run parameter file OUTPARAM.DAT: 27 lines of file names and options.
#include <sstream>

#include "base/errors.hpp"
#include "fuzz_common.hpp"
#include "input/run_parameter_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lysim;
  fuzz::write_file("OUTPARAM.DAT", fuzz::as_text(data, size));
  std::ostringstream console;
  try {
    read_run_parameters(fuzz::scratch_dir(), console);
  } catch (const InputError&) {
  }
  return 0;
}
