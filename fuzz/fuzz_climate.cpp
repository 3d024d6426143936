// The three climate files, given as one input split at form feeds
// (precipitation, temperature, solar radiation), loaded and then read by a
// cell year by year as the run does.
#include <memory>

#include "base/errors.hpp"
#include "fuzz_common.hpp"
#include "input/climate.hpp"
#include "state/run_parameters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lysim;
  std::string_view all = fuzz::as_text(data, size);
  std::string_view part[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t ff = i < 2 ? all.find('\f') : std::string_view::npos;
    part[i] = all.substr(0, ff);
    all = ff == std::string_view::npos ? std::string_view{} : all.substr(ff + 1);
  }
  const std::string p = fuzz::write_file("precip.dat", part[0]);
  const std::string t = fuzz::write_file("temperature.dat", part[1]);
  const std::string s = fuzz::write_file("solar.dat", part[2]);
  try {
    ClimateData c = load_climate(p, t, s);
    RunParameters run;
    run.year_count = 3;
    auto state = std::make_unique<SimulationState>();
    state->run = &run;
    std::string console, report;
    state->notes = {&console, &report};
    rewind_climate(*state);
    read_climate_headers(*state, c);
    for (int y = 1; y <= run.year_count; ++y) {
      int year = 0, days = 0, leap = 0;
      READCD(*state, c, year, days, leap);
      for (int d = 1; d <= days; ++d) (void)MONTH(d, leap);
    }
  } catch (const InputError&) {
  }
  return 0;
}
