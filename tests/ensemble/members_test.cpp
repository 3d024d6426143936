// Members of an ensemble on the Seattle example (40 cells, 3 reported
// years): a member's map values are those of a plain run of a design file
// holding its values, byte for byte; lysim-ensemble writes the same bytes
// on 1 and 2 threads; its percentiles, exceedance probabilities and region
// means equal those formed here from plain runs of every member; bad
// parameters for the cells are errors naming them.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ensemble/ensemble_cli.hpp"
#include "ensemble/members.hpp"
#include "input/climate.hpp"
#include "input/design_record.hpp"
#include "input/record_selection.hpp"
#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "support/case_files.hpp"
#include "support/ensemble_run.hpp"
#include "support/maps_run.hpp"
#include "support/program_main.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

// Each buffer and cell loop here is sized from these two, and nc_get_var_float fills a whole
// variable in one call. They must therefore match the example's records and the years its maps
// report exactly.
constexpr int kCells = 40, kYears = 3;

// ---- design files written here, without the ensemble's code ----

// Ten columns that read back as `v`: the first printf form that does.
std::string ten_columns(float v) {
  // A design field is ten characters wide; the rest of the buffer takes the longer trial forms,
  // which are then turned down by their length.
  char b[32];
  // The forms run from short fixed notation to more digits and then to exponents. For 3.3e-4f the
  // first four print 0.0, 0.00, 0.000 and 0.0003, which read back as other numbers; "%.5f" prints
  // 0.00033, which reads back as the same float and is taken.
  for (const char* form : {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7g", "%.8g", "%.9g",
                           "%.1E", "%.2E", "%.3E", "%.4E"}) {
    std::snprintf(b, sizeof b, form, static_cast<double>(v));
    // Both conditions matter: a longer text would run into the next field, and a text that reads
    // back as a neighbouring float would make the plain run differ from the member in its last
    // bits. A NaN equals nothing, so it ends in the failure below.
    if (std::strlen(b) <= 10 && std::strtof(b, nullptr) == v) {
      // The text is copied into a string first because snprintf may not read from the buffer it
      // writes to. Padding on the left to ten columns keeps the fields behind it in place.
      std::snprintf(b, sizeof b, "%10s", std::string(b).c_str());
      return b;
    }
  }
  // ADD_FAILURE marks the test as failed without returning, so it can be used in a function that
  // returns a value; FAIL() needs a void one.
  ADD_FAILURE() << "no ten columns hold " << v;
  return "";
}

// The columns of the curve number (141-150 of the first line) and of the
// conductivity of layer k <= 6 (the cell fields take 150 columns, a layer
// group 80, the conductivity is its 51st to 60th column).
constexpr std::size_t kCurveNumber = 140;
// The result counts from 0, as std::string does: layer 1 gives 200, the 201st column, and layer 2
// gives 280. Layers count from 1; k = 0 would wrap around in the unsigned subtraction.
std::size_t conductivity_column(int k) { return 150 + 80 * static_cast<std::size_t>(k - 1) + 50; }

// The ten columns are cut out before the conversion, since neighbouring fields may touch without a
// blank and strtof would read on into the next number. A blank field reads as 0.
float field(const std::string& line, std::size_t at) {
  return std::strtof(line.substr(at, 10).c_str(), nullptr);
}
// Exactly ten characters replace ten, so all later columns stay where they are. A line that ends
// before the field is first filled up with blanks, because replace needs the position to exist.
void set(std::string& line, std::size_t at, float v) {
  if (line.size() < at + 10) line.resize(at + 10, ' ');
  line.replace(at, 10, ten_columns(v));
}

// A design file of the example's records, `edit` applied to each.
std::string design_file(const std::function<void(int cell, std::vector<std::string>&)>& edit) {
  return edited_example_design(edit);
}

// ---- the maps of a plain run ----

struct PlainMaps {
  // [cell 0..39]: yearly values [year][quantity 0..5], means [quantity], liner
  std::vector<std::array<std::array<float, 6>, kYears>> annual;
  std::vector<std::array<float, 6>> mean, sd;
  // The tests take 1 as a cell with a liner.
  std::vector<int> liner;
};

