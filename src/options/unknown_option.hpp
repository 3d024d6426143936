#pragma once
// What the programs' command lines say of an argument written as an option
// that is none of theirs: its own message, with the option meant when one
// is near ("unknown option '--cell' (did you mean --cells?)"), in place of
// the parser's list of arguments it did not expect. Shared by lysim and
// lysim-design, which links nothing of the run.
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace lysim {

// After `app` has parsed a command line with extras allowed
// (CLI::App::allow_extras), also when the parse failed: the message for the
// first argument left over that is written as an option, naming the
// nearest options of `app`; empty when no such argument is left.
std::string unknown_option_problem(const CLI::App& app);

// The options shown by `app` nearest to `typed` (an argument such as
// "--cell" or "--mpas=DIR"): "--cells", "--crs or --cells"; empty when none
// is near.
std::string nearest_options(const CLI::App& app, std::string_view typed);

}  // namespace lysim
