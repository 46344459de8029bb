// The bounds of the band search's criteria over a subtree.
#include "search/band_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace search {
namespace {

// How far a literal sum may lie from the products' sum.
//
// Let u = 2^-24 (a rounding to single precision, to nearest) and x_i an
// arrival's energy times the factor 1 - a of each of its reflections (in
// double, as the literal criteria take it), multiplied without roundings.
// Every factor lies in [0, 1], else the model is not used.
//
// An arrival's literal energy is rounded once per reflection (in double,
// then to single: u' = u (1 + 2^-28) at most, relative), at most
// max_reflections = 10 times: e_i lies within (1 +- u')^10 of x_i, and
// within 10 x 2^-150 more where a product is subnormal. The model works the
// products of the subtree's ends in double (at most 21 roundings of 2^-53
// each) and sums at most 1000 of them in double (1000 x 2^-53 < 2^-42, all
// terms positive): each end of a class's sum of the e_i lies within
// 12 u (1 + 2^-9) of the model's, relative (`energy_slack`), and within
// 1000 x 10 x 2^-150 < 2^-130 absolute (`tiny`).
//
// A literal sum of n <= m of the e_i, added in order from 0.0 in single
// precision, lies within (1 +- u')^(n - 1) of their exact sum: within
// m u (1 + 2^-9) (`sum_slack`; m u < 2^-14 covers the second order terms).
// Both quotients of the criteria are of two such sums, so each lies within
// (1 +- sum_slack) / (1 -+ sum_slack) of the quotient of the exact sums of
// the e_i; and that quotient is monotone in each class's sum (definition:
// rising in the early sum, falling in the late one; s80 / sL: rising in the
// sum before index80, falling in the one after it, index80 itself taken at
// its lowest above and its highest below), so its ends are at the classes'
// ends. The quotients, x 100 and the logarithm in double add a few roundings
// of 2^-53 (the logarithm's within a few units of its last place), far
// inside 2^-40 relative and 10^-10 dB absolute. Rounding to single precision
// is monotone, so the criteria, as they round, lie between the roundings of
// the ends; and so do the seat means, worked out literally from them.
constexpr double unit = 0x1p-24;
constexpr double energy_slack = 12 * unit * (1 + 0x1p-9);
constexpr double tiny = 0x1p-130;
constexpr double quotient_slack = 0x1p-40;
constexpr double logarithm_slack = 1e-10;

bool is_factor(double f) { return f >= 0 && f <= 1; }

// The class sums' slots (low ends; the high ends follow them).
enum Slot { slot_early50, slot_late50, slot_early80, slot_late80, high_slots };

// The sum of v[from .. to - 1]: positive terms, in four lanes.
double sum_of(const double* v, int from, int to) {
  double s[4] = {0, 0, 0, 0};
  int i = from;
  for (; i + 4 <= to; i += 4) s[0] += v[i], s[1] += v[i + 1], s[2] += v[i + 2], s[3] += v[i + 3];
  for (; i < to; ++i) s[0] += v[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The free digits of every arrival of a seat, and the arrivals of every digit.
BandSeatDigits seat_digits(const SeatArrivals& seat, const BandPlan& plan, int surface_count, bool& usable) {
  int digit_of[max_surfaces + 1];
  std::fill(std::begin(digit_of), std::end(digit_of), -1);
  for (int j = 0; j < plan.free_count; ++j) digit_of[plan.position[j]] = j;
  BandSeatDigits sd;
  const int m = seat.arrival_count;
  sd.arrival_count = m;
  sd.reflected.resize(std::size_t(plan.free_count));
  sd.reflected_times.resize(std::size_t(plan.free_count));
  for (int i = 1; i <= m; ++i) {
    sd.first.push_back(int(sd.digit.size()));
    if (i == 1) continue;  // the direct sound is taken as it is
    const int r = (*seat.reflection_count)(i);
    if (r < 0 || r > max_reflections) usable = false;
    for (int k = 1; k <= std::clamp(r, 0, max_reflections); ++k) {
      const int h = (*seat.reflection_surface)(i, k);
      if (h < 1 || h > surface_count) {
        usable = false;
        continue;
      }
      const int d = digit_of[h];
      if (d < 0) continue;
      std::size_t at = std::size_t(sd.first.back());
      while (at < sd.digit.size() && sd.digit[at] != std::uint8_t(d)) ++at;
      if (at == sd.digit.size()) {
        sd.digit.push_back(std::uint8_t(d));
        sd.times.push_back(0);
      }
      ++sd.times[at];
    }
  }
  sd.first.push_back(int(sd.digit.size()));
  for (int i = 0; i < m; ++i)
    for (int k = sd.first[std::size_t(i)]; k < sd.first[std::size_t(i) + 1]; ++k) {
      sd.reflected[sd.digit[std::size_t(k)]].push_back(i);
      sd.reflected_times[sd.digit[std::size_t(k)]].push_back(sd.times[std::size_t(k)]);
    }
  return sd;
}

// A seat's track in one band: the energies times the fixed factors, the
// powers of the materials' factors; false where the model does not hold.
bool make_track(BandTrack& t, const BandHall& hall, const SeatArrivals& seat, const BandSeatDigits& sd, int band) {
  const int m = seat.arrival_count;
  t.arrival_count = m;
  t.index50 = seat.index50;
  t.index80 = seat.index80;
  t.band = band;
  t.material_count = hall.material_count;
  t.sum_slack = double(m) * unit * (1 + 0x1p-9);
  bool usable = m >= 1 && m <= max_arrivals && seat.index80 >= 1 && seat.index80 <= m && seat.index50 >= 0 &&
                seat.index50 <= m;
  SurfaceReals coeff;  // the coefficients of the surfaces that are not free, as the literal rules take them
  band_coefficients(hall, Digits{}, band, coeff);
  for (int k = 0; k < hall.material_count; ++k) {
    const double g = 1.0 - double(hall.alpha[k][band]);
    usable &= is_factor(g);
    t.power[k][0] = 1;
    for (int n = 1; n <= max_reflections; ++n) t.power[k][n] = t.power[k][n - 1] * g;
  }
  for (int n = 0; n <= max_reflections; ++n) {
    t.power_low[n] = t.power_high[n] = t.power[0][n];
    for (int k = 1; k < hall.material_count; ++k) {
      t.power_low[n] = std::min(t.power_low[n], t.power[k][n]);
      t.power_high[n] = std::max(t.power_high[n], t.power[k][n]);
    }
  }
  for (int k = 0; k < hall.material_count; ++k)
    for (int n = 0; n <= max_reflections; ++n) {
      t.raise_low[k][n] = t.power_low[n] > 0 ? t.power[k][n] / t.power_low[n] : 1.0;
      t.lower_high[k][n] = t.power_high[n] > 0 ? t.power[k][n] / t.power_high[n] : 1.0;
    }
  usable &= t.power_low[max_reflections] > 0;  // every factor g^t reached from the open ends by one quotient
  t.base.assign(std::size_t(std::max(m, 0)), 0.0);
  double highest_total = 0, lowest_late = 0;
  for (int i = 1; i <= m && usable; ++i) {
    const float energy = (*seat.energy)(i);
    if (!(energy >= 0.0f) || !std::isfinite(energy)) return false;
    double base = double(energy);
    const int r = i > 1 ? std::clamp((*seat.reflection_count)(i), 0, max_reflections) : 0;
    for (int k = 1; k <= r; ++k) {
      const int h = (*seat.reflection_surface)(i, k);
      if (h < 1 || h > hall.surface_count) return false;
      if (h >= 5 && hall.codes(h).treatment == code::none) continue;
      const double g = 1.0 - double(coeff(h));
      if (!is_factor(g)) return false;
      base *= g;
    }
    t.base[std::size_t(i - 1)] = base;
    double high = base, low = base;
    for (int k = sd.first[std::size_t(i - 1)]; k < sd.first[std::size_t(i)]; ++k) {
      high *= t.power_high[sd.times[std::size_t(k)]];
      low *= t.power_low[sd.times[std::size_t(k)]];
    }
    highest_total += high;
    if (i >= seat.index80) lowest_late += low;
  }
  // No sum overflows, the late energy is never zero, the total and early
  // energies hold the direct sound.
  const double slack = energy_slack + t.sum_slack;
  return usable && (*seat.energy)(1) > 0.0f && highest_total * (1 + slack) + tiny < double(FLT_MAX) / 4 &&
         lowest_late * (1 - slack) - tiny > 0x1p-100;
}

}  // namespace

void make_band_bound_model(BandBoundModel& model, const BandHall& hall, const BandPlan& plan) {
  model = BandBoundModel{};
  bool usable = true;
  for (std::size_t s = 0; s < hall.seats.size(); ++s) {
    const SeatArrivals& seat = hall.seats[s];
    if (seat.arrival_count < 1) continue;
    BandSeatDigits sd = seat_digits(seat, plan, hall.surface_count, usable);
    sd.first_track = int(model.tracks.size());
    for (int b = 0; b < hall.band_count; ++b) {
      if (!hall.scored[b]) continue;
      BandTrack t;
      t.seat = int(s);
      usable &= make_track(t, hall, seat, sd, b);
      model.tracks.push_back(std::move(t));
    }
    sd.track_count = int(model.tracks.size()) - sd.first_track;
    model.seats.push_back(std::move(sd));
  }
  model.usable = usable && !model.tracks.empty();
}

KnownPairs::KnownPairs() : lowest_clarity_(new std::atomic<float>[buckets]) {
  for (int b = 0; b < buckets; ++b) lowest_clarity_[b].store(INFINITY, std::memory_order_relaxed);
}

// The pair bounds every bucket whose top lies below its definition.
void KnownPairs::add(float worst_definition, float worst_clarity) {
  const double d = worst_definition;
  int b = int(std::min(std::floor(d / width), double(buckets - 1)));
  while (b >= 0 && (b + 1) * width >= d) --b;
  // A bucket's bound never falls below the one under it (more pairs lie
  // above a lower top), so the buckets it lowers end where one is lower.
  for (; b >= 0; --b) {
    std::atomic<float>& bound = lowest_clarity_[b];
    float known = bound.load(std::memory_order_relaxed);
    if (!(worst_clarity < known)) break;
    while (worst_clarity < known && !bound.compare_exchange_weak(known, worst_clarity, std::memory_order_relaxed)) {
    }
  }
}

bool KnownPairs::beaten(double definition_high, double clarity_low) const {
  // The lowest bucket whose top is at least the definition.
  if (!(definition_high <= 100.0)) return false;
  int b = std::max(0, int(std::ceil(definition_high / width)) - 1);
  while (b > 0 && b * width >= definition_high) --b;
  while ((b + 1) * width < definition_high) ++b;
  if (b >= buckets) return false;
  return double(lowest_clarity_[b].load(std::memory_order_relaxed)) < clarity_low;
}

BandBounds::BandBounds(const BandBoundModel& model, const BandPlan& plan)
    : model_(model), sums_(model.tracks.size()), levels_(std::size_t(plan.free_count)) {
  const int free_count = plan.free_count;

  std::size_t most_saved = 0;
  for (const BandTrack& t : model.tracks) {
    low_.emplace_back(std::size_t(t.arrival_count));
    high_.emplace_back(std::size_t(t.arrival_count));
  }
  // Every digit open: each arrival's ends from its base and the lowest and
  // highest powers of its digits.
  for (const BandSeatDigits& sd : model.seats)
    for (int t = sd.first_track; t < sd.first_track + sd.track_count; ++t) {
      const BandTrack& track = model.tracks[std::size_t(t)];
      double* low = low_[std::size_t(t)].data();
      double* high = high_[std::size_t(t)].data();
      for (int i = 0; i < sd.arrival_count; ++i) {
        double lo = track.base[std::size_t(i)], hi = lo;
        for (int k = sd.first[std::size_t(i)]; k < sd.first[std::size_t(i) + 1]; ++k)
          lo *= track.power_low[sd.times[std::size_t(k)]], hi *= track.power_high[sd.times[std::size_t(k)]];
        low[i] = lo, high[i] = hi;
      }
      Sums& sums = sums_[std::size_t(t)];
      const int m = track.arrival_count, i50 = track.index50, i80 = track.index80;
      const int from[4] = {0, i50, 0, i80}, to[4] = {i50, m, i80 - 1, m};
      for (int c = 0; c < high_slots; ++c) {
        sums.value[c] = sum_of(low, from[c], to[c]);
        sums.value[high_slots + c] = sum_of(high, from[c], to[c]);
      }
    }
  for (int d = 0; d < free_count; ++d) {
    std::size_t n = 0;
    for (const BandSeatDigits& sd : model.seats) n += sd.reflected[std::size_t(d)].size() * std::size_t(sd.track_count);
    most_saved = std::max(most_saved, n);
  }
  std::size_t most_arrivals = 0;
  for (const BandSeatDigits& sd : model.seats) most_arrivals = std::max(most_arrivals, std::size_t(sd.arrival_count));
  either_.resize(most_arrivals);
  for (Level& level : levels_) {
    level.saved.resize(2 * most_saved);
    level.sums.resize(sums_.size());
  }
}

void BandBounds::push(int digit, int material) {
  Level& level = levels_[std::size_t(pushed_++)];
  level.digit = digit;
  level.material = material;
  level.worked = false;
}

void BandBounds::pop() {
  Level& level = levels_[std::size_t(--pushed_)];
  if (level.worked) {
    undo(level);
    --worked_;
  }
}

// The digit's factor replaces the lowest and highest of the open digit in
// every arrival reflected from it: one quotient each way (a few more
// roundings of 2^-53, inside the slack). The class sums move by the
// changes, and their error grows by what these additions may lose: each
// change rounds once (at most 2^-53 of the old and the new end), k of them
// add up with k roundings, and the sum once more.
namespace {

// The runs of a digit's arrivals (ascending) that fall in one class of each
// kind: calls run(begin, end, slot50, slot80), slot80 -1 for index80 itself.
template <class Run>
void for_class_runs(const std::vector<int>& arrivals, int index50, int index80, Run run) {
  int cuts[3] = {index50, index80 - 1, index80};
  std::sort(cuts, cuts + 3);
  std::size_t begin = 0;
  for (int c = 0; c <= 3 && begin < arrivals.size(); ++c) {
    const std::size_t end =
        c < 3 ? std::size_t(std::lower_bound(arrivals.begin() + std::ptrdiff_t(begin), arrivals.end(), cuts[c]) -
                            arrivals.begin())
              : arrivals.size();
    if (end > begin) {
      const int i = arrivals[begin];
      run(begin, end, i < index50 ? slot_early50 : slot_late50,
          i < index80 - 1 ? slot_early80 : i >= index80 ? slot_late80 : -1);
    }
    begin = end;
  }
}

}  // namespace

void BandBounds::work_in(Level& level) {
  level.worked = true;
  std::copy(sums_.begin(), sums_.end(), level.sums.begin());
  double* saved = level.saved.data();
  const auto d = std::size_t(level.digit);
  for (const BandSeatDigits& sd : model_.seats) {
    const std::vector<int>& arrivals = sd.reflected[d];
    const std::uint8_t* times = sd.reflected_times[d].data();
    if (arrivals.empty()) continue;
    for (int t = sd.first_track; t < sd.first_track + sd.track_count; ++t) {
      const BandTrack& track = model_.tracks[std::size_t(t)];
      const double* raise = track.raise_low[level.material];
      const double* lower = track.lower_high[level.material];
      double* low = low_[std::size_t(t)].data();
      double* high = high_[std::size_t(t)].data();
      double added[sum_count] = {}, removed[sum_count] = {};
      for_class_runs(arrivals, track.index50, track.index80, [&](std::size_t begin, std::size_t end, int s50, int s80) {
        double new_low = 0, old_low = 0, new_high = 0, old_high = 0;
        for (std::size_t k = begin; k < end; ++k) {
          const int i = arrivals[k];
          const double lo = low[i], hi = high[i];
          const double lo2 = lo * raise[times[k]], hi2 = hi * lower[times[k]];
          *saved++ = lo, *saved++ = hi;
          low[i] = lo2, high[i] = hi2;
          new_low += lo2, old_low += lo, new_high += hi2, old_high += hi;
        }
        for (const int slot : {s50, s80}) {
          if (slot < 0) continue;
          added[slot] += new_low, removed[slot] += old_low;
          added[high_slots + slot] += new_high, removed[high_slots + slot] += old_high;
        }
      });
      Sums& sums = sums_[std::size_t(t)];
      const double k = double(arrivals.size()) + 2;
      for (int c = 0; c < sum_count; ++c) {
        sums.value[c] += added[c] - removed[c];
        sums.error[c] += 0x1p-53 * (k * (added[c] + removed[c]) + std::fabs(sums.value[c]));
      }
    }
  }
}

void BandBounds::undo(Level& level) {
  const auto d = std::size_t(level.digit);
  std::size_t at = 0;
  for (const BandSeatDigits& sd : model_.seats) {
    const std::vector<int>& arrivals = sd.reflected[d];
    if (arrivals.empty()) continue;
    for (int t = sd.first_track; t < sd.first_track + sd.track_count; ++t) {
      double* low = low_[std::size_t(t)].data();
      double* high = high_[std::size_t(t)].data();
      for (const int i : arrivals) low[i] = level.saved[at++], high[i] = level.saved[at++];
    }
  }
  std::copy(level.sums.begin(), level.sums.end(), sums_.begin());
}

namespace {

// The upper end of a track's definition and the lower end of its clarity,
// from its class sums and the ends of its arrival index80.
void track_ends(const BandTrack& track, const BandBounds::Sums& sums, double shared_low_end,
                double shared_high_end, float& definition_high, float& clarity_low) {
  auto lower = [&](int slot) { return std::max(0.0, (sums.value[slot] - sums.error[slot]) * (1 - energy_slack) - tiny); };
  auto upper = [&](int slot) {
    return (sums.value[high_slots + slot] + sums.error[high_slots + slot]) * (1 + energy_slack) + tiny;
  };
  const double rs = track.sum_slack;
  // Definition: the early sum at its highest, the late at its lowest.
  const double early = upper(slot_early50), late = lower(slot_late50);
  const double r = early > 0 ? early / (early + late) : 0.0;
  definition_high = float(100.0 * r * (1 + rs) / (1 - rs) * (1 + quotient_slack));
  // s80 / sL: the sum before index80 and index80 itself at their lowest
  // above, index80 and the sum after it at their highest below.
  const double shared_low = std::max(0.0, shared_low_end * (1 - energy_slack) - tiny);
  const double shared_high = shared_high_end * (1 + energy_slack) + tiny;
  const double ratio =
      (lower(slot_early80) + shared_low) / (shared_high + upper(slot_late80)) * (1 - rs) / (1 + rs) * (1 - quotient_slack);
  if (ratio > 0) {
    const double c = 10.0 * std::log10(ratio);
    clarity_low = float(c - (logarithm_slack + std::fabs(c) * quotient_slack));
  } else {
    clarity_low = -INFINITY;
  }
}

}  // namespace

// The upper end of the seat's mean definition and the lower end of its mean
// clarity over the subtree.
void BandBounds::seat_ends(const BandHall& hall, const BandSeatDigits& seat, float& definition_high,
                           float& clarity_low) const {
  float definition[max_bands] = {}, clarity[max_bands] = {};
  for (int t = seat.first_track; t < seat.first_track + seat.track_count; ++t) {
    const BandTrack& track = model_.tracks[std::size_t(t)];
    const std::size_t shared = std::size_t(track.index80 - 1);
    track_ends(track, sums_[std::size_t(t)], low_[std::size_t(t)][shared], high_[std::size_t(t)][shared],
               definition[track.band], clarity[track.band]);
  }
  definition_high = scored_mean(hall, definition);
  clarity_low = scored_mean(hall, clarity);
}

void BandBounds::sync() {
  while (worked_ < pushed_) work_in(levels_[std::size_t(worked_++)]);
}

bool BandBounds::beaten(const BandHall& hall, const KnownPairs& known) {
  float definition_high = 0, clarity_low = 0;
  return ends_until(hall, &known, definition_high, clarity_low);
}

void BandBounds::ends(const BandHall& hall, float& worst_definition_high, float& worst_clarity_low) {
  ends_until(hall, nullptr, worst_definition_high, worst_clarity_low);
}

bool BandBounds::ends_until(const BandHall& hall, const KnownPairs* known, float& definition_high, float& clarity_low) {
  sync();
  // A subset of the seats already bounds the worst values from the side
  // that matters: the lowest definition is at most any seat's, the highest
  // clarity at least any seat's.
  definition_high = INFINITY, clarity_low = -INFINITY;
  for (const BandSeatDigits& seat : model_.seats) {
    float d = 0, c = 0;
    seat_ends(hall, seat, d, c);
    definition_high = std::min(definition_high, d);
    clarity_low = std::max(clarity_low, c);
    if (known && known->beaten(definition_high, clarity_low)) return true;
  }
  return false;
}

namespace {

// One seat's means over the scored bands worked into the worst values of
// each subtree still alive (bit k for subtree k); those a known pair now
// beats leave `alive` for `beaten`.
template <class Mask>
void fold_seat(const BandHall& hall, const KnownPairs* known, int count, const float (*definition)[max_bands],
               const float (*clarity)[max_bands], Mask& alive, Mask& beaten, float* definition_high,
               float* clarity_low) {
  for (int k = 0; k < count; ++k) {
    if (!(alive >> k & 1)) continue;
    definition_high[k] = std::min(definition_high[k], scored_mean(hall, definition[k]));
    clarity_low[k] = std::max(clarity_low[k], scored_mean(hall, clarity[k]));
    if (known && known->beaten(definition_high[k], clarity_low[k]))
      alive &= ~(Mask(1) << k), beaten |= Mask(1) << k;
  }
}

}  // namespace

// Each child's class sums are the subtree's moved by what fixing the digit
// changes: the digit's arrivals, gathered by class and by how often they
// were reflected from it (w), each times (its factor / the open end's) - 1.
// The error of these sums grows as in work_in: every term and addition
// rounds at most 2^-53 of what it adds, at most the arrivals' count and the
// eleven reflection counts of terms.
std::uint32_t BandBounds::beaten_children(const BandHall& hall, const KnownPairs& known, int digit,
                                          std::uint32_t children) {
  float definition_high[max_materials], clarity_low[max_materials];
  return children_until(hall, &known, digit, children, definition_high, clarity_low);
}

void BandBounds::child_ends(const BandHall& hall, int digit, float* worst_definition_high, float* worst_clarity_low) {
  children_until(hall, nullptr, digit, (std::uint32_t(1) << hall.material_count) - 1, worst_definition_high,
                 worst_clarity_low);
}

std::uint32_t BandBounds::children_until(const BandHall& hall, const KnownPairs* known, int digit,
                                         std::uint32_t children, float* definition_high, float* clarity_low) {
  sync();
  const int materials = hall.material_count;
  const auto d = std::size_t(digit);
  std::fill(definition_high, definition_high + materials, INFINITY);
  std::fill(clarity_low, clarity_low + materials, -INFINITY);
  std::uint32_t alive = children, beaten = 0;
  if (alive == 0) return 0;
  constexpr int counts = max_reflections + 1;
  for (const BandSeatDigits& seat : model_.seats) {
    const std::vector<int>& arrivals = seat.reflected[d];
    const std::vector<std::uint8_t>& times = seat.reflected_times[d];
    float definition[max_materials][max_bands] = {}, clarity[max_materials][max_bands] = {};
    for (int t = seat.first_track; t < seat.first_track + seat.track_count; ++t) {
      const BandTrack& track = model_.tracks[std::size_t(t)];
      const double* low = low_[std::size_t(t)].data();
      const double* high = high_[std::size_t(t)].data();
      const int shared = track.index80 - 1;
      double w[sum_count][counts] = {};
      double size[sum_count] = {};
      int shared_times = 0, top = 0;
      for_class_runs(arrivals, track.index50, track.index80, [&](std::size_t begin, std::size_t end, int s50, int s80) {
        // Most arrivals meet a surface once: those add up in registers.
        double w_low[counts] = {}, w_high[counts] = {}, once_low = 0, once_high = 0;
        for (std::size_t k = begin; k < end; ++k) {
          const int i = arrivals[k], n = times[k];
          if (n == 1) {
            once_low += low[i], once_high += high[i];
          } else {
            w_low[n] += low[i], w_high[n] += high[i];
            top = std::max(top, n);
          }
        }
        w_low[1] += once_low, w_high[1] += once_high;
        top = std::max(top, 1);
        if (s80 < 0) shared_times = times[begin];  // the run of index80 alone
        for (const int slot : {s50, s80}) {
          if (slot < 0) continue;
          for (int n = 1; n <= top; ++n) w[slot][n] += w_low[n], w[high_slots + slot][n] += w_high[n];
        }
      });
      for (int c = 0; c < sum_count; ++c)
        for (int n = 1; n <= top; ++n) size[c] += w[c][n];
      const double terms = double(arrivals.size()) + counts + 2;
      const Sums& sums = sums_[std::size_t(t)];
      for (int m = 0; m < materials; ++m) {
        if (!(alive >> m & 1)) continue;
        Sums child = sums;
        for (int c = 0; c < sum_count; ++c) {
          const double* factor = c < high_slots ? track.raise_low[m] : track.lower_high[m];
          double change = 0, most = 0;
          for (int n = 1; n <= top; ++n) change += w[c][n] * (factor[n] - 1), most = std::max(most, factor[n]);
          child.value[c] += change;
          child.error[c] += 0x1p-53 * terms * 4 * (size[c] * (1 + most) + std::fabs(sums.value[c]) + std::fabs(child.value[c]));
        }
        const double shared_low = shared_times ? low[shared] * track.raise_low[m][shared_times] : low[shared];
        const double shared_high = shared_times ? high[shared] * track.lower_high[m][shared_times] : high[shared];
        track_ends(track, child, shared_low, shared_high, definition[m][track.band], clarity[m][track.band]);
      }
    }
    fold_seat(hall, known, materials, definition, clarity, alive, beaten, definition_high, clarity_low);
    if (alive == 0) break;
  }
  return beaten;
}

std::uint64_t BandBounds::beaten_leaves(const BandHall& hall, const KnownPairs& known, int first, int second,
                                        std::uint64_t leaves) {
  float definition_high[max_materials * max_materials], clarity_low[max_materials * max_materials];
  return leaves_until(hall, &known, first, second, leaves, definition_high, clarity_low);
}

void BandBounds::leaf_ends(const BandHall& hall, int first, int second, float* worst_definition_high,
                           float* worst_clarity_low) {
  const int count = hall.material_count * hall.material_count;
  const std::uint64_t every = count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
  leaves_until(hall, nullptr, first, second, every, worst_definition_high, worst_clarity_low);
}

namespace {

// The arrivals of a seat reflected from either of two digits, in order, with
// how often from each; returns their count.
template <class Reflected>
std::size_t merge_reflected(const BandSeatDigits& seat, int first, int second, Reflected* out) {
  const std::vector<int>& a = seat.reflected[std::size_t(first)];
  const std::vector<int>& b = seat.reflected[std::size_t(second)];
  const std::uint8_t* ta = seat.reflected_times[std::size_t(first)].data();
  const std::uint8_t* tb = seat.reflected_times[std::size_t(second)].data();
  std::size_t i = 0, k = 0, n = 0;
  while (i < a.size() || k < b.size()) {
    const int next = k == b.size() || (i < a.size() && a[i] <= b[k]) ? a[i] : b[k];
    Reflected& r = out[n++];
    r.arrival = next;
    r.first_times = i < a.size() && a[i] == next ? ta[i++] : 0;
    r.second_times = k < b.size() && b[k] == next ? tb[k++] : 0;
  }
  return n;
}

}  // namespace

// Two digits open: every open factor of an arrival is one of theirs, so a
// leaf's class sums are the subtree's low ends moved by the arrivals
// reflected from either digit, gathered by class and by how often they were
// reflected from each (w), each times (its two factors / the open low ends')
// - 1. At a leaf both ends of an arrival are the same product, so the low
// ends' sums and their error serve as the high ends too (the two quotients
// add two roundings of 2^-53 per arrival, far inside the energies' slack).
// The error of these sums grows as in children_until, doubled for the
// product of the two quotients.
std::uint64_t BandBounds::leaves_until(const BandHall& hall, const KnownPairs* known, int first, int second,
                                       std::uint64_t leaves, float* definition_high, float* clarity_low) {
  sync();
  const int materials = hall.material_count, count = materials * materials;
  std::fill(definition_high, definition_high + count, INFINITY);
  std::fill(clarity_low, clarity_low + count, -INFINITY);
  std::uint64_t alive = leaves, beaten = 0;
  constexpr int counts = max_reflections + 1, pairs = counts * counts;
  for (const BandSeatDigits& seat : model_.seats) {
    if (alive == 0) break;
    const std::size_t n = merge_reflected(seat, first, second, either_.data());
    // The pairs of reflection counts (the first digit's, the second's) that
    // occur, numbered as met.
    int number_of[pairs];
    std::fill(std::begin(number_of), std::end(number_of), -1);
    int first_times[pairs], second_times[pairs], used = 0;
    for (std::size_t k = 0; k < n; ++k) {
      Reflected& r = either_[k];
      int& number = number_of[r.first_times * counts + r.second_times];
      if (number < 0) {
        number = used;
        first_times[used] = r.first_times, second_times[used] = r.second_times;
        ++used;
      }
      r.pair = std::uint8_t(number);
    }
    float definition[max_materials * max_materials][max_bands] = {};
    float clarity[max_materials * max_materials][max_bands] = {};
    for (int t = seat.first_track; t < seat.first_track + seat.track_count; ++t) {
      const BandTrack& track = model_.tracks[std::size_t(t)];
      const double* low = low_[std::size_t(t)].data();
      const int index50 = track.index50, shared = track.index80 - 1;
      // w[slot][pair] of the low ends' slots; index80 itself on its own.
      double w[high_slots][pairs];
      for (auto& slot : w) std::fill(slot, slot + used, 0.0);
      int shared_first = 0, shared_second = 0;
      for (std::size_t k = 0; k < n; ++k) {
        const Reflected& r = either_[k];
        const int i = r.arrival;
        w[i < index50 ? slot_early50 : slot_late50][r.pair] += low[i];
        if (i == shared)
          shared_first = r.first_times, shared_second = r.second_times;
        else
          w[i < shared ? slot_early80 : slot_late80][r.pair] += low[i];
      }
      double size[high_slots] = {};
      for (int c = 0; c < high_slots; ++c)
        for (int u = 0; u < used; ++u) size[c] += w[c][u];
      const double terms = double(n) + pairs + 2;
      const Sums& sums = sums_[std::size_t(t)];
      for (int leaf = 0; leaf < count; ++leaf) {
        if (!(alive >> leaf & 1)) continue;
        const int m1 = leaf / materials, m2 = leaf % materials;
        const double* raise1 = track.raise_low[m1];
        const double* raise2 = track.raise_low[m2];
        double step[pairs], most = 0;
        for (int u = 0; u < used; ++u) {
          const double factor = raise1[first_times[u]] * raise2[second_times[u]];
          step[u] = factor - 1, most = std::max(most, factor);
        }
        Sums child;
        for (int c = 0; c < high_slots; ++c) {
          double change = 0;
          for (int u = 0; u < used; ++u) change += w[c][u] * step[u];
          child.value[c] = sums.value[c] + change;
          child.error[c] = sums.error[c] + 0x1p-53 * terms * 8 *
                                               (size[c] * (1 + most) + std::fabs(sums.value[c]) + std::fabs(child.value[c]));
          child.value[high_slots + c] = child.value[c], child.error[high_slots + c] = child.error[c];
        }
        const double shared_energy = low[shared] * raise1[shared_first] * raise2[shared_second];
        track_ends(track, child, shared_energy, shared_energy, definition[leaf][track.band], clarity[leaf][track.band]);
      }
    }
    fold_seat(hall, known, count, definition, clarity, alive, beaten, definition_high, clarity_low);
  }
  return beaten;
}

}  // namespace search
