// Unit conversions with udunits-2.
#include "climate/units.hpp"

#include <udunits2.h>

#include <array>
#include <span>

#include "base/errors.hpp"

namespace lysim::climate {
namespace {

// Lets unique_ptr release a parsed unit on every way out of the conversion functions, the throws
// included.
struct UnitFree {
  void operator()(ut_unit* u) const { ut_free(u); }
};
using Unit = std::unique_ptr<ut_unit, UnitFree>;

// A unit the files' quantity may be given in, and what it stands for.
struct Target {
  const char* unit;  // convertible to this
  const char* as;    // how the values are taken
};

}  // namespace

// The switch has no default; a value outside the enumerators falls through to the empty string.
std::string file_unit(Quantity q) {
  switch (q) {
    case Quantity::Precipitation:
      return "mm per day";
    case Quantity::Temperature:
      return "deg C";
    case Quantity::Solar:
      return "MJ/m2 per day";
  }
  return {};
}

// Takes ownership of the converter, which the destructor frees. Copying is deleted in the class,
// so it is freed once.
UnitConversion::UnitConversion(void* converter, std::string description)
    : converter_(converter), description_(std::move(description)) {}

UnitConversion::~UnitConversion() { cv_free(static_cast<cv_converter*>(converter_)); }

// Input and output are the same array, which udunits allows.
void UnitConversion::apply(double* v, std::size_t n) const {
  cv_convert_doubles(static_cast<cv_converter*>(converter_), v, n, v);
}

double UnitConversion::apply(double v) const {
  return cv_convert_double(static_cast<cv_converter*>(converter_), v);
}

// The message handler is a setting of the whole process, and is replaced before the database is
// read so that messages from the reading are silenced too.
UnitSystem::UnitSystem() {
  // The database's own notes (units it redefines) and parse failures are not
  // printed: every failure is reported with its file and variable.
  ut_set_error_message_handler(ut_ignore);
  // With a null path udunits takes the file named by UDUNITS2_XML_PATH, else its default one.
  system_ = ut_read_xml(nullptr);
  if (!system_)
    throw InputError(
        "udunits-2: the units database cannot be read (Debian package udunits-bin or "
        "libudunits2-data; UDUNITS2_XML_PATH may name the file udunits2.xml)");
}

UnitSystem::~UnitSystem() { ut_free_system(static_cast<ut_system*>(system_)); }

// Tries the targets of the quantity in order and takes the first that `units` converts to. For
// precipitation, kg m-2 s-1 is no length per time, so mm/day is passed over and kg m-2 day-1
// matches, with a factor of 86400. For solar radiation, W m-2 matches the first target with a
// factor of 0.0864, while J m-2 only matches the daily total.
std::unique_ptr<UnitConversion> UnitSystem::conversion(Quantity q, const std::string& units) const {
  auto* sys = static_cast<ut_system*>(system_);
  Unit from(ut_parse(sys, units.c_str(), UT_ASCII));
  if (!from) throw InputError("units '" + units + "' are not a unit udunits-2 knows");
  static constexpr std::array<Target, 4> precipitation{{
      {"mm/day", "mm per day"},
      {"kg m-2 day-1", "mm per day (1 kg m-2 of water is 1 mm)"},
      {"mm", "the day's total in mm"},
      {"kg m-2", "the day's total in mm (1 kg m-2 of water is 1 mm)"},
  }};
  static constexpr std::array<Target, 1> temperature{{{"degC", "deg C"}}};
  static constexpr std::array<Target, 2> solar{{
      {"MJ m-2 day-1", "MJ/m2 per day"},
      {"MJ m-2", "the day's total in MJ/m2"},
  }};
  std::span<const Target> targets;
  std::string expected;
  switch (q) {
    case Quantity::Precipitation:
      targets = precipitation;
      expected = "a precipitation rate (mm/day, kg m-2 s-1, m/day) or daily total (mm, kg m-2)";
      break;
    case Quantity::Temperature:
      targets = temperature;
      expected = "a temperature (degC, K)";
      break;
    case Quantity::Solar:
      targets = solar;
      expected = "a radiation flux (W m-2, MJ m-2 day-1) or daily total (J m-2, MJ m-2)";
      break;
  }
  for (const Target& t : targets) {
    Unit to(ut_parse(sys, t.unit, UT_ASCII));
    // A target of another dimension is passed over, not an error; the throw after the loop comes
    // only when none fits.
    if (!to || !ut_are_convertible(from.get(), to.get())) continue;
    cv_converter* c = ut_get_converter(from.get(), to.get());
    if (!c) continue;
    // The new object owns the converter; both parsed units are freed on return.
    return std::make_unique<UnitConversion>(c, "'" + units + "' taken as " + t.as);
  }
  throw InputError("units '" + units + "' are not " + expected);
}

// The converter carries the shift between the two origins as well as the step: in 'days since
// 1950-01-01' the value 7305 becomes 0, as 20 years with 5 leap days lie between 1950 and 1970.
std::unique_ptr<UnitConversion> UnitSystem::time_conversion(const std::string& units) const {
  auto* sys = static_cast<ut_system*>(system_);
  Unit from(ut_parse(sys, units.c_str(), UT_ASCII));
  Unit to(ut_parse(sys, "days since 1970-01-01 00:00:00", UT_ASCII));
  if (!from || !to || !ut_are_convertible(from.get(), to.get()))
    throw InputError("units '" + units +
                     "' are not a time coordinate's (e.g. 'days since 1950-01-01')");
  cv_converter* c = ut_get_converter(from.get(), to.get());
  if (!c) throw InputError("units '" + units + "' cannot be converted to days since 1970-01-01");
  // The description is the units text itself, unlike the "taken as" wording of conversion().
  return std::make_unique<UnitConversion>(c, units);
}

}  // namespace lysim::climate
