#pragma once
// lysim's command line in the test process, as a user types it (link
// lysim_cli).
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace lysim::testing {

struct CliOutcome {
  int status = -1;
  std::string out, err;  // the console, the messages
};

// `args` after the program's name; the console reads `input`; no terminal.
inline CliOutcome run_lysim_cli(const std::vector<std::string>& args,
                                const std::string& input = "") {
  std::vector<const char*> argv{"lysim"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  CliOutcome o;
  o.status = lysim_main(static_cast<int>(argv.size()), argv.data(), in, out, err, false);
  o.out = out.str();
  o.err = err.str();
  return o;
}

}  // namespace lysim::testing
