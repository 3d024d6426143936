// Maps that cannot or may not be written, on the real program: a lattice
// beyond the limit and a maps folder that cannot hold the maps are refused
// before the run, leaving every file as it was; maps whose writing fails (a
// full file system, a file size limit) or is stopped by SIGTERM leave no
// part of a file, the earlier maps, the output files, the journal and the
// map values, and a resume then writes the maps without running a cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "base/errors.hpp"
#include "cli/cli.hpp"
#include "maps/map_grid.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"
#include "support/program_process.hpp"

namespace lysim::testing {
namespace {

// Every file under `dir` (relative path -> bytes).
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_bytes(e.path());
  return files;
}

// The files that differ between two such sets, by name.
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names.push_back(name + " (only in the second)");
  return names;
}

// The names in `dir`, hidden ones included.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The example's design file with the first line of each record given: its
// x and y (columns 11-30) replaced where `places` names the record (1-based).
std::string design_with(const std::map<int, std::pair<std::string, std::string>>& places,
                        std::size_t records) {
  std::vector<std::string> lines = example_lines();
  for (const auto& [record, xy] : places) {
    char field[32];
    std::snprintf(field, sizeof field, "%10s%10s", xy.first.c_str(), xy.second.c_str());
    lines[static_cast<std::size_t>(record - 1)].replace(10, 20, field);
  }
  return joined(lines, records);
}

// lysim in a process of its own (a library's crash must show as one):
// `options` before the run folder, `after` behind it; console and messages
// go to files in the folder. Returns the exit status, or 128 + the signal
// that ended it.
struct Program {
  fs::path dir;
  std::string prefix;  // shell commands before the program (limits, traps)

  int run(const std::string& options, const std::string& after = "") const {
    const std::string command = prefix + " " + LYSIM_EXECUTABLE + " --yes --quiet " + options +
                                " " + dir.string() + " " + after + " >" + out_path() + " 2>" +
                                err_path() + " </dev/null";
    return ProgramProcess::run({"/bin/sh", "-c", command});
  }
  std::string out_path() const { return (dir / "console.txt").string(); }
  std::string err_path() const { return (dir / "stderr.txt").string(); }
  std::string err() const { return read_bytes(err_path()); }
  std::string out() const { return read_bytes(out_path()); }
};

// A folder with the example's inputs and the outputs of an earlier run of
// its first two cells.
struct RunFolder {
  ScratchDir dir;
  RunFolder() {
    copy_inputs(example_dir(), dir.path());
    EXPECT_EQ(lysim({"--cells", "2"}), 0);
  }
  // lysim in this process, on this folder: `args` before the folder,
  // `after` behind it.
  int lysim(std::vector<std::string> args, const std::vector<std::string>& after = {},
            std::string* err_text = nullptr) const {
    args.insert(args.begin(), {"lysim", "--yes", "--quiet"});
    args.push_back(dir.path().string());
    args.insert(args.end(), after.begin(), after.end());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    std::ostringstream out, err;
    const int status = lysim_main(static_cast<int>(argv.size()), argv.data(), in, out, err, false);
    if (err_text) *err_text = err.str();
    return status;
  }
};

struct RefusalCase {
  const char* name;
  std::string design;                 // the design file's text; empty: the example's
  std::vector<std::string> before;    // options before the run folder
  std::vector<std::string> after;     // behind it (--maps=...)
  std::vector<std::string> expected;  // in the message
  const char* folder = nullptr;       // made in the run folder first
};

