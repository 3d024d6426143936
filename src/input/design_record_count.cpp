// The number of records of the soil and design file, for `--cells all`.
#include "input/design_record_count.hpp"

#include <array>

#include "base/errors.hpp"
#include "input/design_fields.hpp"
#include "layout/layout.hpp"

namespace lysim {

// Counts records by reading only the layer count on each record's first line, then passing over
// the continuation lines that count implies.
int count_design_records(const std::string& path) {
  static const layout::Layout count_layout{
      "(" + std::to_string(design::kCellFields[design::kLayerCountField].column - 1) + "X,I10)"};
  layout::FileLines in(path, "soil and design file");
  int records = 0;
  while (!in.at_end()) {
    const std::string_view line = in.next();
    ++records;
    int layers = 0;
    try {
      const std::array<layout::Target, 1> t{{layers}};
      count_layout.read_line(line, t, in.name(), in.line_number());
    } catch (const InputError&) {
      layers = 0;
    }
    // With 13 layers a record takes three lines, so two are passed over here; a record cut off by
    // the end of the file is still counted.
    for (int extra = design::record_lines(layers) - 1; extra > 0 && !in.at_end(); --extra)
      in.next();
  }
  return records;
}

}  // namespace lysim
