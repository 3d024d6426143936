// The checks of a soil and design record's values, the texts of their
// messages, and the writing of a record, all from the one table of fields.
#include "input/design_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#include "base/message_number.hpp"
#include "setup/setup.hpp"

namespace lysim::design {
namespace {

bool is_layer_field(const Field& f) { return f.layer_int != nullptr || f.layer_real != nullptr; }

bool applies(const Rule& rule, int type) {
  return rule.used && (type == 0 || (rule.types >> type & 1u) != 0);
}

std::string layer_prefix(int layer) {
  return layer > 0 ? "layer " + std::to_string(layer) + " " : std::string();
}

// The rules of one field, for the cell fields (type 0) or a layer of `type`.
void check_field(const Field& f, double v, int layer, int type, std::vector<Problem>& out) {
  if (applies(f.error, type) && !f.error.range.contains(v)) {
    std::string m = "expected " + allowed_text(f.error) + ", found " + message_number(v);
    if (const char* why = note_for(f.error, v)) m += std::string(" (") + why + ")";
    out.push_back({Severity::error, layer, &f, v, m});
    return;
  }
  if (applies(f.warning, type) && !f.warning.range.contains(v)) {
    std::string m =
        "found " + message_number(v) + ", possible but unusual: usually " + allowed_text(f.warning);
    if (const char* why = note_for(f.warning, v)) m += std::string(" (") + why + ")";
    out.push_back({Severity::warning, layer, &f, v, m});
  }
}

const Field& layer_field(float Layer::*member) {
  for (const Field& f : kLayerFields)
    if (f.layer_real == member) return f;
  std::abort();  // every layer value has its field
}

std::string columns_text(const Field& f, int layer) {
  const Place p = place_of(f, layer);
  return "columns " + std::to_string(p.first) + "-" + std::to_string(p.last);
}

// The soil values the model corrects before it forms the soil-water curve:
// a wilting point of 0 or less becomes 0.001, a field capacity not above the
// wilting point and a porosity not above the field capacity are raised by
// 0.001. A warning says what the model will use.
void check_corrections(const Layer& l, int layer, std::vector<Problem>& out) {
  const float wp = l.wilting_point <= 0.0f ? 0.001f : l.wilting_point;
  const float fc = l.field_capacity <= wp ? wp + 0.001f : l.field_capacity;
  const float porosity = l.porosity <= fc ? fc + 0.001f : l.porosity;
  std::string used;
  auto note = [&](const char* name, float read, float taken) {
    if (read == taken) return;
    if (!used.empty()) used += ", ";
    used +=
        std::string(name) + " " + message_number(taken) + " (found " + message_number(read) + ")";
  };
  note("wilting point", l.wilting_point, wp);
  note("field capacity", l.field_capacity, fc);
  note("porosity", l.porosity, porosity);
  if (used.empty()) return;
  out.push_back(
      {Severity::warning, layer, nullptr, 0,
       "the model needs porosity > field capacity > wilting point > 0 and will use " + used});
}

// The soil-water curve of every soil layer, formed exactly as the profile
// set-up forms it: a pore-size index that is not a positive number or a
// bubbling pressure that is not positive would fill the outputs with NaN.
void check_curves(const Record& r, const std::vector<bool>& layer_ok, std::vector<Problem>& out) {
  thread_local std::unique_ptr<SimulationState> scratch;  // large tables: not on the stack
  if (!scratch) scratch = std::make_unique<SimulationState>();
  SimulationState& s = *scratch;
  store(r, s);
  s.site.layer_count = r.layers;
  layer_soil_characteristics(s);
  for (int j = 1; j <= r.layers; ++j) {
    if (!layer_ok[static_cast<std::size_t>(j)]) continue;
    const float lambda = s.layers.pore_size_index[j];
    const float psi = s.layers.bubbling_pressure[j];
    if (std::isfinite(lambda) && lambda > 0.0f && std::isfinite(psi) && psi > 0.0f) continue;
    const Layer& l = r.layer[static_cast<std::size_t>(j - 1)];
    out.push_back({Severity::error, j, nullptr, 0,
                   "wilting point " + message_number(l.wilting_point) + " (" +
                       columns_text(layer_field(&Layer::wilting_point), j) +
                       ") and field capacity " + message_number(l.field_capacity) + " (" +
                       columns_text(layer_field(&Layer::field_capacity), j) + ") with porosity " +
                       message_number(l.porosity) +
                       " are too close together to form a soil-water curve " + "(pore-size index " +
                       message_number(lambda) + ", bubbling pressure " + message_number(psi) +
                       "); the field capacity must lie clearly above the wilting point"});
  }
}

}  // namespace

double value(const Field& f, const Record& r, int layer) {
  if (f.cell_int != nullptr) return r.*f.cell_int;
  if (f.cell_real != nullptr) return static_cast<double>(r.*f.cell_real);
  if (layer < 1 || layer > kMaxLayers) return 0.0;
  const Layer& l = r.layer[static_cast<std::size_t>(layer - 1)];
  if (f.layer_int != nullptr) return l.*f.layer_int;
  return static_cast<double>(l.*f.layer_real);
}

Place place_of(const Field& f, int layer) {
  if (!is_layer_field(f)) return {0, f.column, f.column + kFieldWidth - 1};
  const int line = (layer - 1) / kGroupsPerLine;
  const int group_start =
      (line == 0 ? kCellColumns + 1 : 1) + kGroupColumns * ((layer - 1) % kGroupsPerLine);
  const int first = group_start + f.column - 1;
  return {line, first, first + kFieldWidth - 1};
}

std::string allowed_text(const Rule& rule) {
  if (rule.allowed != nullptr) return rule.allowed;
  const Range& r = rule.range;
  const bool has_low = std::isfinite(r.low), has_high = std::isfinite(r.high);
  const std::string low = message_number(r.low), high = message_number(r.high);
  if (has_low && has_high) {
    if (!r.low_open && !r.high_open) return low + " to " + high;
    return std::string(r.low_open ? "above " : "at least ") + low +
           (r.high_open ? " and below " : " and at most ") + high;
  }
  if (has_low) return r.low_open ? "above " + low : low + " or more";
  if (has_high) return r.high_open ? "below " + high : high + " or less";
  return "any number";
}

std::string label(const Problem& p) {
  if (p.field != nullptr) return layer_prefix(p.layer) + p.field->name;
  return p.layer > 0 ? "layer " + std::to_string(p.layer) : std::string("record");
}

std::string describe(const Problem& p) {
  std::string m = label(p);
  if (p.field != nullptr) {
    const Place at = place_of(*p.field, p.layer);
    m += " (";
    if (at.line > 0) m += "line +" + std::to_string(at.line) + ", ";
    m += "columns " + std::to_string(at.first) + "-" + std::to_string(at.last) + ")";
  }
  return m + ": " + p.message;
}

void store(const Record& r, SimulationState& s) {
  for (const Field& f : kCellFields) {
    if (f.site_int != nullptr) s.site.*f.site_int = r.*f.cell_int;
    if (f.site_real != nullptr) s.site.*f.site_real = r.*f.cell_real;
  }
  for (int k = 1; k <= std::min(std::max(r.layers, 0), kMaxLayers); ++k) {
    const Layer& l = r.layer[static_cast<std::size_t>(k - 1)];
    for (const Field& f : kLayerFields) {
      if (f.layers_int != nullptr) (s.layers.*f.layers_int)[k] = l.*f.layer_int;
      if (f.layers_real != nullptr) (s.layers.*f.layers_real)[k] = l.*f.layer_real;
    }
  }
}

namespace {

// The rules of the layer fields of layer j; false when the layer's type is
// not 1 to 4 (its other fields cannot be judged). `soil_ok`: no error in its
// fields.
bool check_layer(const Record& r, int j, std::vector<Problem>& out, bool& soil_ok) {
  const std::size_t before = out.size();
  const Field& type_field = kLayerFields[0];
  check_field(type_field, value(type_field, r, j), j, 0, out);
  soil_ok = false;
  if (out.size() != before) return false;
  const int type = r.layer[static_cast<std::size_t>(j - 1)].type;
  std::size_t errors = 0;
  for (std::size_t i = 1; i < kLayerFields.size(); ++i) {
    const std::size_t n = out.size();
    check_field(kLayerFields[i], value(kLayerFields[i], r, j), j, type, out);
    if (out.size() != n && out.back().severity == Severity::error) ++errors;
  }
  soil_ok = errors == 0;
  return true;
}

// The liner rules look at the layer above a liner; a liner below the fifth
// liner group would lie in the sixth subprofile, which is cut with the soil
// rule only.
void check_liners(const Record& r, std::vector<Problem>& out) {
  if (is_liner_type(r.layer[0].type))
    out.push_back({Severity::error, 1, nullptr, 0,
                   "a liner (type " + std::to_string(r.layer[0].type) +
                       ") cannot be the first layer: a liner needs a soil layer above it"});
  int groups = 0;
  for (int j = 1; j <= r.layers; ++j) {
    const int type = r.layer[static_cast<std::size_t>(j - 1)].type;
    if (is_liner_type(type) &&
        (j == 1 || !is_liner_type(r.layer[static_cast<std::size_t>(j - 2)].type)) && ++groups == 6)
      out.push_back({Severity::error, j, nullptr, 0,
                     "a liner below the fifth liner group, in the sixth subprofile (at most five "
                     "liner groups)"});
  }
}

bool in_range(int layers) { return layers >= 1 && layers <= kMaxLayers; }

}  // namespace

std::vector<Problem> check_record(const Record& r) {
  std::vector<Problem> out;
  for (const Field& f : kCellFields) check_field(f, value(f, r), 0, 0, out);
  if (!in_range(r.layers)) return out;  // the layers cannot be located

  // soil_ok[j]: layer j's fields passed, so that its corrections and
  // soil-water curve mean something.
  std::vector<bool> soil_ok(static_cast<std::size_t>(r.layers) + 1, false);
  bool types_ok = true;
  for (int j = 1; j <= r.layers; ++j) {
    bool ok = false;
    types_ok = check_layer(r, j, out, ok) && types_ok;
    soil_ok[static_cast<std::size_t>(j)] = ok;
  }
  if (!types_ok) return out;
  check_liners(r, out);
  for (int j = 1; j <= r.layers; ++j) {
    const Layer& l = r.layer[static_cast<std::size_t>(j - 1)];
    if (soil_ok[static_cast<std::size_t>(j)] && l.type != kGeomembrane)
      check_corrections(l, j, out);
  }
  check_curves(r, soil_ok, out);
  return out;
}

namespace {

// A number in 10 columns: the shortest digits that read back as the same
// 32-bit value, in fixed form with a decimal point ("30.0", "0.453",
// "5273125.0") when that fits and the value is not below 0.001, else in
// exponent form ("7.19E-04"); a value whose digits do not fit in either form
// is written with as many digits as fit.
std::string real_text(float v) {
  char b[64];
  const float a = std::fabs(v);
  if (v == 0.0f || (a >= 1e-3f && a < 1e9f)) {
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
    std::string t(b, r.ptr);
    if (t.find('.') == std::string::npos) t += ".0";
    if (t.size() <= kFieldWidth) return t;
  }
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific);
  std::string t(b, r.ptr);  // "7.19e-04", "1e+01"
  const std::size_t e = t.find('e');
  t = t.substr(0, e) + (t.find('.') == std::string::npos ? ".0E" : "E") + t.substr(e + 1);
  if (t.size() <= kFieldWidth) return t;
  std::string best;
  for (int digits = 1; digits <= 9; ++digits) {
    const int n = std::snprintf(b, sizeof b, "%.*g", digits, static_cast<double>(v));
    if (n <= kFieldWidth) best = b;
  }
  return best;
}

void put_real(std::string& out, float v) { out += real_field_text(v); }

void put_int(std::string& out, int v) {
  char field[32];
  std::snprintf(field, sizeof field, "%*d", kFieldWidth, v);
  out += field;
}

}  // namespace

