// The command line of lysim-stats, with CLI11 as lysim's own.
#include "stats/stats_cli.hpp"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "base/errors.hpp"
#include "base/exit_status.hpp"
#include "stats/compare.hpp"
#include "stats/limit.hpp"
#include "stats/modflow.hpp"
#include "stats/zones.hpp"

#ifndef LYSIM_VERSION
// Turns the command line into one of four requests (zones, modflow, limit, compare), runs the one
// chosen and maps the outcome to an exit status. The options are bound to fields of the request
// objects, so parsing fills them directly; rules that span several options are checked right after
// parsing. Then a few values are adjusted and a single writer is called with its request. Errors
// of the command line and errors of the input are caught separately, since they end in different
// statuses. The version text here stands in when the build defines none.
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::stats {
namespace {

// Shared by zones, modflow and limit; compare has its own wording because it takes two folders.
const char* const kRunHelp =
    "The run folder whose maps lysim wrote (lysim --maps), or the maps folder itself";
// Shared by the subcommands with --periods, so both describe the same choices; modflow appends a
// remark on the order.
const char* const kPeriodsHelp =
    "year (default): each reported year; month: each month of every reported year (a run "
    "with --maps-monthly); or a CSV table of periods with the columns period,start,end (dates "
    "YYYY, YYYY-MM or YYYY-MM-DD, whole months, the end included)";

}  // namespace

// Everything declared here must live until the parse is over, as CLI11 keeps references to the
// request fields and hands out pointers to the options. Those pointers are used again after
// parsing to ask whether an option was given. An exception other than a parse error or an
// InputError passes through to the caller.
int stats_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "lysim-stats: statistics of a finished lysim run from its maps (lysim --maps):\n"
      "by zone and period, recharge for a MODFLOW 6 model, limits of landfill rules, and the\n"
      "change between two runs. See docs/stats-zones.md, docs/stats-modflow.md,\n"
      "docs/stats-limit.md and docs/stats-compare.md.",
      "lysim-stats"};
  app.footer(
      "Exit status: 0 done, 1 bad input (the message names the file and what is wrong), 2 bad\n"
      "command line. 'lysim-stats SUBCOMMAND --help' shows the options of each.");
  // The macro has to be a string literal, or something else that can be added to a std::string.
  app.set_version_flag("--version", std::string("lysim-stats ") + LYSIM_VERSION);
  // Exactly one subcommand must be given. The dispatch at the end relies on this: when it is none
  // of the first three, it is compare.
  app.require_subcommand(1);

  ZoneRequest zq;
  CLI::App* zones = app.add_subcommand(
      "zones",
      "Per zone, period and quantity: cells, area, mean, minimum, maximum and standard "
      "deviation of the cells' values (mm per period), as CSV");
  zones->footer(
      "The zones come from a raster in any format GDAL reads, resampled onto the cells by\n"
      "nearest value (reprojected from its coordinate system into the maps'), or from a\n"
      "per-cell layer of the maps (--zone-layer land_class for design files of lysim-design).\n"
      "CSV header: zone,period,quantity,cells,area_m2,mean,min,max,sd (sd: n - 1).\n"
      "Zones without cells and cells in no zone are stated on standard error.\n"
      "\n"
      "Example: recharge of two lake basins per month (a run with --maps-monthly):\n"
      "  lysim-stats zones runs/region --zones basins.tif --periods month --output basins.csv");
  // An option name without dashes is positional, so the folder is given by its place after the
  // subcommand.
  zones->add_option("RUN_DIR", zq.run_dir, kRunHelp)->required();
  // The pointer is kept because the check after parsing asks whether the option was given.
  auto* raster =
      zones->add_option("--zones", zq.raster, "Raster of integer zone codes")->type_name("RASTER");
  auto* layer = zones
                    ->add_option("--zone-layer", zq.layer,
                                 "A per-cell layer of the maps as the zones: land_class, liner, "
                                 "bottom_layer_type, subprofiles")
                    ->type_name("NAME");
  // Giving both sources of zones is a parse error. That neither was given is not covered by this
  // and is tested after the parse.
  raster->excludes(layer);
  zones->add_option("--periods", zq.periods, kPeriodsHelp)->type_name("year|month|FILE");
  zones->add_option("--output", zq.output, "The CSV file written")->required()->type_name("FILE");
  // Optional and in addition to the CSV file, which stays required.
  zones
      ->add_option("--netcdf", zq.netcdf,
                   "Also the same statistics as a NetCDF file (zone x period, per quantity its "
                   "mean, min, max and sd)")
      ->type_name("FILE");

  ModflowRequest mq;
  CLI::App* modflow =
      app.add_subcommand("modflow",
                         "Recharge per stress period on a MODFLOW 6 model grid: an RCHA package "
                         "(READASARRAYS) with one array file per stress period");
  modflow->footer(
      "The model grid in the terms of the DIS package, in the coordinates of the run's cells:\n"
      "(xorigin, yorigin) is its lower-left corner, angrot its counter-clockwise rotation\n"
      "about that corner; row 1 lies along the top edge (north on an unrotated grid), column 1\n"
      "along the left (west) edge. Each model cell gets the area-weighted mean of the cells it\n"
      "covers, the parts no cell covers counting with --outside.\n"
      "Writes DIR/recharge.rcha, DIR/recharge_NNN.txt and DIR/periods.csv.\n"
      "\n"
      "Example: a 500 m grid rotated by 15 degrees, recharge per year in m/d:\n"
      "  lysim-stats modflow runs/region --xorigin 556000 --yorigin 5255500 --angrot 15 \\\n"
      "      --delr 500 --delc 500 --nrow 30 --ncol 44 --output model/rch");
  modflow->add_option("RUN_DIR", mq.run_dir, kRunHelp)->required();
  // The origin has no range check, since coordinates may be negative or zero; it is required
  // because no default would suit a grid.
  modflow->add_option("--xorigin", mq.grid.xorigin, "x of the grid's lower-left corner (m)")
      ->required()
      ->type_name("X");
  modflow->add_option("--yorigin", mq.grid.yorigin, "y of the grid's lower-left corner (m)")
      ->required()
      ->type_name("Y");
  // Both bounds are included. The empty description keeps the range out of the help, which then
  // shows only the type name; the same is done for the other checked numbers.
  modflow
      ->add_option("--angrot", mq.grid.angrot,
                   "Rotation of the grid, degrees counter-clockwise about its lower-left corner "
                   "(default 0)")
      ->type_name("DEG")
      ->check(CLI::Range(-360.0, 360.0).description(""));
  // Zero and negative widths are refused here, as a command line error with status 2, before any
  // map is opened.
  modflow->add_option("--delr", mq.grid.delr, "Width of the columns (m)")
      ->required()
      ->type_name("M")
      ->check(CLI::PositiveNumber.description(""));
  modflow->add_option("--delc", mq.grid.delc, "Height of the rows (m)")
      ->required()
      ->type_name("M")
      ->check(CLI::PositiveNumber.description(""));
  // Both ends count, so a grid of a single row is accepted and 100001 rows are not.
  modflow->add_option("--nrow", mq.grid.nrow, "Rows of the grid")
      ->required()
      ->type_name("N")
      ->check(CLI::Range(1, 100000).description(""));
  modflow->add_option("--ncol", mq.grid.ncol, "Columns of the grid")
      ->required()
      ->type_name("N")
      ->check(CLI::Range(1, 100000).description(""));
  // The std::string is needed to join the texts, as the shared help is a plain character pointer.
  modflow
      ->add_option("--periods", mq.periods,
                   std::string(kPeriodsHelp) + "; the stress periods, in order")
      ->type_name("year|month|FILE");
  // Taken as free text: the parser does not compare it with the names listed, nor does it for the
  // time units.
  modflow
      ->add_option("--length-units", mq.length_units,
                   "The model's LENGTH_UNITS: meters (default), feet or centimeters")
      ->type_name("UNITS");
  modflow
      ->add_option("--time-units", mq.time_units,
                   "The model's TIME_UNITS: days (default), seconds, minutes, hours or years")
      ->type_name("UNITS");
  modflow
      ->add_option("--outside", mq.outside,
                   "Recharge of the parts of model cells that no cell of the run covers, in the "
                   "model's units (default 0)")
      ->type_name("RATE");
  // May be given with or without a closing slash; it is brought to one form after the parse.
  modflow
      ->add_option("--array-folder", mq.array_folder,
                   "Folder of the array files as the package names them, relative to the folder "
                   "MODFLOW runs in (default: none, the files beside the package)")
      ->type_name("DIR");
  modflow->add_option("--output", mq.output, "The folder written")->required()->type_name("DIR");

  LimitRequest lq;
  // The limits land in local variables first and reach the request only when their option was
  // given. A limit of 0 can thus be told from no limit.
  double limit_mm = 0, limit_share = 0;
  CLI::App* limit = app.add_subcommand(
      "limit",
      "Per cell the largest mean of a quantity over a moving window of years against a "
      "limit in mm per year and/or as a share of precipitation; a map page and a "
      "region summary");
  limit->footer(
      "Windows: N consecutive reported years (the warm-up year is not reported); the mean of a\n"
      "window is the sum of its yearly totals over N, its share that sum over the sum of the\n"
      "window's precipitation. Writes DIR/limit_cells.csv, DIR/limit.tif, DIR/limit_map.png and\n"
      "DIR/limit_summary.txt.\n"
      "\n"
      "Example: the landfill's leakage against a mean of at most 20 mm a year over 5 years:\n"
      "  lysim-stats limit runs/region --quantity leakage --window 5 --limit-mm 20 "
      "--output limit");
  limit->add_option("RUN_DIR", lq.run_dir, kRunHelp)->required();
  limit
      ->add_option("--quantity", lq.quantity,
                   "recharge (default), leakage (recharge of the cells whose profile has a liner), "
                   "or another quantity of the maps")
      ->type_name("NAME");
  // Only the lower end is checked here, because the number of reported years is not known before
  // the maps are opened.
  limit->add_option("--window", lq.window, "Years of the moving window")
      ->required()
      ->type_name("N")
      ->check(CLI::PositiveNumber.description(""));
  // The two limits do not exclude each other: one or both may be given, and having neither is
  // refused after the parse.
  auto* mm = limit->add_option("--limit-mm", limit_mm, "Limit of the window mean, mm per year")
                 ->type_name("MM");
  auto* share = limit
                    ->add_option("--limit-share", limit_share,
                                 "Limit as a share of the window's precipitation (0.1: 10 %)")
                    ->type_name("F");
  limit->add_option("--output", lq.output, "The folder written")->required()->type_name("DIR");

  CompareRequest cq;
  CLI::App* compare = app.add_subcommand(
      "compare",
      "Two runs of the same cells compared, a scenario against its base: the change of every "
      "quantity per cell (absolute and relative), as NetCDF and GeoTIFF, with a map page");
  compare->footer(
      "The change is the scenario's value minus the base's (mm per year), the relative change\n"
      "that change in per cent of the base's value (none where it is 0): of the multi-year\n"
      "means, and of every year when both runs report the same years. Runs whose cells, lattices\n"
      "or coordinate systems differ are refused with the reason. Writes DIR/compare.nc,\n"
      "DIR/QUANTITY_change.tif (change and relative change of the mean), DIR/compare_map.png and\n"
      "DIR/compare_region.csv.\n"
      "\n"
      "Example: the region with its lawns built over against the region as it is:\n"
      "  lysim-stats compare runs/region runs/built --output change");
  // Positional options are filled in the order they are added, so the base must stay before the
  // scenario. Exchanging them would reverse the sign of the change described in the footer.
  compare
      ->add_option("BASE_DIR", cq.base_dir,
                   "The base run's folder, whose maps lysim wrote (lysim --maps), or its maps "
                   "folder")
      ->required();
  compare
      ->add_option("SCENARIO_DIR", cq.scenario_dir,
                   "The scenario run's folder, whose maps lysim wrote, or its maps folder")
      ->required();
  compare->add_option("--output", cq.output, "The folder written")->required()->type_name("DIR");

  try {
    app.parse(argc, argv);
    // A subcommand converts to true when it was the one on the command line, so its rule is not
    // applied to the others. The ValidationError is a ParseError and ends in the handler below.
    if (*zones && raster->count() == 0 && layer->count() == 0)
      throw CLI::ValidationError("zones", "give --zones RASTER or --zone-layer NAME");
    if (*limit && mm->count() == 0 && share->count() == 0)
      throw CLI::ValidationError("limit", "give --limit-mm, --limit-share or both");
  } catch (const CLI::ParseError& e) {
    // Help and version requests also arrive as exceptions, with exit code 0. The comma lets
    // app.exit print the text to `out`, drops its result and returns the program's own status.
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    err << "lysim-stats: " << e.what() << "\nRun 'lysim-stats --help' for the options.\n";
    return kExitBadCommand;
  }
  // The folder becomes a prefix of the file names: "rch" turns into "rch/", "rch/" stays as it is,
  // and an empty one stays empty so that no name starts with a slash.
  if (!mq.array_folder.empty() && mq.array_folder.back() != '/') mq.array_folder += '/';
  // Asks for the presence of the option, not for its value, so an explicit 0 is passed on.
  if (mm->count()) lq.limit_mm = limit_mm;
  if (share->count()) lq.limit_share = limit_share;

  try {
    if (*zones) {
      // The zone and recharge writers get `err` for their remarks, and the line of success is
      // printed here once they return. The limit and compare writers get `out` instead, and
      // nothing is added after them.
      write_zone_statistics(zq, err);
      out << "lysim-stats: " << zq.output << " written\n";
    } else if (*modflow) {
      write_modflow_recharge(mq, err);
      out << "lysim-stats: " << mq.output << "/recharge.rcha and its arrays written\n";
    } else if (*limit) {
      write_limit_check(lq, out);
    } else {
      write_comparison(cq, out);
    }
  } catch (const InputError& e) {
    // Bad input found by a writer ends with its message and status 1, unlike the 2 of a wrong
    // command line.
    err << "lysim-stats: " << e.what() << '\n';
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace lysim::stats
