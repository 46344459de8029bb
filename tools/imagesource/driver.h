// The imagesource run, for main and for the tests that run it in their own
// process. Every fault ends the run with the fatal report.
#pragma once

#include "options.h"

namespace imagesource {

void run_imagesource(const Options& options);

}  // namespace imagesource
