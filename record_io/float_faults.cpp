#include "record_io/float_faults.h"

#include <fenv.h>  // feenableexcept and fegetexcept (GNU)

#include "record_io/record_io.h"
#include "record_io/report.h"
#include "record_io/testing.h"

namespace rio {
namespace detail {

bool checking_flags = false;
thread_local constinit int masked_depth = 0;

}  // namespace detail

namespace {

constexpr int run_faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
bool traps_refused_for_testing = false;

// The fault to name when one check finds several flags raised. A division by
// zero or an overflow gives an infinity, from which an invalid operation can
// follow (inf - inf, 0 * inf), never the other way round; an invalid
// operation gives a NaN, which raises nothing more.
int first_fault(int raised) {
  if (raised & FE_DIVBYZERO) return math_err::divide_by_zero;
  if (raised & FE_OVERFLOW) return math_err::overflow;
  return math_err::invalid;
}

}  // namespace

namespace detail {

// Called by start_run: the traps where the processor takes them, else the
// checks.
void arm_float_faults() {
  std::feclearexcept(FE_ALL_EXCEPT);
  checking_flags = false;
  if (!traps_refused_for_testing && feenableexcept(run_faults) != -1 &&
      (fegetexcept() & run_faults) == run_faults)
    return;
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  checking_flags = true;
}

}  // namespace detail

bool faults_end_run() { return detail::checking_flags || (fegetexcept() & run_faults) != 0; }

void check_float_faults() {
  if (!checks_flags()) return;
  const int raised = std::fetestexcept(run_faults);
  if (raised != 0) fatal_math(first_fault(raised));
}

float rounded_and_checked(double value) {
  // Stored before the flags are read, so that the rounding cannot be moved
  // past the check.
  volatile float stored = static_cast<float>(value);
  check_float_faults();
  return stored;
}

MaskedFaults::MaskedFaults() {
  std::feholdexcept(&saved_);
  ++detail::masked_depth;
}

MaskedFaults::~MaskedFaults() {
  --detail::masked_depth;
  std::fesetenv(&saved_);
}

void leave_traps_off_for_testing(bool off) { traps_refused_for_testing = off; }

}  // namespace rio