std::string real_field_text(float v) {
  const std::string t = real_text(v);
  return std::string(kFieldWidth - t.size(), ' ') + t;
}

namespace {

std::string types_text(unsigned types) {
  if (types == kAllTypes) return {};
  std::string t;
  int n = 0;
  for (int type = 1; type <= kMaxLayerTypes; ++type)
    if ((types >> type & 1u) != 0) {
      t += (n++ == 0 ? "" : ", ") + std::to_string(type);
    }
  return (n == 1 ? " (type " : " (types ") + t + ")";
}

std::string rule_text(const Rule& rule) {
  if (!rule.used) return "";
  return allowed_text(rule) + types_text(rule.types);
}

}  // namespace

std::string guide_table(bool layer_group) {
  std::string t =
      "| Columns | Layout | Field | Unit | Allowed | Warning unless | Meaning |\n"
      "|---|---|---|---|---|---|---|\n";
  for (const Field& f :
       layer_group ? std::span<const Field>(kLayerFields) : std::span<const Field>(kCellFields)) {
    t += "| " + std::to_string(f.column) + "-" + std::to_string(f.column + kFieldWidth - 1) +
         " | " + (f.integer ? "I10" : "F10.0") + " | " + f.name + " | " + f.unit + " | " +
         (f.error.used ? rule_text(f.error) : std::string("any")) + " | " + rule_text(f.warning) +
         " | " + f.meaning + " |\n";
  }
  return t;
}

