// The command line of lysim-climate, with CLI11 as lysim's own.
#include "climate/climate_cli.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/exit_status.hpp"
#include "base/paths.hpp"
#include "climate/converter.hpp"
#include "climate/store_reader.hpp"

#ifndef LYSIM_VERSION
// Fallback for a build that does not define the version; the text appears in --version and in the
// history line of a conversion.
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::climate {
namespace {

// Returns the text of the problem, or an empty string when the value splits, which is how a CLI11
// validator reports success. The two parts are dropped here; request_of splits the value again
// once the command line is accepted.
std::string files_variable_problem(const std::string& t) {
  std::string files, variable;
  if (!split_files_variable(t, files, variable))
    return "expected FILES:VAR (a file or a pattern, a colon, the variable), found '" + t + "'";
  return {};
}

// The result of the split is ignored because the value has already passed files_variable_problem
// during parsing. Call it only for options that were given: an absent one leaves an empty text
// that no validator has looked at.
InputRequest request_of(const std::string& option, const std::string& role, Quantity q,
                        const std::string& text) {
  InputRequest s;
  s.option = option;
  s.role = role;
  s.quantity = q;
  split_files_variable(text, s.pattern, s.variable);
  return s;
}

// FIRST-LAST or one year.
bool parse_years(const std::string& t, int& first, int& last) {
  // stoi reports how many characters it used, which locates the dash and exposes trailing text.
  // For "2012-2021", n is 4, t[4] is the dash, the rest "2021" gives m = 4, and 4 + 1 + 4 equals
  // the length 9. "2012-2021x" has length 10 and is refused.
  try {
    std::size_t n = 0;
    first = std::stoi(t, &n);
    if (n == t.size()) {
      last = first;
    } else {
      if (t[n] != '-') return false;
      std::size_t m = 0;
      last = std::stoi(t.substr(n + 1), &m);
      if (n + 1 + m != t.size()) return false;
    }
  } catch (const std::exception&) {
    // stoi throws when there is no number or it overflows an int, so "abc" and "2012-" (an empty
    // second part) both end here. The outputs may already have been changed when false is
    // returned.
    return false;
  }
  // Also refuses what parses but makes no sense as a span: year 0, a negative year, or a reversed
  // pair such as 2021-2012.
  return first >= 1 && first <= last && last <= 9999;
}

void write_file(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps the line ends exactly as they are in the text, on every platform.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test flushes the buffer, so a full disk is reported as well as a file that
  // could not be opened.
  out.close();
  if (!out) throw InputError(p.string() + ": cannot be written");
}

// The three files of one station of a store.
void write_station_files(const std::string& station, const std::string& dir,
                         const std::string& store, std::ostream& out) {
  StoreReader r(store);
  const auto i = r.find(station);
  if (!i) {
    std::string m = "weather store " + store + ": no station '" + station + "' (it has " +
                    std::to_string(r.stations().size()) + " stations";
    if (!r.stations().empty()) m += ", the first " + r.stations().front();
    throw InputError(m + "; climate-cells.csv gives the station of each cell)");
  }
  // The three texts are built before the folder is touched, so an error while reading the store
  // leaves no files behind.
  const StationTexts t = r.texts(*i);
  const std::filesystem::path d(dir);
  // Every file checked before the first is written: none is the store,
  // none is a folder.
  for (const std::string& name : {precipitation_file_name(station), temperature_file_name(station),
                                  solar_file_name(station)}) {
    const std::filesystem::path p = d / name;
    if (same_file(p.string(), store))
      throw InputError(p.string() + " is the weather store " + store +
                       ": writing it would destroy the store; name another folder");
    if (const std::string b = unreplaceable(p.string()); !b.empty())
      throw InputError(p.string() + " is " + b +
                       ", which the file written cannot replace; remove it or name another "
                       "folder");
  }
  std::error_code ec;
  // The error code is tested, not the return value, which is false also when the folder already
  // exists.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw InputError(dir + ": the folder cannot be made: " + ec.message());
  write_file(d / precipitation_file_name(station), t.precipitation);
  write_file(d / temperature_file_name(station), t.temperature);
  write_file(d / solar_file_name(station), t.solar);
  out << "lysim-climate: station " << station << " (" << r.first_year() << "-" << r.last_year()
      << ") written to " << (d / precipitation_file_name(station)).string() << ", "
      << temperature_file_name(station) << " and " << solar_file_name(station) << "\n";
}

}  // namespace

// Works in two modes chosen after parsing: --station-files extracts one station and returns,
// otherwise a ConvertRequest is filled and passed to convert. Errors of the command line itself
// give kExitBadCommand; exceptions thrown by the work give kExitBadInput.
int climate_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "lysim-climate: a weather store of the grid cells of daily gridded weather (CF NetCDF)\n"
      "that the cells of a soil and design file lie in, and the assignment of every cell to\n"
      "its station (grid cell). See docs/climate.md.",
      "lysim-climate"};
  app.footer(
      "FILES is a file or a glob pattern (quoted: 'pr_*.nc'); VAR the variable.\n"
      "Writes DIR/climate.nc and DIR/climate-cells.csv; nothing when an input is wrong.\n"
      "Exit status: 0 written, 1 bad input, 2 bad command line.\n"
      "\n"
      "Example: the Seattle region from its gridded forcing file:\n"
      "  lysim-climate --design DESIGN.DAT --crs EPSG:32610 --precipitation forcing.nc:pr \\\n"
      "      --temperature forcing.nc:tas --solar forcing.nc:rsds --output climate\n"
      "One station as the three climate files of a single-station run:\n"
      "  lysim-climate --station-files y3x7 station climate/climate.nc\n");
  app.set_version_flag("--version", std::string("lysim-climate ") + LYSIM_VERSION);

  // Design, coordinate system and output are bound straight to the request. The other options go
  // to local variables first, since they must be split, parsed or scaled after parsing.
  ConvertRequest q;
  std::string precipitation, temperature, tmin, tmax, solar, years;
  double memory_mb = 1024;
  std::vector<std::string> station_files;
  auto check = CLI::Validator([](std::string& t) { return files_variable_problem(t); }, "", "");
  auto* o_design = app.add_option("--design", q.design, "The soil and design file (its cells)")
                       ->type_name("DESIGN.DAT");
  auto* o_crs =
      app.add_option("--crs", q.crs, "Coordinate system of the cells' coordinates, e.g. EPSG:32610")
          ->type_name("CRS");
  auto files = [&](const char* name, std::string& target, const char* help) {
    return app.add_option(name, target, help)->type_name("FILES:VAR")->check(check);
  };
  auto* o_p = files("--precipitation", precipitation, "Daily precipitation");
  auto* o_t = files("--temperature", temperature, "Daily mean air temperature");
  auto* o_tmin = files("--tmin", tmin, "Daily minimum air temperature (with --tmax)");
  auto* o_tmax = files("--tmax", tmax, "Daily maximum air temperature (with --tmin)");
  auto* o_solar = files("--solar", solar, "Daily shortwave (solar) radiation");
  auto* o_output = app.add_option("--output", q.output,
                                  "Folder of climate.nc and climate-cells.csv (made if missing)")
                       ->type_name("DIR");
  auto* o_years = app.add_option("--years", years,
                                 "The years to take, e.g. 2012-2021 (default: every whole "
                                 "calendar year all variables hold)")
                      ->type_name("FIRST-LAST");
  auto* o_memory =
      app.add_option("--memory", memory_mb, "Working memory to keep within, in MB (default 1024)")
          ->type_name("MB")
          ->check(CLI::Range(1.0, 1e9).description(""));
  // Exactly three values are required, so station_files can be indexed 0 to 2 whenever the option
  // was given.
  auto* o_station = app.add_option("--station-files", station_files,
                                   "Write station STATION of the store STORE as the three "
                                   "climate files of a single-station run into DIR")
                        ->expected(3)
                        ->type_name("STATION DIR STORE");
  // Each of the pair needs the other, so later code can test --tmin alone to know that both are
  // there.
  o_tmin->needs(o_tmax);
  o_tmax->needs(o_tmin);
  o_t->excludes(o_tmin)->excludes(o_tmax);
  // None of the conversion options can be marked as required in CLI11, because --station-files
  // runs without them; the missing ones are collected by hand further down.
  for (CLI::Option* o :
       {o_design, o_crs, o_p, o_t, o_tmin, o_tmax, o_solar, o_output, o_years, o_memory})
    o_station->excludes(o);

  auto bad_command = [&](const std::string& m) {
    err << "lysim-climate: " << m << "\nRun 'lysim-climate --help' for the options.\n";
    return kExitBadCommand;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as parse errors with exit code 0. app.exit prints their
    // text; the comma drops its result and returns kExitDone.
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    return bad_command(e.what());
  }

  // An option converts to true when it was given on the command line.
  if (*o_station) {
    try {
      write_station_files(station_files[0], station_files[1], station_files[2], out);
    } catch (const std::exception& e) {
      err << "lysim-climate: " << e.what() << "\n";
      return kExitBadInput;
    }
    return kExitDone;
  }
  // All missing options are gathered into one message, e.g. "missing --crs, --solar (or
  // --station-files)", so the user need not discover them one run at a time.
  std::string missing;
  for (CLI::Option* o : {o_design, o_crs, o_p, o_solar, o_output})
    if (!*o) missing += (missing.empty() ? "" : ", ") + o->get_name();
  if (!*o_t && !*o_tmin)
    missing += std::string(missing.empty() ? "" : ", ") + "--temperature (or --tmin and --tmax)";
  if (!missing.empty()) return bad_command("missing " + missing + " (or --station-files)");
  // Without --years the request keeps its own initial years.
  if (*o_years && !parse_years(years, q.first_year, q.last_year))
    return bad_command("--years: expected FIRST-LAST (e.g. 2012-2021) or one year, found '" +
                       years + "'");
  // MB here means 1024 * 1024 bytes: the default 1024 becomes 1073741824. The range check on the
  // option has already excluded zero and negative values, which would not convert to an unsigned
  // size.
  q.memory = static_cast<std::size_t>(memory_mb * 1024 * 1024);
  q.precipitation =
      request_of("--precipitation", "precipitation", Quantity::Precipitation, precipitation);
  q.min_max = static_cast<bool>(*o_tmin);
  if (q.min_max) {
    q.minimum = request_of("--tmin", "minimum temperature", Quantity::Temperature, tmin);
    q.maximum = request_of("--tmax", "maximum temperature", Quantity::Temperature, tmax);
  } else {
    q.temperature =
        request_of("--temperature", "mean temperature", Quantity::Temperature, temperature);
  }
  q.solar = request_of("--solar", "solar radiation", Quantity::Solar, solar);
  // Records the command as typed, with the program name and version in place of argv[0]. Arguments
  // are joined by single spaces without quoting.
  q.history = std::string("lysim-climate ") + LYSIM_VERSION + ":";
  for (int i = 1; i < argc; ++i) q.history += std::string(" ") + argv[i];

  try {
    // The conversion completes before anything is printed, so a failure leaves no partial summary
    // on the output stream.
    out << summary_text(convert(q));
  } catch (const std::exception& e) {  // bad input, or a file system failure
    err << "lysim-climate: " << e.what() << "\nNothing written.\n";
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace lysim::climate
