#pragma once
// A climate source that gives every cell one station's weather held by the
// test, which may change it in memory (a value the checks would refuse).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/climate_source.hpp"

namespace lysim::testing {

class FixedClimate final : public ClimateSource {
 public:
  explicit FixedClimate(ClimateData weather)
      : weather_(std::make_shared<ClimateData>(std::move(weather))) {}
  ClimateData& data() { return *weather_; }

  ClimateDescription description() const override { return {"fixed", {}}; }
  std::vector<ClimateFile> files() const override { return {}; }
  std::vector<std::string> check(int year_count) const override {
    return check_climate(*weather_, year_count);
  }
  std::string station_title() const override { return {}; }
  std::shared_ptr<const ClimateData> weather(const ClimateCell&) const override { return weather_; }

 private:
  std::shared_ptr<ClimateData> weather_;
};

}  // namespace lysim::testing