std::string guide_bounds_table() {
  std::string t = "| Field | Allowed | Unit | Why |\n|---|---|---|---|\n";
  auto rows = [&](std::span<const Field> fields, const char* prefix) {
    for (const Field& f : fields) {
      const Rule& rule = f.error;
      if (!rule.used || !std::isfinite(rule.range.high) ||
          (rule.note == nullptr && rule.high_note == nullptr))
        continue;
      std::string why = rule.note != nullptr ? rule.note : "";
      if (rule.high_note != nullptr) why += (why.empty() ? "" : "; ") + std::string(rule.high_note);
      t += std::string("| ") + prefix + f.name + " | " + rule_text(rule) + " | " + f.unit + " | " +
           why + " |\n";
    }
  };
  rows(kCellFields, "");
  rows(kLayerFields, "layer ");
  return t;
}

std::string write_record(const Record& r) {
  std::string out;
  for (const Field& f : kCellFields) {
    if (f.cell_int != nullptr)
      put_int(out, r.*f.cell_int);
    else
      put_real(out, r.*f.cell_real);
  }
  const int n = std::min(std::max(r.layers, 0), kMaxLayers);
  for (int k = 1; k <= n; ++k) {
    if (k > 1 && (k - 1) % kGroupsPerLine == 0) out += '\n';
    const Layer& l = r.layer[static_cast<std::size_t>(k - 1)];
    for (const Field& f : kLayerFields) {
      if (f.layer_int != nullptr)
        put_int(out, l.*f.layer_int);
      else
        put_real(out, l.*f.layer_real);
    }
  }
  out += '\n';
  return out;
}

}  // namespace lysim::design
