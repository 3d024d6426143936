// The three climate files of the run parameter file: one station's weather
// for every cell.
#include "input/station_files.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "base/errors.hpp"
#include "base/paths.hpp"

namespace lysim {
namespace {

// Serves the weather of one station to every cell from three climate files, loaded and parsed when
// the source is constructed. The parsed data is one shared, constant object that is handed out
// whatever the cell. description() flattens the names and paths into a list, from which the second
// opener loads the same files again.
constexpr std::array<const char*, 3> kRoles{"precipitation file", "temperature file",
                                            "solar radiation file"};

class StationFiles final : public ClimateSource {
 public:
  // The name (as the run names it) and the path of each file, in the order
  // of kRoles.
  StationFiles(const std::array<std::string, 3>& names, const std::array<std::string, 3>& paths) {
    for (std::size_t i = 0; i < kRoles.size(); ++i) files_[i] = {kRoles[i], names[i], paths[i]};
    weather_ = std::make_shared<const ClimateData>(
        load_climate(files_[0].path, files_[1].path, files_[2].path));
  }

  ClimateDescription description() const override {
    ClimateDescription d{kStationFilesKind, {}};
    for (const ClimateFile& f : files_) {
      // Name and path alternate, six values in all; the opener that takes a description reads them
      // back at 2i and 2i + 1.
      d.values.push_back(f.name);
      d.values.push_back(f.path);
    }
    return d;
  }

  std::vector<ClimateFile> files() const override { return {files_.begin(), files_.end()}; }

  std::vector<std::string> check(int year_count) const override {
    return check_climate(*weather_, year_count);
  }

  // The title line of the precipitation file (the third line of its
  // header), without its leading and trailing blanks.
  std::string station_title() const override {
    const layout::TextFile& precip = weather_->precip;
    // A file too short to have a title line gives an empty title, not an error.
    if (precip.line_count() < 3) return {};
    std::string t(precip.line(3));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    return t;
  }

  std::shared_ptr<const ClimateData> weather(const ClimateCell&) const override { return weather_; }

  void change_weather(const ClimateDataChange& change) override {
    // The change is made on a copy, so weather handed out before keeps its old values. The pointer
    // is then replaced without a lock, so this must be done before other threads ask for weather.
    auto changed = std::make_shared<ClimateData>(*weather_);
    // The second argument is the station's identifier where there are many stations; here it is
    // empty.
    change(*changed, {});
    weather_ = std::move(changed);
  }

 private:
  std::array<ClimateFile, 3> files_;
  std::shared_ptr<const ClimateData> weather_;
};

}  // namespace

std::unique_ptr<ClimateSource> open_station_files(const RunParameters& p, const std::string& dir) {
  const std::array<std::string, 3> names{p.precip_file_name, p.temperature_file_name,
                                         p.solar_file_name};
  std::array<std::string, 3> paths;
  for (std::size_t i = 0; i < names.size(); ++i) paths[i] = join_path(dir, names[i]);
  return std::make_unique<StationFiles>(names, paths);
}

std::unique_ptr<ClimateSource> open_station_files(const ClimateDescription& d) {
  if (d.kind != kStationFilesKind || d.values.size() != 2 * kRoles.size())
    throw InputError("not the description of three climate files ('" + d.kind + "', " +
                     std::to_string(d.values.size()) + " values)");
  std::array<std::string, 3> names, paths;
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    names[i] = d.values[2 * i];
    // The paths were joined to the run folder when the source was first opened, so no folder is
    // needed now.
    paths[i] = d.values[2 * i + 1];
  }
  return std::make_unique<StationFiles>(names, paths);
}

}  // namespace lysim
