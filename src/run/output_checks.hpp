#pragma once
// The file names of OUTPARAM.DAT checked before a file is opened: every
// name can be a file, every output can be written, and no output is an
// input, another output or a file the run keeps for itself (the journal,
// the map values, the maps), since writing it would destroy that file.
#include <string>
#include <vector>

#include "run/run_files.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

// A file the run writes besides its fourteen outputs, and what it is
// ("the run's journal").
struct RunOwnFile {
  std::string path;
  std::string what;
};

// The files of that kind in the run folder `dir`: the journal and the file
// it is written to first, the map values file and the lock of the folder.
std::vector<RunOwnFile> run_own_files(const std::string& dir);

// The file names of OUTPARAM.DAT in `dir`, lines 1 to 4 (the inputs) and 6
// to 19 (the outputs): none is blank or holds a NUL byte (which would name
// another file). Throws InputError listing every bad line.
void check_file_names(const RunParameters& p, const std::string& dir);

// Before any output is opened or emptied: no output is the run parameter
// file, an input of lines 1 to 4 or of `weather` (the files of stations
// that replace those of lines 1 to 3), another output or one of `own`, and
// no input is one of `own`. Files are compared by their paths with symbolic
// links, `.` and `..` resolved, and, where they exist, by device and inode
// (hard links). Outputs that are devices (/dev/null) may be shared. Then
// every output is opened for writing without being emptied (a new run
// creates the missing ones; a resumed run leaves a missing one to its own
// check), so that a folder, a missing folder or a file that cannot be
// written is found for all of them at once. Throws InputError naming every
// problem with its line; the outputs it created are then removed again.
void check_outputs(const RunParameters& p, const std::string& dir,
                   const std::vector<RunOwnFile>& own, OutputMode mode,
                   const std::vector<ClimateFile>& weather = {});

}  // namespace lysim
