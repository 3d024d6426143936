#pragma once
// The table of uncertain values of an ensemble: a CSV table (or a workbook)
// with the columns field,class,kind,distribution,a,b (and c, the most likely
// value of a triangular distribution), one row per varied field:
//
//   field,class,kind,distribution,a,b
//   layer 3 conductivity,2,multiplier,log-uniform,0.1,10
//   curve number,3,value,uniform,60,90
//
// `field` names a field of the soil and design record as the file guide's
// tables name it ("curve number", "layer 2 conductivity"); `class` is empty
// for every cell, or a land class of a design file built by lysim-design;
// `kind` says whether the member's number is the field's value or a
// multiplier of the value the record holds; the distribution's parameters
// are a and b (and c):
//
//   uniform      a least, b largest value
//   log-uniform  a least, b largest (both above 0): uniform in the logarithm
//   normal       a mean, b standard deviation, truncated at a - 3b and a + 3b
//   triangular   a least, b largest, c most likely value
#include <optional>
#include <string>
#include <vector>

#include "input/design_fields.hpp"

namespace lysim::ensemble {

enum class Kind { value, multiplier };
enum class Distribution { uniform, log_uniform, normal, triangular };

// The truncation of the normal distribution, in standard deviations.
inline constexpr double kNormalBound = 3;

struct Parameter {
  int line = 0;       // of the table, for messages
  std::string name;   // the field as the table names it
  std::string place;  // "parameters.csv:3", where the row stands
  const design::Field* field = nullptr;
  int layer = 0;                  // 1 to 20 for a layer field, 0 for a cell field
  std::optional<int> land_class;  // empty: every cell
  Kind kind = Kind::value;
  Distribution distribution = Distribution::uniform;
  double a = 0, b = 0, c = 0;

  // The least and the largest number the distribution gives.
  double low() const;
  double high() const;
  // The number at the share `p` (0 to 1) of the distribution: its quantile,
  // the inverse of its cumulative distribution; quantile(0) is low() and
  // quantile(1) high().
  double quantile(double p) const;
  // The column of members.csv: the name, with the class when another row
  // varies the same field.
  std::string column;
};

struct ParameterTable {
  std::string file;
  std::vector<Parameter> parameters;
};

// Reads and checks the table: a field the record does not have or that a
// member cannot vary (the cell number, the coordinates, the layer count,
// whole-number fields), a class that is not a whole number, an unknown kind
// or distribution, a distribution without its parameters or with
// parameters that do not make one, a value range that leaves the field's
// range of allowed values (file guide) or a multiplier not above 0, and a
// field varied twice for the same cells. Every problem names the table's
// line; all are thrown at once in one InputError.
ParameterTable read_parameters(const std::string& path);

// The field of the soil and design record that `name` ("curve number",
// "layer 2 conductivity") names, with its layer (0 for a cell field); null
// when the record has no such field.
const design::Field* field_named(const std::string& name, int& layer);

}  // namespace lysim::ensemble
