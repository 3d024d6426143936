#pragma once
// The run folder of the ensemble tests: the Seattle example, and a table
// that varies the curve number of every cell and the conductivity of the
// first layer (which every record has), in a scratch folder.
#include "support/case_files.hpp"

namespace lysim::testing {

inline void prepare_ensemble_run(const ScratchDir& work) {
  fs::create_directories(work.path() / "run");
  copy_inputs(example_dir(), work.path() / "run");
  work.write("p.csv",
             "field,class,kind,distribution,a,b\n"
             "curve number,,multiplier,uniform,0.85,1.08\n"
             "layer 1 conductivity,,value,log-uniform,5e-05,2e-3\n");
}

}  // namespace lysim::testing
