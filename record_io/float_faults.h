// Floating-point faults where the processor cannot trap them.
//
// An invalid operation, a division by zero or an overflow ends the run with
// the report of the first one. Where start_run can enable the traps, the
// fault traps where it happens. Where it cannot (most ARM processors), the
// run checks the sticky exception flags instead: where the programs store a
// value they computed (their f32), at the start of every statement and item,
// before a record is finished, and at the end of the run; so the report comes
// after the same output, and no record written after the fault gets out.
#pragma once

#include "record_io/record_io.h"

namespace rio {

namespace detail {
extern bool checking_flags;                      // start_run could not enable the traps
extern thread_local constinit int masked_depth;  // MaskedFaults alive in this thread
}  // namespace detail

// Whether this thread checks the flags now.
inline bool checks_flags() { return detail::checking_flags && detail::masked_depth == 0; }

// Whether the run's faults end it: by a trap, or at the next check.
bool faults_end_run();

// Where this thread checks the flags: ends the run with the report of the
// fault they show, if any.
void check_float_faults();

// `value` rounded to single precision as it is stored, then the check; for
// f32 where checks_flags().
float rounded_and_checked(double value);

// A value as the programs store it: an expression is evaluated in double
// precision from its single-precision operands, in the order it is written,
// and rounded to single precision where it is stored. Outputs are compared
// bit for bit, so the stages and rules spell this out with f32() and
// double() instead of leaving the precision to the compiler. Where the
// processor cannot trap, a fault of the arithmetic that gave the value is
// found here, where it would have trapped.
inline float f32(double value) {
  if (checks_flags()) [[unlikely]] return rounded_and_checked(value);
  return static_cast<float>(value);
}

// Masks the traps (MaskedTraps) and the checks in this thread while it
// lives: for arithmetic whose faults the caller finds itself (the fast
// search).
class MaskedFaults {
 public:
  MaskedFaults() { ++detail::masked_depth; }
  ~MaskedFaults() { --detail::masked_depth; }
  MaskedFaults(const MaskedFaults&) = delete;
  MaskedFaults& operator=(const MaskedFaults&) = delete;

 private:
  MaskedTraps traps_;
};

namespace detail {
// For the host's set_up_traps: whether a test asked for the untrapped mode,
// and whether the run checks the flags (the traps could not be enabled).
bool traps_refused_for_testing();
void check_flags_instead(bool on);
}  // namespace detail

}  // namespace rio
