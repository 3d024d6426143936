#pragma once
// Units of the gridded variables, converted with the udunits-2 library to
// those of the climate files: mm per day, deg C, MJ/m2 per day.
#include <memory>
#include <string>

namespace lysim::climate {

enum class Quantity { Precipitation, Temperature, Solar };

// What the climate files take the quantity in ("mm per day").
std::string file_unit(Quantity q);

// A linear conversion of a variable's values (udunits' converter).
class UnitConversion {
 public:
  UnitConversion(void* converter, std::string description);
  ~UnitConversion();
  UnitConversion(const UnitConversion&) = delete;
  UnitConversion& operator=(const UnitConversion&) = delete;
  // Converts n values in place.
  void apply(double* v, std::size_t n) const;
  double apply(double v) const;
  // "kg m-2 s-1 as mm per day (1 kg m-2 of water is 1 mm)".
  const std::string& description() const { return description_; }

 private:
  void* converter_;  // cv_converter
  std::string description_;
};

// The units database of udunits-2, read once. Not thread-safe (nor is
// udunits): one object, used by one thread.
class UnitSystem {
 public:
  UnitSystem();  // throws InputError when the database cannot be read
  ~UnitSystem();
  UnitSystem(const UnitSystem&) = delete;
  UnitSystem& operator=(const UnitSystem&) = delete;

  // The conversion of `units` (a `units` attribute) to what the files take
  // quantity q in. A daily variable may be a rate (mm/day, kg m-2 s-1, m/day;
  // W m-2, MJ m-2 day-1) or the day's total (mm, kg m-2; J m-2, MJ m-2);
  // a mass of water per area counts 1 kg m-2 as 1 mm. Throws InputError
  // (without a place: the caller adds the file and variable) when the text
  // is not a unit or not one of the quantity.
  std::unique_ptr<UnitConversion> conversion(Quantity q, const std::string& units) const;

  // Days since 1970-01-01 of the values of a time coordinate with `units`
  // ("days since 1950-01-01", "hours since 1900-01-01 00:00:00"); throws
  // InputError when the text is not a time unit.
  std::unique_ptr<UnitConversion> time_conversion(const std::string& units) const;

 private:
  void* system_;  // ut_system
};

}  // namespace lysim::climate
