// The hallview run, for main and for the tests that run it in their own
// process: reads the mesh file, the result file, the arrival list and the
// plan with its seats' files that are there, draws every picture, then
// writes them and says so. Every fault ends the run with the fatal report.
#pragma once

namespace hall {

void run_hallview();

}  // namespace hall
