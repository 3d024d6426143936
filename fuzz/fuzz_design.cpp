// The soil and design file: the record count of `--cells all`, the check of
// every record before the run (values, soil-water curves of the layers), and
// the records read one by one as the cells read them.
#include <memory>

#include "base/errors.hpp"
#include "fuzz_common.hpp"
#include "input/design_record.hpp"
#include "input/design_record_count.hpp"
#include "setup/setup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lysim;
  const std::string path = fuzz::write_file("DESIGN.DAT", fuzz::as_text(data, size));
  const int records = count_design_records(path);
  const int cells = records < 4 ? records : 4;
  try {
    check_design_file(path, cells);
    layout::FileLines in(path, "soil and design file");
    auto s = std::make_unique<SimulationState>();
    std::string console;
    s->notes.console = &console;
    for (int cell = 1; cell <= cells; ++cell) {
      s->calendar.cell_ordinal = cell;
      read_cell_record(*s, in);
      layer_soil_characteristics(*s);
      console.clear();
    }
  } catch (const InputError&) {
  }
  return 0;
}
