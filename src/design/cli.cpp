// The command line of lysim-design, with CLI11 as lysim's own.
#include "design/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/exit_status.hpp"
#include "design/builder.hpp"
#include "options/unknown_option.hpp"

#ifndef LYSIM_VERSION
// Stands in when the build passes no version, so that --version still has text to print.
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::builder {
namespace {

// Joins the builder's own column list, so that the help text and the message for a refused column
// name the same columns the builder accepts.
std::string override_names() {
  std::string s;
  for (std::string_view c : override_columns()) s += (s.empty() ? "" : ", ") + std::string(c);
  return s;
}

// "COLUMN=RASTER" with a column that may be overridden.
std::string override_problem(const std::string& t) {
  // Returns an empty string when the text is accepted, which CLI11 takes as a pass, and otherwise
  // the message to show. The split is at the first '=', so a raster path may itself hold one:
  // curve_number=a=b.tif gives the column curve_number and the path a=b.tif.
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == t.size())
    return "expected COLUMN=RASTER, found '" + t + "'";
  const std::string column = t.substr(0, eq);
  const auto& c = override_columns();
  if (std::find(c.begin(), c.end(), column) == c.end())
    return "'" + column + "' cannot be overridden; the columns are " + override_names();
  return {};
}

}  // namespace

// Settles the whole command line before build_design_file is called, so a bad command returns
// without a raster or table having been opened. Exceptions other than CLI11's parse errors and
// InputError pass on to the caller.
int design_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "lysim-design: the soil and design file of a region from a raster of land classes,\n"
      "a table of profiles, a table of surface values per class and the site values of the\n"
      "climate station. One record per cell that holds a class, numbered from 1 in rows\n"
      "from the north-west corner. See docs/design-builder.md for the tables.",
      "lysim-design"};
  app.footer(
      "Exit status: 0 written, 1 bad input (the output file is left as it was), 2 bad\n"
      "command line.\n"
      "\n"
      "Example: the design file of the Seattle region, with the curve numbers of a raster:\n"
      "  lysim-design --classes landmap.tif --profiles profiles.csv --surface surface.csv \\\n"
      "      --site site.txt --override curve_number=cn.tif --output DESIGN.DAT\n"
      "and with each cell's nearest climate station, for lysim --climate-cells:\n"
      "  lysim-design ... --output DESIGN.DAT --stations stations.csv --assignment cells.csv");
  app.set_version_flag("--version", std::string("lysim-design ") + LYSIM_VERSION);
  app.allow_extras();  // an unknown option gets a message of its own

  DesignRequest q;
  std::vector<std::string> overrides;
  double latitude = 0;
  app.add_option("--classes", q.classes, "Raster of integer class codes, 250 m cells")
      ->required()
      ->type_name("RASTER");
  app.add_option("--profiles", q.profiles, "Table of the layers of each class (CSV, .xlsx or .ods)")
      ->required()
      ->type_name("TABLE");
  app.add_option("--surface", q.surface,
                 "Table of the surface values of each class (CSV, .xlsx or .ods)")
      ->required()
      ->type_name("TABLE");
  app.add_option("--site", q.site, "Site values of the climate station (key = value)")
      ->required()
      ->type_name("FILE");
  app.add_option("--output", q.output,
                 "The soil and design file written, and beside it FILE.classes, the land class "
                 "of each record (read by a run with --maps)")
      ->required()
      ->type_name("FILE");
  // The validator runs inside parse(), so the loop that later splits these texts can count on an
  // '=' with text on both sides and on a column that may be overridden.
  app.add_option("--override", overrides,
                 "A raster on the class raster's grid whose cells replace a surface value (" +
                     override_names() + "); no-data cells keep the class's value")
      ->type_name("COLUMN=RASTER")
      ->check(CLI::Validator([](std::string& t) { return override_problem(t); }, "", ""));
  // Read into a plain double first, because the request must tell "not given" from 0, the equator,
  // which is a valid latitude.
  auto* lat = app.add_option("--latitude", latitude,
                             "Latitude of every cell (degrees, -90 to 90), in place of the "
                             "latitudes of the raster's coordinate reference system")
                  ->type_name("DEG")
                  ->check(CLI::Range(-90.0, 90.0).description(""));

  auto* assignment =
      app.add_option("--assignment", q.assignment,
                     "Also write the climate station of every cell (CSV: cell,station, the file "
                     "of lysim --climate-cells), from --stations or --station-zones")
          ->type_name("FILE");
  auto* stations = app.add_option("--stations", q.stations,
                                  "Table of climate stations (CSV, .xlsx or .ods: station, x, y in "
                                  "the class raster's coordinates; a run's station table with "
                                  "those columns will do): each cell gets the nearest")
                       ->type_name("TABLE")
                       ->needs(assignment);
  // needs() refuses a station source without --assignment, and excludes() refuses both sources
  // together. The opposite case, an assignment without a source, is an either-or that these two
  // cannot express; it is checked after parsing.
  auto* zones = app.add_option("--station-zones", q.station_zones,
                               "Raster of station numbers in the class raster's coordinates (any "
                               "grid): each cell gets the station of the zone its centre lies in")
                    ->type_name("RASTER")
                    ->needs(assignment)
                    ->excludes(stations);

  std::string problem;
  try {
    app.parse(argc, argv);
    // Since extras are allowed, an unknown option does not make parse() throw. It is looked for
    // before stray arguments, because the value that followed a misspelt option may be left over
    // too and would make a less helpful message.
    problem = unknown_option_problem(app);
    if (problem.empty() && !app.remaining().empty())
      problem = "the argument '" + app.remaining().front() + "' is not expected";
    if (problem.empty() && assignment->count() > 0 && stations->count() + zones->count() == 0)
      problem = "--assignment needs the stations: --stations TABLE or --station-zones RASTER";
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version by throwing as well, with exit code 0; app.exit() prints
    // their text to `out` and the run counts as done.
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    // A misspelt option is the likely cause of what the parser found wrong.
    problem = unknown_option_problem(app);
    if (problem.empty()) problem = e.what();
  }
  if (!problem.empty()) {
    err << "lysim-design: " << problem << "\nRun 'lysim-design --help' for the options.\n";
    return kExitBadCommand;
  }
  // Moves the overrides into the request and refuses a column named twice, so curve_number=a.tif
  // with curve_number=b.tif is a bad command and neither raster quietly wins.
  for (const std::string& o : overrides) {
    const std::size_t eq = o.find('=');
    const std::string column = o.substr(0, eq);
    for (const auto& [c, path] : q.overrides)
      if (c == column) {
        err << "lysim-design: --override: " << column << " is given twice\n"
            << "Run 'lysim-design --help' for the options.\n";
        return kExitBadCommand;
      }
    q.overrides.emplace_back(column, o.substr(eq + 1));
  }
  // True when the option was given, whatever its value; otherwise the request's latitude stays
  // empty.
  if (*lat) q.latitude = latitude;

  try {
    const DesignSummary s = build_design_file(q);
    // Warnings go to `err` and the summary to `out`, so a redirected summary holds no warnings.
    for (const std::string& w : s.warnings) err << "lysim-design: warning: " << w << '\n';
    out << summary_text(s, q);
  } catch (const InputError& e) {
    err << "lysim-design: " << e.what() << "\nNo soil and design file written.\n";
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace lysim::builder
