#include "record_io/float_faults.h"

#include <cfenv>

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
bool traps_refused = false;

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

bool traps_refused_for_testing() { return traps_refused; }

void check_flags_instead(bool on) {
  std::feclearexcept(FE_ALL_EXCEPT);
  checking_flags = on;
}

}  // namespace detail

bool faults_end_run() { return detail::checking_flags || enabled_traps() != 0; }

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

void leave_traps_off_for_testing(bool off) { traps_refused = off; }

}  // namespace rio
