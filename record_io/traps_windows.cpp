// The floating-point traps on Windows: the processor's exceptions are
// unmasked through the C runtime's control word, and a vectored exception
// handler, which sees every thread's exceptions first, turns a
// floating-point one into the report.
#include <windows.h>

#include <float.h>

#include <cfenv>
#include <cstdio>

#include "record_io/record_io.h"
#include "record_io/float_faults.h"
#include "record_io/report.h"
#include "record_io/traps.h"

namespace rio {
namespace {

constexpr unsigned int trap_masks = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;

// SSE status flags (MXCSR bits 0, 2, 3) and their masks (bits 7, 9, 10).
constexpr DWORD mxcsr_invalid = 0x01, mxcsr_divide = 0x04, mxcsr_overflow = 0x08;

// A packed SSE operation may report several faults as one; the flags of the
// unmasked ones tell which.
int fault_of_multiple_traps(DWORD mxcsr) {
  const DWORD unmasked = ~(mxcsr >> 7) & mxcsr;
  if (unmasked & mxcsr_invalid) return math_err::invalid;
  if (unmasked & mxcsr_divide) return math_err::divide_by_zero;
  if (unmasked & mxcsr_overflow) return math_err::overflow;
  return math_err::invalid;
}

// The report's number for a processor exception, or 0 when it is none of
// the arithmetic faults (then the handler passes it on).
int fault_number(const EXCEPTION_POINTERS& e) {
  switch (e.ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW: return math_err::divide_by_zero;  // as the x86 divide fault on Linux
    case EXCEPTION_FLT_OVERFLOW: return math_err::overflow;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK: return math_err::invalid;
    case STATUS_FLOAT_MULTIPLE_TRAPS:
    case STATUS_FLOAT_MULTIPLE_FAULTS: return fault_of_multiple_traps(e.ContextRecord->MxCsr);
    default: return 0;
  }
}

LONG WINAPI on_processor_exception(EXCEPTION_POINTERS* e) {
  const int number = fault_number(*e);
  if (number == 0) return EXCEPTION_CONTINUE_SEARCH;
  // Going on would repeat the faulting instruction: the run ends here.
  _clearfp();
  unsigned int ignored;
  _controlfp_s(&ignored, _MCW_EM, _MCW_EM);
  detail::fatal_math_from_signal(number);
}

}  // namespace

void detail::set_up_traps() {
  static PVOID handler = AddVectoredExceptionHandler(1, on_processor_exception);
  (void)handler;
  std::feclearexcept(FE_ALL_EXCEPT);
  _clearfp();
  // A test's untrapped mode: the run checks the exception flags instead
  // (float_faults.h), as where the processor cannot trap.
  const bool trapping = !traps_refused_for_testing();
  unsigned int ignored;
  _controlfp_s(&ignored, trapping ? _MCW_EM & ~trap_masks : _MCW_EM, _MCW_EM);
  check_flags_instead(!trapping);
}

// The C runtime's feholdexcept clears the SSE flags but leaves the SSE traps
// unmasked, so the masks are set here through the control word.
MaskedTraps::MaskedTraps() {
  unsigned int& control = *reinterpret_cast<unsigned int*>(saved_);
  _controlfp_s(&control, 0, 0);
  _clearfp();
  unsigned int ignored;
  _controlfp_s(&ignored, _MCW_EM, _MCW_EM);
}

MaskedTraps::~MaskedTraps() {
  const unsigned int control = *reinterpret_cast<const unsigned int*>(saved_);
  _clearfp();
  unsigned int ignored;
  _controlfp_s(&ignored, control & _MCW_EM, _MCW_EM);
}

int enabled_traps() {
  unsigned int control = 0;
  _controlfp_s(&control, 0, 0);
  int traps = 0;
  if (!(control & _EM_INVALID)) traps |= FE_INVALID;
  if (!(control & _EM_ZERODIVIDE)) traps |= FE_DIVBYZERO;
  if (!(control & _EM_OVERFLOW)) traps |= FE_OVERFLOW;
  return traps;
}

}  // namespace rio
