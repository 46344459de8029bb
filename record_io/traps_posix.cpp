// The floating-point traps on POSIX hosts: SIGFPE and the fe*except calls.
#include "record_io/traps.h"

#include <fenv.h>
#include <signal.h>

#include "record_io/record_io.h"
#include "record_io/float_faults.h"
#include "record_io/report.h"

namespace rio::detail {
namespace {

int fault_number(int si_code) {
  switch (si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: return math_err::divide_by_zero;
    case FPE_FLTOVF: return math_err::overflow;
    default: return math_err::invalid;
  }
}

void on_floating_point_trap(int, siginfo_t* info, void*) {
  // Returning would repeat the faulting instruction: the run ends here.
  fedisableexcept(FE_ALL_EXCEPT);
  fatal_math_from_signal(fault_number(info != nullptr ? info->si_code : 0));
}

}  // namespace

void set_up_traps() {
  // A file grown past the size limit, or output to a reader that has gone,
  // gives a failing write and the fatal error report instead of a silent end.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);

  struct sigaction action {};
  action.sa_sigaction = on_floating_point_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);

  // Where the traps cannot be enabled (most ARM processors), the run checks
  // the exception flags instead (float_faults.h).
  feclearexcept(FE_ALL_EXCEPT);
  constexpr int run_faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  const bool trapping = !traps_refused_for_testing() && feenableexcept(run_faults) != -1 &&
                        (fegetexcept() & run_faults) == run_faults;
  if (!trapping) fedisableexcept(FE_ALL_EXCEPT);
  check_flags_instead(!trapping);
}
}  // namespace rio::detail

namespace rio {

static_assert(sizeof(fenv_t) <= 128, "MaskedTraps keeps a fenv_t");

MaskedTraps::MaskedTraps() { feholdexcept(reinterpret_cast<fenv_t*>(saved_)); }
MaskedTraps::~MaskedTraps() { fesetenv(reinterpret_cast<const fenv_t*>(saved_)); }

int enabled_traps() { return fegetexcept() & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

}  // namespace rio
