// Building the band search's tables: the entries of every seat at every
// depth, the contractions between them, and the slack of their sums.
#include "search/band_tables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>

namespace search {
namespace {

// How far a leaf's sums may lie from the literal ones.
//
// Let u = 2^-24 (a rounding to single precision, to nearest) and x_i an
// arrival's energy times the factor 1 - a of each of its reflections,
// multiplied without roundings. Every factor lies in [0, 1], else the model
// is not used.
//
// The literal energy e_i is rounded once per reflection (in double, then to
// single: u' = u (1 + 2^-28) at most, relative), at most max_reflections =
// 10 times: e_i lies within (1 +- u')^10 of x_i, and within 10 x 2^-150
// more where a product is subnormal. Over at most 1000 arrivals that is
// 12 u (1 + 2^-9) relative (`energy_slack`) and 2^-130 absolute (`tiny`)
// for any sum of them.
//
// A table entry is a sum of positive terms, each a product of positive
// factors. Its computed value lies within (1 +- 2^-53)^L of the real one,
// L the most roundings that any one term passes through on its way: the
// root's base product (energy and up to 10 factors, 11 roundings) and its
// place in the root's sum (at most the arrivals' count), then per
// contraction the power g^t (the factor 1 - a and up to 10 products, 11
// roundings), its product with the parent (1) and the group's sum (with or
// without fused multiply-adds, at most 2 per member). The class sums add at
// most 4 more. L 2^-53 (1 + 2^-20) bounds (1 + 2^-53)^L - 1 while L < 2^30.
//
// A literal sum of n <= m of the e_i, added in order from 0.0 in single
// precision, lies within (1 +- u')^(n - 1) of their exact sum: within
// m u (1 + 2^-9) (`sum_slack`). Both quotients of the criteria are of two
// such sums, so each lies within (1 +- sum_slack) / (1 -+ sum_slack) of the
// quotient of the exact sums; the definition x 100 and the ratio in double
// add a few roundings of 2^-53, inside 2^-40. Definition rises with the
// early sum and falls with the late one; the ratio rises with the sums
// before index80 and falls with those after it, index80 itself taken at its
// lowest above and its highest below. Rounding to single precision is
// monotone, so the literal definition of a band lies below the rounding of
// the upper end, within 2^-24 of it. The seat's literal mean adds n <= 8 of
// them and divides by n, each in single precision: it lies within
// (1 + 2^-24)^(n + 2) < 1 + 2^-20 of the mean of the bands' upper ends. The
// kernels add the quotients as one fraction and multiply the ratios as one,
// at most 3 n + 2 roundings of positive terms, inside 2^-44; the products
// stay within the doubles (every sum at most 2^126, every late one at
// least 2^-100, by `usable`), and a quotient of them that overflows lies
// above every finite threshold, as the real one does.
constexpr double unit = 0x1p-24;
constexpr double energy_slack = 12 * unit * (1 + 0x1p-9);
constexpr double tiny = 0x1p-130;
constexpr double quotient_slack = 0x1p-40;

bool is_factor(double f) { return f >= 0 && f <= 1; }

// One arrival of a seat: its segment and its reflections from the free
// digits, by depth of the walk.
struct SeatArrival {
  int segment = 0;
  std::vector<std::uint8_t> times;  // per depth
};

int segment_of(int i, int index50, int index80, SegmentShape shape) {  // i 1-based
  if (shape == SegmentShape::definition_first) return i <= index50 ? 0 : i < index80 ? 1 : i == index80 ? 2 : 3;
  return i < index80 ? 0 : i == index80 ? 1 : i <= index50 ? 2 : 3;
}

// The arrivals' segments and reflection tuples, and whether the seat's
// records hold what the model needs.
bool seat_arrivals(const BandHall& hall, const BandPlan& plan, const SeatArrivals& seat, SegmentShape shape,
                   std::vector<SeatArrival>& out) {
  int depth_of_position[max_surfaces + 1];
  std::fill(std::begin(depth_of_position), std::end(depth_of_position), -1);
  for (int t = 0; t < plan.free_count; ++t) depth_of_position[plan.position[plan.order[t]]] = t;
  const int m = seat.arrival_count;
  out.assign(std::size_t(m), {});
  for (int i = 1; i <= m; ++i) {
    SeatArrival& a = out[std::size_t(i - 1)];
    a.segment = segment_of(i, seat.index50, seat.index80, shape);
    a.times.assign(std::size_t(plan.free_count), 0);
    if (i == 1) continue;  // the direct sound is taken as it is
    const int r = (*seat.reflection_count)(i);
    if (r < 0 || r > max_reflections) return false;
    for (int k = 1; k <= r; ++k) {
      const int h = (*seat.reflection_surface)(i, k);
      if (h < 1 || h > hall.surface_count) return false;
      if (depth_of_position[h] >= 0) ++a.times[std::size_t(depth_of_position[h])];
    }
  }
  return true;
}

// The energy of arrival i times the factors of the surfaces that are not
// free, in band b; false where a factor lies outside [0, 1].
bool base_energy(const BandHall& hall, const SeatArrivals& seat, const SurfaceReals& coeff, const BandPlan& plan,
                 int i, double& base) {
  const float energy = (*seat.energy)(i);
  if (!(energy >= 0.0f) || !std::isfinite(energy)) return false;
  base = double(energy);
  if (i == 1) return true;
  bool is_free[max_surfaces + 1] = {};
  for (int j = 0; j < plan.free_count; ++j) is_free[plan.position[j]] = true;
  for (int k = 1; k <= (*seat.reflection_count)(i); ++k) {
    const int h = (*seat.reflection_surface)(i, k);
    if (is_free[h] || (h >= 5 && hall.codes(h).treatment == code::none)) continue;
    const double g = 1.0 - double(coeff(h));
    if (!is_factor(g)) return false;
    base *= g;
  }
  return true;
}

using Key = std::pair<int, std::vector<std::uint8_t>>;  // segment, reflections on the open digits

// The entries of every depth and the groups of each contraction: child
// entry -> (parent entry, reflections from the digit fixed).
struct EntryIndex {
  std::vector<std::map<Key, int>> index;
  std::vector<std::vector<Key>> keys;
  explicit EntryIndex(int depths) : index(std::size_t(depths)), keys(std::size_t(depths)) {}
  int entry(int depth, const Key& key) {
    if (std::all_of(key.second.begin(), key.second.end(), [](std::uint8_t t) { return t == 0; })) return key.first;
    auto [at, added] = index[std::size_t(depth)].emplace(key, table_segments + int(keys[std::size_t(depth)].size()));
    if (added) keys[std::size_t(depth)].push_back(key);
    return at->second;
  }
  int count(int depth) const { return table_segments + int(keys[std::size_t(depth)].size()); }
};

using Groups = std::vector<std::vector<std::pair<int, int>>>;  // per child: (parent, reflections)

// The seat's entries and contractions; returns the most roundings a term
// of a leaf's sums passes through beyond the root's.
int make_steps(TableSeat& ts, const std::vector<SeatArrival>& arrivals, int free_count, int lanes,
               std::vector<int>& root_entry_of) {
  EntryIndex ix(free_count + 1);
  root_entry_of.clear();
  for (const SeatArrival& a : arrivals) root_entry_of.push_back(ix.entry(0, {a.segment, a.times}));
  std::vector<Groups> groups(static_cast<std::size_t>(free_count));
  for (int k = 0; k < free_count; ++k) {
    Groups& g = groups[std::size_t(k)];
    auto add = [&](int child, int parent, int t) {
      if (std::size_t(child) >= g.size()) g.resize(std::size_t(child) + 1);
      g[std::size_t(child)].emplace_back(parent, t);
    };
    for (int c = 0; c < table_segments; ++c) add(c, c, 0);
    const std::vector<Key>& keys = ix.keys[std::size_t(k)];
    for (std::size_t q = 0; q < keys.size(); ++q) {
      const Key& key = keys[q];
      const Key child{key.first, std::vector<std::uint8_t>(key.second.begin() + 1, key.second.end())};
      add(ix.entry(k + 1, child), table_segments + int(q), key.second[0]);
    }
    g.resize(std::size_t(ix.count(k + 1)));
  }
  // The entries of depths 1 to F - 1 numbered by the size of their group
  // (depth F keeps its constants 0 to 3, the leaf's segments).
  for (int q = 1; q < free_count; ++q) {
    Groups& g = groups[std::size_t(q - 1)];
    std::vector<int> order(g.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return g[std::size_t(a)].size() < g[std::size_t(b)].size(); });
    std::vector<int> renumbered(order.size());
    Groups sorted(g.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      renumbered[std::size_t(order[i])] = int(i);
      sorted[i] = std::move(g[std::size_t(order[i])]);
    }
    g = std::move(sorted);
    for (auto& members : groups[std::size_t(q)])
      for (auto& [parent, t] : members) parent = renumbered[std::size_t(parent)];
  }
  ts.entries.assign(std::size_t(free_count) + 1, 0);
  ts.steps.assign(std::size_t(free_count), {});
  int roundings = 0;
  for (int k = 0; k <= free_count; ++k) ts.entries[std::size_t(k)] = ix.count(k);
  for (int k = 0; k < free_count; ++k) {
    TableStep& step = ts.steps[std::size_t(k)];
    int largest = 0;
    for (const auto& members : groups[std::size_t(k)]) {
      const int size = int(members.size());
      largest = std::max(largest, size);
      if (step.runs.empty() || step.runs.back().group_size != size) step.runs.push_back({size, 0});
      ++step.runs.back().children;
      for (const auto& [parent, t] : members) {
        step.parent_offset.push_back(std::uint32_t(parent) * std::uint32_t(ts.track_count * lanes));
        step.power_offset.push_back(std::uint16_t(t * ts.track_count * lanes));
      }
    }
    roundings += 2 * largest + 12;
  }
  return roundings;
}

// The class sums' extremes of a track over every assignment: the highest
// total energy and the lowest late energy (from index80 on), each arrival
// at its materials' highest and lowest factors.
struct TrackExtremes {
  double highest_total = 0, lowest_late = 0;
};

}  // namespace