// Refused before the run: status 1, the message, and every file of the
// folder (inputs, the earlier run's outputs) as it was, nothing added.
TEST(MapsBeforeTheRun, LatticesBeyondTheLimitAndFoldersThatCannotHoldTheMapsAreRefused) {
  // The example's cell 1 is centred at x 550125, y 5273125.
  const std::vector<RefusalCase> cases{
      {"two cells 2.5e6 m apart in x and y: 10^8 places",
       design_with({{2, {"3050125.0", "2773125.0"}}}, 2),
       {"--cells", "2"},
       {"--maps"},
       {"DESIGN.DAT: the cells lie on a lattice of 10,001 columns x 10,001 rows of 250 m, "
        "100,020,001 places, more than the 100,000,000 places the maps may have "
        "(--maps-max-cells N raises the limit)",
        "each grid slice of the maps would take 0.4 GB of memory, and their 186 slices 74.4 GB",
        "west, north: cell 1 (line 1, x 550125.0, y 5273125.0)",
        "east, south: cell 2 (line 2, x 3050125.0, y 2773125.0)"}},
      {"the example's 8 x 5 lattice, one place over the limit",
       "",
       {"--cells", "all", "--maps-max-cells", "39"},
       {"--maps"},
       {"8 columns x 5 rows of 250 m, 40 places, more than the 39 places"}},
      {"a file where the maps folder should be",
       "",
       {"--cells", "2"},
       {"--maps=DESIGN.DAT"},
       {"maps: the maps folder /", "/DESIGN.DAT is not a folder (/", "/DESIGN.DAT is a file)"}},
      {"the maps folder below a file",
       "",
       {"--cells", "2"},
       {"--maps=DESIGN.DAT/maps"},
       {"/DESIGN.DAT/maps cannot be made: /", "/DESIGN.DAT is not a folder"}},
      {"a folder where a map file should be",
       "",
       {"--cells", "2"},
       {"--maps"},
       {"lysim_maps.nc is a folder, where a map file belongs"},
       "maps/lysim_maps.nc"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunFolder f;
    if (!c.design.empty()) f.dir.write("DESIGN.DAT", c.design);
    if (c.folder) fs::create_directories(f.dir.path() / c.folder);
    const auto before = files_of(f.dir.path());
    const auto names = names_in(f.dir.path());
    std::vector<std::string> after;
    for (const std::string& a : c.after)  // a maps folder relative to the run folder
      after.push_back(a.rfind("--maps=", 0) == 0 ? "--maps=" + (f.dir.path() / a.substr(7)).string()
                                                 : a);
    std::string err;
    EXPECT_EQ(f.lysim(c.before, after, &err), 1);
    for (const std::string& e : c.expected) EXPECT_NE(err.find(e), std::string::npos) << err;
    EXPECT_EQ(differing(files_of(f.dir.path()), before), std::vector<std::string>{});
    EXPECT_EQ(names_in(f.dir.path()), names);
  }
}

// The limit counts places, not cells, and holds at its figure; however
// high it is raised, a raster has at most 2^31 - 1 columns or rows.
TEST(MapsBeforeTheRun, TheLatticeLimitCountsPlacesNotCells) {
  // Two cells at opposite corners of a 3 x 4 lattice: 12 places.
  const std::vector<maps::CellPlace> cells{{1, 1, 125, 125}, {2, 2, 625, -625}};
  maps::LatticeLimit limit;
  limit.max_places = 12;
  const maps::MapGrid g = maps::make_map_grid(cells, "DESIGN.DAT", limit);
  EXPECT_EQ(g.columns, 3);
  EXPECT_EQ(g.rows, 4);
  limit.max_places = 11;
  limit.years = 20;
  limit.series = false;
  std::string m = message_of([&] { maps::make_map_grid(cells, "DESIGN.DAT", limit); });
  EXPECT_NE(m.find("3 columns x 4 rows of 250 m, 12 places, more than the 11 places"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("their 144 slices"), std::string::npos) << m;  // 20 x 6 + 3 x 6 + 6 layers

  const std::vector<maps::CellPlace> far{{1, 1, 0, 0}, {2, 3, 8.192e12, 0}};
  limit.max_places = std::int64_t{1} << 60;
  m = message_of([&] { maps::make_map_grid(far, "DESIGN.DAT", limit); });
  for (const char* e : {"32,768,000,001 columns x 1 rows", "more than the 2,147,483,647 columns",
                        "west, north, south: cell 1 (line 1, x 0.0, y 0.0)",
                        "east: cell 2 (line 3, x 8192000000000.0, y 0.0)"})
    EXPECT_NE(m.find(e), std::string::npos) << m;
}

// A mounted file system of its own, unmounted when the object goes; not
// mounted where the test may not mount (not root, a container).
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& at, const std::string& size) : at_(at) {
    fs::create_directories(at);
    const std::string command =
        "mount -t tmpfs -o size=" + size + " tmpfs " + at.string() + " 2>/dev/null";
    mounted_ = ProgramProcess::run({"/bin/sh", "-c", command}) == 0;
  }
  ~SmallFileSystem() { unmount(); }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  void unmount() {
    if (mounted_) mounted_ = ProgramProcess::run({"umount", at_.string()}) != 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

struct FailureCase {
  const char* name;
  const char* prefix;       // shell commands before the program
  const char* small_fs;     // size of a file system mounted for the maps; null: none
  const char* failed_file;  // the file the message names
};

class MapsThatCannotBeWritten : public ::testing::TestWithParam<FailureCase> {};

// The run of the example's 40 cells fails on its maps: status 1 (not a
// crash), the file named, no part of a map left, the earlier maps and the
// output files (those of a run that writes its maps) as they were, and the
// journal and map values kept; once the cause is gone, a resume writes the
// maps, the same bytes as the run's, without running a cell again, and
// removes the journal and the map values.
TEST_P(MapsThatCannotBeWritten, AreAnErrorAndAResumeWritesThem) {
  const FailureCase& c = GetParam();
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  const fs::path maps = work.path() / "maps";
  std::optional<SmallFileSystem> small;
  if (c.small_fs) {
    small.emplace(maps, c.small_fs);
    if (!small->mounted()) GTEST_SKIP() << "no file system may be mounted here";
  }
  fs::create_directories(maps);
  std::ofstream(maps / "lysim_maps.nc") << "the maps of an earlier run\n";
  std::ofstream(maps / "recharge_map.png") << "the page of an earlier run\n";
  const auto earlier = files_of(maps);

  // Everything a run writes but the detailed report, so that the files
  // fit the file size limit and the maps do not.
  const std::string options = "--cells all --report none --threads 2";
  ScratchDir ref;
  copy_inputs(example_dir(), ref.path());
  ASSERT_EQ((Program{ref.path(), ""}.run(options, "--maps")), 0);

  Program run{work.path(), c.prefix};
  EXPECT_EQ(run.run(options, "--maps"), 1) << run.err();
  const std::string err = run.err();
  EXPECT_NE(err.find("lysim: maps: writing " + (maps / c.failed_file).string() + " failed"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("the output files hold every cell; the maps were neither written nor "
                     "replaced (no part of a map is left); once the cause is removed, lysim "
                     "--resume " +
                     work.path().string() + " --maps writes them"),
            std::string::npos)
      << err;
  EXPECT_EQ(differing(files_of(maps), earlier), std::vector<std::string>{});
  EXPECT_EQ(names_in(maps), (std::vector<std::string>{"lysim_maps.nc", "recharge_map.png"}));
  for (const std::string& f : kRunOutputs)
    EXPECT_TRUE(read_bytes(work.path() / f) == read_bytes(ref.path() / f)) << f;
  EXPECT_TRUE(fs::exists(work.path() / "lysim.journal"));
  EXPECT_TRUE(fs::exists(work.path() / "lysim.mapvalues"));

  if (small) {
    small->unmount();
    ASSERT_FALSE(small->mounted());
  }
  const Program resume{work.path(), ""};
  EXPECT_EQ(resume.run("--resume --report none", "--maps"), 0) << resume.err();
  EXPECT_EQ(resume.out().find("maille  "), std::string::npos) << "no cell runs again";
  EXPECT_EQ(differing(files_of(maps), files_of(ref.path() / "maps")), std::vector<std::string>{});
  for (const std::string& f : kRunOutputs)
    EXPECT_TRUE(read_bytes(work.path() / f) == read_bytes(ref.path() / f)) << f;
  EXPECT_FALSE(fs::exists(work.path() / "lysim.journal"));
  EXPECT_FALSE(fs::exists(work.path() / "lysim.mapvalues"));
}

INSTANTIATE_TEST_SUITE_P(Maps, MapsThatCannotBeWritten,
                         ::testing::Values(
                             // The series files (98.5 kB) fit in 240 blocks of 512 bytes, the
                             // NetCDF file (185 kB) does not.
                             FailureCase{"file_size_limit", "trap \"\" XFSZ; ulimit -f 240;",
                                         nullptr, "lysim_maps.nc"},
                             FailureCase{"full_file_system", "", "60k", "lysim_maps.nc"}),
                         CaseName());

// SIGTERM while the maps of two cells 700 x 700 places apart are written:
// the writing ends at once (status 143), leaving no part of a map, the
// earlier maps, and the journal and map values for a resume.
TEST(MapsStopped, BySigtermWhileWrittenLeaveTheEarlierMaps) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  work.write("DESIGN.DAT", design_with({{2, {"724875.0", "5098375.0"}}}, 2));
  const fs::path maps = work.path() / "maps";
  fs::create_directories(maps);
  std::ofstream(maps / "lysim_maps.nc") << "the maps of an earlier run\n";
  const auto earlier = files_of(maps);
  // The program in the background, the signal once its NetCDF file is
  // under way (under a temporary name).
  const std::string script = std::string(LYSIM_EXECUTABLE) + " --yes --quiet --cells 2 " +
                             work.path().string() + " --maps >/dev/null 2>" +
                             work.file("stderr.txt") + " & pid=$!; while ! ls " + maps.string() +
                             "/.lysim_maps.nc.* >/dev/null 2>&1 && kill -0 $pid; do sleep 0.01; "
                             "done; kill -TERM $pid; wait $pid";
  EXPECT_EQ(ProgramProcess::run({"/bin/sh", "-c", script}), 143);
  const std::string err = read_bytes(work.path() / "stderr.txt");
  EXPECT_NE(err.find("lysim: stopped by SIGTERM while writing the maps: the output files hold "
                     "every cell; the maps were neither written nor replaced; to write them: "
                     "lysim --resume " +
                     work.path().string() + " --maps"),
            std::string::npos)
      << err;
  EXPECT_EQ(differing(files_of(maps), earlier), std::vector<std::string>{});
  EXPECT_EQ(names_in(maps), std::vector<std::string>{"lysim_maps.nc"});
  EXPECT_TRUE(fs::exists(work.path() / "lysim.journal"));
  EXPECT_TRUE(fs::exists(work.path() / "lysim.mapvalues"));
}

}  // namespace
}  // namespace lysim::testing
