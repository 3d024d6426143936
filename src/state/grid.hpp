#pragma once
// The grid of a region's cells.

namespace lysim {

// The side of a cell, metres: the cells are squares of 250 m on one lattice,
// and the coordinates of a soil and design record are its cell's centre.
inline constexpr double kCellSize = 250.0;

}  // namespace lysim