void make_band_table_model(BandTableModel& model, const BandHall& hall, const BandPlan& plan) {
  model = BandTableModel{};
  const int K = hall.material_count;
  const int W = table_lanes(K);
  model.lanes = W;
  for (int b = 0; b < hall.band_count; ++b) model.scored_count += hall.scored[b] ? 1 : 0;
  bool usable = model.scored_count > 0 && K >= 1 && K <= max_materials;
  double most_clarity = 0;  // dB: the largest magnitude a band's literal clarity can take
  SurfaceReals coeff;
  // Every seat whose records the tables can hold gets them, usable or not
  // (the tests look at the sums of halls where criteria may fault).
  for (std::size_t s = 0; s < hall.seats.size(); ++s) {
    const SeatArrivals& seat = hall.seats[s];
    if (seat.arrival_count < 1) continue;
    const int m = seat.arrival_count;
    if (!(m <= max_arrivals && seat.index80 >= 1 && seat.index80 <= m && seat.index50 >= 0 && seat.index50 <= m)) {
      usable = false;
      continue;
    }
    usable &= (*seat.energy)(1) > 0.0f;
    TableSeat ts;
    ts.seat = int(s);
    ts.track_count = model.scored_count;
    ts.shape = seat.index50 < seat.index80 ? SegmentShape::definition_first : SegmentShape::clarity_first;
    std::vector<SeatArrival> arrivals;
    if (!seat_arrivals(hall, plan, seat, ts.shape, arrivals)) {
      usable = false;
      continue;
    }
    std::vector<int> root_entry_of;
    const int roundings = 11 + m + make_steps(ts, arrivals, plan.free_count, W, root_entry_of) + 4;
    const int T = ts.track_count;
    ts.root.assign(std::size_t(ts.entries[0] * T * W), 0.0);
    ts.power.assign(std::size_t(T * table_powers * W), 0.0);
    int t = 0;
    bool records = true;  // every energy and factor such as the model takes
    for (int b = 0; b < hall.band_count && records; ++b) {
      if (!hall.scored[b]) continue;
      double low[table_powers], high[table_powers];
      for (int lane = 0; lane < W; ++lane) {
        const int material = lane < K ? lane : 0;
        const double g = 1.0 - double(hall.alpha[material][b]);
        records &= is_factor(g);
        double p = 1;
        for (int n = 0; n < table_powers; ++n, p *= g) {
          ts.power[std::size_t((n * T + t) * W + lane)] = p;
          low[n] = lane == 0 ? p : std::min(low[n], p);
          high[n] = lane == 0 ? p : std::max(high[n], p);
        }
      }
      band_coefficients(hall, Digits{}, b, coeff);
      TrackExtremes x;
      for (int i = 1; i <= m && records; ++i) {
        double base = 0;
        records &= base_energy(hall, seat, coeff, plan, i, base);
        ts.root[std::size_t((root_entry_of[std::size_t(i - 1)] * T + t) * W)] += base;
        double lo = base, hi = base;
        for (const std::uint8_t times : arrivals[std::size_t(i - 1)].times) lo *= low[times], hi *= high[times];
        x.highest_total += hi;
        if (i >= seat.index80) x.lowest_late += lo;
      }
      // No sum overflows and the late energy never vanishes (the factors'
      // products are within far less than 2^-20 of the model's).
      const double rough = energy_slack + 0x1p-20;
      const double total_high = x.highest_total * (1 + rough) + tiny;
      const double late_low = x.lowest_late * (1 - rough) - tiny;
      const bool bounded = total_high < double(FLT_MAX) / 4 && late_low > 0x1p-100;
      usable &= bounded;
      if (bounded) {
        const double smallest = std::min(double((*seat.energy)(1)), late_low);
        most_clarity = std::max(most_clarity, 10 * std::log10(2 * total_high / smallest) + 1);
      }
      ++t;
    }
    if (!records) {
      usable = false;
      continue;
    }
    const double sum_slack = double(m) * unit * (1 + 0x1p-9);
    ts.slack = double(roundings) * 0x1p-53 * (1 + 0x1p-20) + energy_slack + 0x1p-45;
    ts.tiny = tiny;
    ts.definition_factor = 100.0 / T * (1 + sum_slack) / (1 - sum_slack) * (1 + quotient_slack) * (1 + 0x1p-20) *
                           (1 + 0x1p-44);
    ts.ratio_factor = std::pow((1 - sum_slack) / (1 + sum_slack) * (1 - quotient_slack), T) * (1 - 0x1p-44);
    for (int k = 1; k <= plan.free_count; ++k) model.worker_doubles += std::size_t(ts.entries[std::size_t(k)] * T * W);
    model.seats.push_back(std::move(ts));
  }
  // The literal mean of n clarities, each within 2^-24 of its magnitude
  // (and a few units of the logarithm's last place) of 10 log10 of its
  // ratio: its n - 1 additions and the division each round within 2^-24 of
  // a partial sum, at most n times the largest magnitude.
  const int n = model.scored_count;
  model.clarity_margin = double(n + 3) * unit * (1 + 0x1p-10) * most_clarity + 1e-9;
  model.usable = usable && !model.seats.empty() && model.worker_doubles * sizeof(double) <= most_worker_table_bytes;
}

std::vector<double> leaf_table(const BandTableModel& model, std::size_t seat, const BandPlan& plan,
                               const Digits& digits, ContractKernel contract) {
  const TableSeat& ts = model.seats[seat];
  const int T = ts.track_count, W = model.lanes;
  std::vector<double> table = ts.root;
  int lane = 0;
  for (int k = 0; k < plan.free_count; ++k) {
    std::vector<double> child(std::size_t(ts.entries[std::size_t(k) + 1] * T * W));
    contract(ts.steps[std::size_t(k)], T, table.data(), lane, ts.power.data(), child.data());
    table = std::move(child);
    lane = digits[std::size_t(plan.order[k])];
  }
  std::vector<double> leaf(std::size_t(table_segments * T * W));
  for (int e = 0; e < table_segments; ++e)
    for (int t = 0; t < T; ++t)
      for (int l = 0; l < W; ++l) leaf[std::size_t((e * T + t) * W + l)] = table[std::size_t((e * T + t) * W + lane)];
  return leaf;
}

}  // namespace search
