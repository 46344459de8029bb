// Energy sums of a batch of pairs of groups: the stretches of the arrivals
// and the scalar reference.
#include "search/kernel.h"

#include <algorithm>
#include <cstddef>

namespace search {

// Cuts the arrivals into stretches and adds each group's entries over one stretch, lane by lane,
// with the running sums kept in GroupSums. Stretches must be run in ascending order over the same
// sums, since each one after the first resumes from what the last stored. Coinciding cuts yield no
// empty stretch: index50 = 3, index80 = 3 and m = 5 give 0..2, 2..3 and 3..5.
int split_stretches(const KernelInput& in, Stretch* out) {
  int cut[5] = {0, in.index50, in.index80 - 1, in.index80, in.arrival_count};
  std::sort(cut, cut + 5);
  int n = 0;
  for (int c = 0; c + 1 < 5; ++c)
    if (cut[c + 1] > cut[c]) out[n++] = {cut[c], cut[c + 1]};
  return n;
}

namespace {

// Each round takes the lowest bit left in the mask, so the selected bits of the value are packed
// from bit 0 up: value 1010 under mask 1110 gives 101.
std::uint32_t pext_plain(std::uint32_t value, std::uint32_t mask) {
  std::uint32_t out = 0;
  int bit = 0;
  for (std::uint32_t m = mask; m != 0; m &= m - 1, ++bit)
    if (value & m & (~m + 1)) out |= std::uint32_t(1) << bit;
  return out;
}

const float* entry_plain(const KernelInput& in, int i, std::uint32_t group) {
  const std::uint64_t lookup = in.lookup[i];
  const char* table = reinterpret_cast<const char*>(in.values) + (lookup >> 32);
  return reinterpret_cast<const float*>(table + pext_plain(group << entry_shift, std::uint32_t(lookup)));
}

void sums_scalar_group(const KernelInput& in, Stretch st, std::uint32_t group, GroupSums& o) {
  float total[lane_count] = {}, late[lane_count] = {};
  if (st.begin > 0)
    for (int l = 0; l < lane_count; ++l) total[l] = o.total[l], late[l] = o.late[l];
  // index80 - 1 is itself a cut, so one test holds for the whole stretch.
  const bool in_late = st.begin >= in.index80 - 1;
  for (int i = st.begin; i < st.end; ++i) {
    const float* e = entry_plain(in, i, group);
    for (int l = 0; l < lane_count; ++l) total[l] = total[l] + e[l];
    if (in_late)
      for (int l = 0; l < lane_count; ++l) late[l] = late[l] + e[l];
  }
  for (int l = 0; l < lane_count; ++l) {
    // Separate tests, as index50 and index80 may be equal and one end then yields both.
    if (st.end == in.index50) o.early50[l] = total[l];
    if (st.end == in.index80) o.early80[l] = total[l];
    o.total[l] = total[l];
    o.late[l] = late[l];
  }
}

}  // namespace

// ---- scalar reference ---------------------------------------------------

void sums_scalar(const KernelInput& in, const Batch& batch, Stretch stretch, GroupSums* sums) {
  for (int p = 0; p < batch_pairs; ++p)
    for (std::uint32_t half = 0; half < 2; ++half)
      sums_scalar_group(in, stretch, batch.group[p] | half, sums[2 * p + half]);
}

}  // namespace search
