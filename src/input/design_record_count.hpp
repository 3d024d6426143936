#pragma once
// Checks of the soil and design file as a whole, before the first cell.
#include <string>

namespace lysim {

// Number of records in the soil and design file, streamed: a record takes
// one line per six layers (layer count in columns 111-120). A record whose
// layer count cannot be read counts as one line; the check of the file
// before the run reports it.
int count_design_records(const std::string& path);

}  // namespace lysim