// The order is shared by everything indexed with q: the NetCDF names here, the arrays of
// PlainMaps, and the six mean columns of members.csv (from column 3) and of cell_members.csv (from
// column 4). Recharge is 4, hence columns 7 and 8 in those tables.
const char* const kNames[6] = {"precipitation",    "runoff",   "evapotranspiration",
                               "lateral_drainage", "recharge", "storage_change"};

// Gives the reference values: the example's inputs are copied to a folder of their own, the design
// file is replaced, the ordinary run writes its maps, and these are read back as the floats
// stored. Checks are EXPECTs because a function that returns a value cannot use ASSERT.
PlainMaps plain_run(const fs::path& dir, const std::string& design) {
  fs::create_directories(dir);
  copy_inputs(example_dir(), dir);
  // This must follow copy_inputs, whose DESIGN.DAT it overwrites. The temporary stream closes at
  // the end of the statement, so the file is complete before the run reads it.
  std::ofstream(dir / "DESIGN.DAT", std::ios::binary) << design;
  std::string err;
  EXPECT_EQ(run_with_maps(dir, {false, "", 2, 0}, &err), 0) << err;
  PlainMaps m;
  m.annual.resize(kCells);
  m.mean.resize(kCells);
  m.sd.resize(kCells);
  m.liner.resize(kCells);
  int nc = -1, v = -1;
  EXPECT_EQ(nc_open((dir / "maps" / "lysim_maps.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  // The lattice is the 8 x 5 cells, numbered row by row from the north-west.
  std::vector<float> values(std::size_t{kYears} * kCells);
  // A yearly variable lies year by year with 40 cells in each: year 2 of cell 10 (y = 1, c = 9) is
  // at 1 * 40 + 9 = 49. The loop turns this into cell, year, quantity.
  for (int q = 0; q < 6; ++q) {
    nc_inq_varid(nc, kNames[q], &v);
    nc_get_var_float(nc, v, values.data());
    for (int c = 0; c < kCells; ++c)
      for (int y = 0; y < kYears; ++y)
        m.annual[static_cast<std::size_t>(c)][static_cast<std::size_t>(y)]
                [static_cast<std::size_t>(q)] =
            values[static_cast<std::size_t>(y) * kCells + static_cast<std::size_t>(c)];
    // The same buffer serves again; a mean has one value a cell, so only the first 40 entries are
    // new and only those are read.
    nc_inq_varid(nc, (std::string(kNames[q]) + "_mean").c_str(), &v);
    nc_get_var_float(nc, v, values.data());
    for (int c = 0; c < kCells; ++c)
      m.mean[static_cast<std::size_t>(c)][static_cast<std::size_t>(q)] =
          values[static_cast<std::size_t>(c)];
    nc_inq_varid(nc, (std::string(kNames[q]) + "_sd").c_str(), &v);
    nc_get_var_float(nc, v, values.data());
    for (int c = 0; c < kCells; ++c)
      m.sd[static_cast<std::size_t>(c)][static_cast<std::size_t>(q)] =
          values[static_cast<std::size_t>(c)];
  }
  nc_inq_varid(nc, "liner", &v);
  nc_get_var_int(nc, v, m.liner.data());
  nc_close(nc);
  return m;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; it also lets a NaN match a NaN of the same
// bits.
bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// ---- lysim-ensemble itself ----

ProgramRun ensemble_program(std::vector<std::string> args) {
  return run_main(ensemble::ensemble_main, "lysim-ensemble", std::move(args));
}

// The values come back in cell order, cell c at index c - 1. A missing variable fails under its
// name, and the vector then keeps its zeros.
std::vector<float> grid_variable(const fs::path& file, const char* name) {
  int nc = -1, v = -1;
  std::vector<float> out(kCells);
  EXPECT_EQ(nc_open(file.c_str(), NC_NOWRITE, &nc), NC_NOERR);
  EXPECT_EQ(nc_inq_varid(nc, name, &v), NC_NOERR) << name;
  nc_get_var_float(nc, v, out.data());
  nc_close(nc);
  return out;
}

// The same change reaches the model in two ways: written into a design file that a plain run
// reads, and applied by the simulator to the unchanged record as member 0 of a plan. Yearly
// values, means, standard deviations and the liner flag must then agree.
TEST(Members, AMembersMapValuesAreThoseOfAPlainRunOfItsValues) {
  // Every cell with its curve number times 1.07 and a layer 2 conductivity
  // of 3.3E-04 cm/s.
  ScratchDir work;
  // The curve number is multiplied in double and rounded to float once. Multiplying in float by a
  // rounded 1.07 could give another last bit, and the comparison below allows none.
  const PlainMaps plain =
      plain_run(work.path() / "plain", design_file([](int, auto& r) {
                  set(r[0], kCurveNumber,
                      static_cast<float>(static_cast<double>(field(r[0], kCurveNumber)) * 1.07));
                  set(r[0], conductivity_column(2), 3.3e-4f);
                }));

  fs::create_directories(work.path() / "run");
  copy_inputs(example_dir(), work.path() / "run");
  // A stream without a buffer drops what is written to it, which keeps the reader's messages out
  // of the test's output.
  std::ostream none(nullptr);
  ensemble::ParameterTable table;
  int layer = 0;
  table.parameters.resize(2);
  table.parameters[0].field = ensemble::field_named("curve number", layer);
  table.parameters[0].kind = ensemble::Kind::multiplier;
  table.parameters[1].field = ensemble::field_named("layer 2 conductivity", layer);
  // The layer number comes from the second field_named call, so it can be copied only after it.
  table.parameters[1].layer = layer;
  ensemble::MemberPlan plan;
  // The plan holds a pointer to the vector, so the table has to outlive the plan.
  plan.parameters = &table.parameters;
  // One member, with its numbers in the order of the parameters: 1.07 multiplies the curve number,
  // and 3.3e-4 belongs to the conductivity, whose kind is left at its default.
  plan.numbers = {{1.07, 3.3e-4}};
  // The example's run parameters and climate, read as lysim reads them.
  RunParameters p = read_run_parameters((work.path() / "run").string(), none);
  // Both settings are made before the inputs are loaded and the simulator is built, as both of
  // these are given p.
  p.cell_count = kCells;
  p.collect_map_values = true;
  const std::unique_ptr<RunFiles> files = load_run_inputs(p, (work.path() / "run").string());
  // The climate belongs to `files`, which is declared earlier and so is destroyed after the
  // simulator. One simulator takes all 40 cells in turn, so anything left over from one cell would
  // show as a difference in the next.
  ensemble::MemberSimulator sim(p, *files->climate);
  const auto design = open_design_records((work.path() / "run" / "DESIGN.DAT").string());
  for (int c = 1; c <= kCells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    const ensemble::EnsembleCell cell =
        ensemble::read_ensemble_cell(*design, c, c, table.parameters, 0);
    const CellMapValues& v = sim.simulate(cell, plan, 0);
    const std::size_t i = static_cast<std::size_t>(c - 1);
    // An ASSERT, because the loops below index the years up to kYears.
    ASSERT_EQ(v.years, kYears);
    for (int q = 0; q < 6; ++q) {
      // The simulator's arrays count years and quantities from 1, those of PlainMaps from 0:
      // recharge of year 1 is annual[1][5] there and annual[i][0][4] here.
      for (int y = 0; y < kYears; ++y)
        EXPECT_TRUE(
            same_bits(v.annual[y + 1][q + 1],
                      plain.annual[i][static_cast<std::size_t>(y)][static_cast<std::size_t>(q)]))
            << kNames[q] << " year " << y + 1 << ": " << v.annual[y + 1][q + 1];
      EXPECT_TRUE(same_bits(v.mean[q + 1], plain.mean[i][static_cast<std::size_t>(q)]))
          << kNames[q];
      EXPECT_TRUE(same_bits(v.sd[q + 1], plain.sd[i][static_cast<std::size_t>(q)])) << kNames[q];
    }
    EXPECT_EQ(v.has_liner, plain.liner[i] == 1);
  }
}

// The tests of this fixture share one scratch folder, holding the prepared run folder and the
// parameters table p.csv. Each run writes to an output folder named by its test, so a new test
// needs names of its own.
class Ensemble : public ::testing::Test {
 protected:
  // Done once for all tests of the fixture, not before each, so a test must leave the run folder
  // and p.csv as it found them.
  static void SetUpTestSuite() {
    work_ = new ScratchDir;
    prepare_ensemble_run(*work_);
  }
  static void TearDownTestSuite() { delete work_; }
  static std::string run_dir() { return (work_->path() / "run").string(); }
  // The options that all runs share come first and the caller's follow. Tests that need another
  // parameters table call ensemble_program directly.
  static ProgramRun run(const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args{run_dir(), "--parameters", work_->file("p.csv"), "--output",
                                  work_->file(out)};
    args.insert(args.end(), more.begin(), more.end());
    return ensemble_program(args);
  }
  // Set only between SetUpTestSuite and TearDownTestSuite, so the helpers above may be called only
  // from within a test.
  static inline ScratchDir* work_ = nullptr;
};

TEST_F(Ensemble, TheSameBytesOnOneAndTwoThreads) {
  // Six members suit both samplers: a Morris trajectory has one member more than there are
  // parameters, so the two parameters of p.csv give 3 to a trajectory and 6 make two whole ones.
  for (const char* sampler : {"lhs", "morris"}) {
    SCOPED_TRACE(sampler);
    // The landfill and the cells around it.
    const std::vector<std::string> args{"--sampler", sampler,      "--members", "6",
                                        "--seed",    "11",         "--limit",   "leakage:2:20",
                                        "--crs",     "EPSG:32610", "--cells",   "9-24"};
    std::vector<std::string> one = args, two = args;
    one.insert(one.end(), {"--threads", "1"});
    two.insert(two.end(), {"--threads", "2"});
    const ProgramRun a = run(std::string("one_") + sampler, one);
    const ProgramRun b = run(std::string("two_") + sampler, two);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // The first line of each output is left out, as the two runs differ in their folder and thread
    // count. The output must hold a line break, or substr would throw.
    EXPECT_EQ(a.out.substr(a.out.find('\n')), b.out.substr(b.out.find('\n')));
    int files = 0;
    for (const auto& e : fs::directory_iterator(work_->file(std::string("one_") + sampler))) {
      ++files;
      EXPECT_EQ(
          read_bytes(e.path()),
          read_bytes(fs::path(work_->file(std::string("two_") + sampler)) / e.path().filename()))
          << e.path().filename();
    }
    // The count guards the loop above, which compares only files it finds: a run that wrote too
    // few would otherwise pass. An added output file changes these numbers.
    EXPECT_EQ(files, std::string(sampler) == "lhs" ? 8 : 10);
  }
}

// The ensemble runs once, the values it drew are read from members.csv, and each member is run
// again as a plain run. Every statistic is then formed here from those maps, without the
// ensemble's own code.
TEST_F(Ensemble, PercentilesExceedanceAndMeansEqualThoseOfPlainRuns) {
  const int members = 6;
  const ProgramRun r =
      run("stats", {"--sampler", "lhs", "--members", std::to_string(members), "--seed", "3",
                    "--limit", "leakage:2:20", "--threads", "2", "--report", "2,9-10"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = read_csv_rows(fs::path(work_->file("stats")) / "members.csv");
  // Row 0 is the header, so row m is member m; the size is settled before any row is indexed.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(members) + 1);
  EXPECT_EQ(rows[0][1], "curve number");
  EXPECT_EQ(rows[0][2], "layer 1 conductivity");
  EXPECT_EQ(rows[0][7], "recharge_mean");
  EXPECT_EQ(rows[0].back(), "cells_above_limit");
  // Each member run plainly with its values, as a design file holds them.
  std::vector<PlainMaps> plain;
  for (int m = 1; m <= members; ++m) {
    // The multiplier is kept in double, as the product is formed in double; the conductivity is
    // read as the float that goes into the record.
    const double multiplier = std::stod(rows[static_cast<std::size_t>(m)][1]);
    const float conductivity = std::strtof(rows[static_cast<std::size_t>(m)][2].c_str(), nullptr);
    EXPECT_GE(multiplier, 0.85);
    EXPECT_LE(multiplier, 1.08);
    plain.push_back(plain_run(
        work_->path() / ("member" + std::to_string(m)), design_file([&](int, auto& rec) {
          const float cn = field(rec[0], kCurveNumber);
          set(rec[0], kCurveNumber, static_cast<float>(static_cast<double>(cn) * multiplier));
          set(rec[0], conductivity_column(1), conductivity);
        })));
  }
  const fs::path nc = fs::path(work_->file("stats")) / "ensemble.nc";
  const std::vector<float> p05 = grid_variable(nc, "recharge_p05"),
                           p50 = grid_variable(nc, "recharge_p50"),
                           p95 = grid_variable(nc, "recharge_p95"),
                           leak95 = grid_variable(nc, "leakage_p95"),
                           exceed = grid_variable(nc, "exceedance_probability");
  // Filled cell by cell in the loop below and compared with members.csv only after it, when all
  // cells have been counted.
  std::vector<int> above(static_cast<std::size_t>(members), 0);
  for (std::size_t c = 0; c < kCells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c + 1));
    std::vector<double> v;
    int over = 0;
    for (int m = 0; m < members; ++m) {
      const PlainMaps& pm = plain[static_cast<std::size_t>(m)];
      v.push_back(pm.mean[c][4]);
      // The largest 2-year mean of the leakage (the recharge of a cell with a liner).
      double worst = -1;
      // Three years hold two windows, years 1-2 and 2-3. Leakages of 10, 24 and 18 mm would give
      // means of 17 and 21, so the worst is 21 and lies above the limit of 20.
      for (int y = 0; y + 2 <= kYears; ++y)
        worst = std::max(worst, (static_cast<double>(pm.annual[c][static_cast<std::size_t>(y)][4]) +
                                 pm.annual[c][static_cast<std::size_t>(y) + 1][4]) /
                                    2);
      // A window mean of exactly 20 does not count. One hit adds to both tallies: `over` counts
      // the members for this cell, `above` the cells for this member.
      if (pm.liner[c] == 1 && worst > 20) {
        ++over;
        ++above[static_cast<std::size_t>(m)];
      }
    }
    // After this the values are in order of size and no longer belong to the member of their
    // index.
    std::sort(v.begin(), v.end());
    // Linear between the closest ranks, h = (n - 1) p: 0.25, 2.5, 4.75.
    auto at = [&](double h) {
      // For h = 4.75, i is 4 and the result lies three quarters of the way from v[4] to v[5]:
      // between 10 and 12 that is 11.5. The min keeps the upper neighbour inside the vector when h
      // is the last rank.
      const std::size_t i = static_cast<std::size_t>(h);
      return v[i] + (h - static_cast<double>(i)) * (v[std::min(i + 1, v.size() - 1)] - v[i]);
    };
    // Interpolated in double and rounded to float only at the end; the comparison is exact, so
    // rounding earlier could break it.
    EXPECT_EQ(p05[c], static_cast<float>(at(0.25)));
    EXPECT_EQ(p50[c], static_cast<float>(at(2.5)));
    EXPECT_EQ(p95[c], static_cast<float>(at(4.75)));
    if (plain[0].liner[c] == 1) {
      EXPECT_EQ(leak95[c], p95[c]);
      // With 2 of 6 members above the limit this is 0.333..., rounded to float.
      EXPECT_EQ(exceed[c], static_cast<float>(over) / members);
    } else {
      // -9999 marks a cell without a value, to be told apart from a probability of 0.
      EXPECT_EQ(leak95[c], -9999.0f);
      EXPECT_EQ(exceed[c], -9999.0f) << "not judged: no liner";
    }
  }
  // Keeps the comparisons above from being empty: without any cell over the limit, zeros
  // everywhere would match.
  EXPECT_GT(*std::max_element(exceed.begin(), exceed.end()), 0.0f);
  // Each member's region means, and its cells above the limit.
  for (int m = 0; m < members; ++m) {
    SCOPED_TRACE("member " + std::to_string(m + 1));
    const auto& row = rows[static_cast<std::size_t>(m) + 1];
    for (int q = 0; q < 6; ++q) {
      double sum = 0;
      for (std::size_t c = 0; c < kCells; ++c)
        sum += plain[static_cast<std::size_t>(m)].mean[c][static_cast<std::size_t>(q)];
      // The mean has been through text and is summed here in a fixed order, so it is compared
      // within 1e-8 of its size; the added 1e-9 keeps the tolerance above zero for means near
      // zero.
      EXPECT_NEAR(std::stod(row[static_cast<std::size_t>(3 + q)]), sum / kCells,
                  1e-8 * std::fabs(sum / kCells) + 1e-9)
          << kNames[q];
    }
    EXPECT_EQ(std::stoi(row.back()), above[static_cast<std::size_t>(m)]);
  }
  // --report: the members' values of cells 2, 9 and 10, those of the plain
  // runs bit for bit.
  const auto cell_rows = read_csv_rows(fs::path(work_->file("stats")) / "cell_members.csv");
  const std::size_t n = members;
  // A header and 3 cells of 6 members each: 19 rows.
  ASSERT_EQ(cell_rows.size(), 1 + 3 * n);
  EXPECT_EQ(cell_rows[0][0], "cell");
  EXPECT_EQ(cell_rows[0][8], "recharge_mean");
  EXPECT_EQ(cell_rows[0].back(), "window_mean_max");
  for (std::size_t i = 1; i < cell_rows.size(); ++i) {
    const auto& row = cell_rows[i];
    const std::size_t c = static_cast<std::size_t>(std::stoi(row[0]) - 1);
    const int m = std::stoi(row[3]);
    // Rows go cell by cell, with the members in order within each: rows 1-6 are cell 2, 7-12 cell
    // 9 and 13-18 cell 10. Row 8 is thus cell 9, member (8 - 1) % 6 + 1 = 2.
    EXPECT_EQ(row[0], std::to_string(i <= n ? 2 : i <= 2 * n ? 9 : 10));
    EXPECT_EQ(m, static_cast<int>((i - 1) % n) + 1);
    // The table must print enough digits for strtof to give back the same float.
    for (int q = 0; q < 6; ++q)
      EXPECT_TRUE(
          same_bits(std::strtof(row[4 + static_cast<std::size_t>(q)].c_str(), nullptr),
                    plain[static_cast<std::size_t>(m - 1)].mean[c][static_cast<std::size_t>(q)]))
          << "cell " << c + 1 << ", member " << m << ", " << kNames[q];
  }
}

// --climate: each cell has its station's weather, loaded once. Record r has
// station (r - 1) mod 3, the first of which is the example's own weather:
// those cells' members are the members without --climate, the others'
// are not.
TEST_F(Ensemble, StationsGiveEachCellItsWeather) {
  const StationFolder stations(three_stations());
  std::vector<std::string> args{"--sampler", "lhs",     "--members", "4",        "--seed",
                                "5",         "--cells", "1-6",       "--report", "all"};
  const ProgramRun plain = run("no_stations", args);
  const std::vector<std::string> options = stations.options();
  // The options are added only after the first run. The seed and all else stay the same, so both
  // runs draw the same members and differ in the weather alone.
  args.insert(args.end(), options.begin(), options.end());
  const ProgramRun with = run("stations", args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_NE(with.err.find("each cell has the weather of its station"), std::string::npos)
      << with.err;
  const auto a = read_csv_rows(fs::path(work_->file("no_stations")) / "cell_members.csv");
  const auto b = read_csv_rows(fs::path(work_->file("stations")) / "cell_members.csv");
  // A header and 6 cells of 4 members: 25 rows.
  ASSERT_EQ(a.size(), 1u + 6 * 4);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 1; i < a.size(); ++i) {
    const int record = std::stoi(a[i][1]);
    SCOPED_TRACE("record " + std::to_string(record) + ", member " + a[i][3]);
    // Records 1 and 4 must match in the whole row; 2, 3, 5 and 6 must differ in column 4, the mean
    // precipitation.
    if ((record - 1) % 3 == 0)
      EXPECT_EQ(a[i], b[i]);
    else
      EXPECT_NE(a[i][4], b[i][4]) << "the precipitation of another station";
  }
}

// Every member's weather changed as read: the identity table gives the
// files of an ensemble without it; doubling the precipitation doubles every
// member's mean annual precipitation (a power of two scales every sum
// exactly) and says so in the NetCDF's comment.
TEST_F(Ensemble, AClimateChangeChangesEveryMembersWeather) {
  // Writes twelve months in which only the precipitation factor varies; an offset of 0 and a solar
  // factor of 1 leave the rest alone. The stream is a temporary, so the file is closed before its
  // path is returned.
  auto table = [&](const std::string& name, const std::string& factor) {
    std::string t = "month,precipitation_factor,temperature_offset,solar_factor\n";
    for (int m = 1; m <= 12; ++m) t += std::to_string(m) + "," + factor + ",0,1\n";
    std::ofstream(work_->file(name), std::ios::binary) << t;
    return work_->file(name);
  };
  const std::vector<std::string> args{"--sampler", "lhs",     "--members", "3",        "--seed",
                                      "7",         "--cells", "1-4",       "--report", "all"};
  auto with = [&](const std::string& out, const std::string& file) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--climate-change", file});
    return run(out, a);
  };
  const ProgramRun plain = run("as_read", args);
  const ProgramRun identity = with("identity", table("identity.csv", "1"));
  const ProgramRun doubled = with("doubled", table("doubled.csv", "2"));
  for (const ProgramRun* r : {&plain, &identity, &doubled}) ASSERT_EQ(r->status, 0) << r->err;
  // A table without effect is reported but is no error: the status was 0 above.
  EXPECT_NE(identity.err.find("changes nothing"), std::string::npos) << identity.err;
  // The comparison takes in ensemble.nc, so an identity table may not leave a note in the file
  // either.
  for (const auto& e : fs::directory_iterator(work_->file("as_read")))
    EXPECT_EQ(read_bytes(e.path()),
              read_bytes(fs::path(work_->file("identity")) / e.path().filename()))
        << e.path().filename();
  const auto a = read_csv_rows(fs::path(work_->file("as_read")) / "cell_members.csv");
  const auto b = read_csv_rows(fs::path(work_->file("doubled")) / "cell_members.csv");
  ASSERT_EQ(a.size(), 1u + 4 * 3);
  ASSERT_EQ(b.size(), a.size());
  // Makes sure that column 4 is the precipitation before the loop relies on it.
  ASSERT_EQ(a[0][4], "precipitation_mean");
  for (std::size_t i = 1; i < a.size(); ++i)
    EXPECT_EQ(std::stof(b[i][4]), 2 * std::stof(a[i][4])) << "row " << i;
  // The comment's text is searched for in the raw bytes of the file, which needs no NetCDF call.
  const std::string nc = read_bytes(fs::path(work_->file("doubled")) / "ensemble.nc");
  EXPECT_NE(nc.find("changed as read by the climate change"), std::string::npos);
}

TEST_F(Ensemble, ParametersThatDoNotFitTheCellsAreLocatedErrors) {
  // `table` is the line below the header, which is why the messages speak of p2.csv:2. Each text
  // in `message` must occur somewhere in the error output.
  struct Case {
    const char* name;
    const char* table;
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  // The numbers are chosen to fail: 85 * 1.2 = 102 is above 100, a field capacity of at most 0.06
  // lies below the wilting point of 0.095, and 9 members cannot be split into trajectories of 2.
  const std::vector<Case> cases{
      {"a multiplier that takes a cell out of the field's range",
       "curve number,,multiplier,uniform,0.9,1.2\n",
       {},
       {"p2.csv:2: curve number x ", "DESIGN.DAT:", ": cell 20 (85) is ",
        "outside the field's range: expected above 0 and at most 100"}},
      {"a layer that cells do not have",
       "layer 12 conductivity,,value,uniform,1e-4,1e-3\n",
       {},
       {"p2.csv:2: layer 12 conductivity: ", "DESIGN.DAT:1: cell 1 has 3 layers"}},
      {"a class without the side file of land classes",
       "curve number,2,value,uniform,60,80\n",
       {},
       {"varies fields of land classes", "DESIGN.DAT.classes, written by lysim-design"}},
      {"a member whose record does not pass the checks of a run",
       "layer 1 field capacity,,value,uniform,0.0,0.06\n",
       {},
       {"member 1, cell 1 (record 1): ", "DESIGN.DAT:1: cell 1, layer 1: wilting point 0.095",
        "are too close together to form a soil-water curve",
        "(the record with the member's values does not pass the checks of a run)"}},
      {"members that make no whole Morris trajectories",
       "curve number,,value,uniform,60,80\n",
       {"--sampler", "morris"},
       {"--members 9: a Morris design of 1 parameter runs trajectories of 2 members",
        "8 or 10 members make whole trajectories"}},
      {"--report naming a cell the ensemble does not have",
       "curve number,,value,uniform,60,80\n",
       {"--report", "3,41"},
       {"--report names cell 41, but the ensemble has 40 cells"}},
      {"a limit of no quantity",
       "curve number,,value,uniform,60,80\n",
       {"--limit", "seepage:5:20"},
       {"--limit seepage:5:20: expected QUANTITY:YEARS:MM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is written anew under the same name for each case, so it must be in place before
    // the program runs.
    work_->write("p2.csv", std::string("field,class,kind,distribution,a,b\n") + c.table);
    std::vector<std::string> args{run_dir(),  "--parameters",     work_->file("p2.csv"),
                                  "--output", work_->file("bad"), "--members",
                                  "9",        "--seed",           "1"};
    // The default sampler is added only where the case brings none, so that --sampler is not given
    // twice.
    if (std::find(c.args.begin(), c.args.end(), "--sampler") == c.args.end())
      args.insert(args.end(), {"--sampler", "lhs"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun r = ensemble_program(args);
    EXPECT_EQ(r.status, 1);
    for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    // All cases share this folder name, so one case that created it would make the later ones fail
    // as well.
    EXPECT_FALSE(fs::exists(work_->file("bad"))) << "nothing is written";
  }
}

TEST_F(Ensemble, AnOutputFolderHoldingAnInputUnderAnOutputsNameIsRefused) {
  // The parameters table kept in the output folder as members.csv, and as
  // morris.csv: the ensemble would replace it with its own table.
  for (const char* name : {"members.csv", "morris.csv"}) {
    SCOPED_TRACE(name);
    const std::string dir = work_->file(std::string("keep_") + name);
    // The folder has to exist before the table is written into it.
    fs::create_directories(dir);
    const std::string text =
        "field,class,kind,distribution,a,b\ncurve number,,value,uniform,60,80\n";
    const std::string table = work_->write(std::string("keep_") + name + "/" + name, text);
    const ProgramRun r =
        ensemble_program({run_dir(), "--parameters", table, "--sampler", "lhs", "--members", "2",
                          "--seed", "1", "--cells", "2", "--output", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("which is the parameters table (--parameters) " + table),
              std::string::npos)
        << r.err;
    // The refusal must come before any writing: the table keeps its bytes, and it is still the
    // single entry of the folder.
    EXPECT_EQ(read_bytes(table), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace lysim::testing
