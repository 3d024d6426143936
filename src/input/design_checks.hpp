#pragma once
// Checks of the soil and design file as a whole, before the first cell.
#include <string>

namespace lysim {

// Number of records in the soil and design file, streamed: a record takes
// one line per six layers (layer count in columns 111-120). A record whose
// layer count cannot be read counts as one line; the check of the file
// before the run reports it.
int count_design_records(const std::string& path);

// Derives the soil-water curve of every layer of the first `cell_count`
// records exactly as the profile set-up does, and throws one InputError
// listing every layer whose curve degenerates (bubbling pressure 0 or not
// finite, pore-size index not a positive finite number): such a layer would
// fill the outputs with NaN. The records must have passed
// check_design_file.
void check_soil_curves(const std::string& path, int cell_count);

}  // namespace lysim
