// Synthetic ray-trace result files: geometry, reflectogram and the choice of
// the mean free path.
#include "raygen/raygen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "acoustics/sabine.h"
#include "hallfiles/fixed_elements.h"
#include "hallfiles/materials.h"
#include "hallfiles/fixed_tables.h"

namespace raygen {
namespace {

// The limits of treatsel's tables; the search takes the surfaces from
// position 5 on as its free ones.
using hallfiles::max_arrivals;
using hallfiles::max_nodes;
using hallfiles::max_reflections;
constexpr int max_search_free = hallfiles::max_search_surfaces - 4;
using hallfiles::fixed_labels;
// The absorption coefficients the search uses: the fixed elements in
// positions 1 to 4, an early reflector, and the two candidate treatments.
namespace treatment = hallfiles::treatment;
constexpr double fixed_coeff[4] = {
    hallfiles::search_coefficient(treatment::fixed_first), hallfiles::search_coefficient(treatment::fixed_second),
    hallfiles::search_coefficient(treatment::fixed_pair), hallfiles::search_coefficient(treatment::fixed_pair)};
constexpr double early_coeff = hallfiles::search_coefficient(treatment::early_reflector);
constexpr double coeff_digit0 = hallfiles::search_coefficient(treatment::digit0);
constexpr double coeff_digit1 = hallfiles::search_coefficient(treatment::digit1);

// xoshiro256** seeded by splitmix64: the same stream on every platform, which
// the standard distributions do not promise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& word : s_) word = splitmix(seed);
  }
  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  double uniform() { return double(next() >> 11) * 0x1p-53; }  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int integer(int lo, int hi) {  // [lo, hi]
    return lo + int(next() % std::uint64_t(hi - lo + 1));
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::uint64_t s_[4];
};

template <class T>
void shuffle(std::vector<T>& items, Rng& rng) {
  for (int i = int(items.size()) - 1; i > 0; --i) std::swap(items[i], items[rng.integer(0, i)]);
}

enum class Kind { fixed, early, free };

struct Surface {
  Kind kind = Kind::free;
  int label = 0;
  int row = 0, col = 0;  // grid cell
  double area = 0;
  bool reflected = true;   // a free surface no arrival reflects from has false
  double coeff_fixed = 0;  // for fixed elements
};

struct Grid {
  int rows = 0, cols = 0;
  std::vector<double> x, y, z;  // node coordinates per column / row edge
  int node_label(int row, int col) const { return 101 + row * (cols + 1) + col; }
};

// The smallest grid of quadrilaterals that holds `cells` surfaces with at most
// 50 nodes: neighbouring surfaces share their corner nodes.
Grid plan_grid(int cells) {
  Grid grid;
  int best_nodes = max_nodes + 1;
  for (int rows = 1; rows <= cells; ++rows) {
    const int cols = (cells + rows - 1) / rows;
    const int nodes = (rows + 1) * (cols + 1);
    if (nodes < best_nodes) {
      best_nodes = nodes;
      grid.rows = rows;
      grid.cols = cols;
    }
  }
  return grid;
}

// Edge positions on a 1/8 m raster, so that coordinate differences are exact
// and equal rectangles have equal areas bit for bit.
std::vector<double> edges(int count, bool equal, Rng& rng) {
  std::vector<double> at(count + 1, 0.0);
  for (int i = 1; i <= count; ++i) {
    const double size = equal ? 2.0 : std::round(std::exp(rng.uniform(std::log(0.5), std::log(8.0))) * 8) / 8;
    at[i] = at[i - 1] + size;
  }
  return at;
}

std::string real(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  std::string out = text;
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

class Writer {
 public:
  explicit Writer(bool crlf) : end_(crlf ? "\r\n" : "\n") {}
  Writer& put(long long value) {
    item(std::to_string(value));
    return *this;
  }
  Writer& put_real(double value) {
    item(real(value));
    return *this;
  }
  void end() {
    text_ += end_;
    first_ = true;
  }
  std::string take() { return std::move(text_); }

 private:
  void item(const std::string& s) {
    if (!first_) text_ += ' ';
    text_ += s;
    first_ = false;
  }
  std::string text_;
  const char* end_;
  bool first_ = true;
};

struct Arrival {
  double time = 0;            // ms after the direct sound
  double level = 0;           // dB
  std::vector<int> surfaces;  // indices into the surface list
};

// Absorption of every assignment (or of a large sample of them when there are
// too many to count), sorted.
std::vector<double> absorptions(const std::vector<Surface>& surfaces, Rng& rng) {
  double base = 0;
  std::vector<double> free_area;
  for (const Surface& s : surfaces) {
    if (s.kind == Kind::fixed) base += s.coeff_fixed * s.area;
    if (s.kind == Kind::early) base += early_coeff * s.area;
    if (s.kind == Kind::free) free_area.push_back(s.area);
  }
  const int f = int(free_area.size());
  std::vector<double> a;
  if (f <= 20) {
    for (std::uint32_t k = 0; k < (1u << f); ++k) {
      double sum = base;
      for (int j = 0; j < f; ++j) sum += ((k >> j) & 1 ? coeff_digit1 : coeff_digit0) * free_area[j];
      a.push_back(sum);
    }
  } else {
    for (int n = 0; n < (1 << 20); ++n) {
      const std::uint64_t k = rng.next();
      double sum = base;
      for (int j = 0; j < f; ++j) sum += ((k >> j) & 1 ? coeff_digit1 : coeff_digit0) * free_area[j];
      a.push_back(sum);
    }
  }
  std::sort(a.begin(), a.end());
  return a;
}

// Share of the absorptions within ten per cent of `required`.
double share_within(const std::vector<double>& a, double required) {
  const auto lo = std::upper_bound(a.begin(), a.end(), 0.9 * required);
  const auto hi = std::lower_bound(a.begin(), a.end(), 1.1 * required);
  return hi > lo ? double(hi - lo) / double(a.size()) : 0.0;
}

// The required absorption whose share comes closest to the wanted one.
double choose_required(const std::vector<double>& a, double wanted, double* got) {
  const double lo = a.front() / 1.2, hi = a.back() / 0.8;
  if (wanted <= 0 || hi <= 0) {
    *got = 0;
    return 3 * std::max(a.back(), 1.0);
  }
  double best = lo, best_gap = 2;
  constexpr int steps = 4000;
  for (int i = 0; i <= steps; ++i) {
    const double r = lo * std::pow(hi / lo, double(i) / steps);
    const double gap = std::fabs(share_within(a, r) - wanted);
    if (gap < best_gap) {
      best_gap = gap;
      best = r;
    }
  }
  *got = share_within(a, best);
  return best;
}

}  // namespace

Params sized(std::uint64_t seed, int free, int early, int arrivals, int reflections, double share) {
  Params p;
  p.seed = seed;
  p.free_surfaces = free;
  p.early_surfaces = early;
  p.arrivals = arrivals;
  p.max_reflections = reflections;
  p.share = share;
  return p;
}

std::string check(const Params& p) {
  if (p.free_surfaces < 0 || p.early_surfaces < 0) return "surface counts must not be negative";
  if (p.free_surfaces + p.early_surfaces > max_search_free)
    return "free and early surfaces together must be at most 30 (the search limit)";
  if (p.arrivals < 0 || p.arrivals > max_arrivals) return "arrivals must be 0 to 1000";
  if (p.max_reflections < 0 || p.max_reflections > max_reflections) return "reflections must be 0 to 10";
  if (p.unreflected < 0 || p.unreflected > p.free_surfaces) return "unreflected must be 0 to the free count";
  if (p.early_surfaces > 0 && p.max_reflections == 0) return "early surfaces need reflections";
  if (p.early_surfaces + p.seat_early > 0 && p.max_reflections > 0) {
    const int needed = 1 + (p.early_surfaces + p.seat_early + p.max_reflections - 1) / p.max_reflections;
    if (p.arrivals < needed) return "too few arrivals to reflect from every early surface";
  }
  if (p.duration_ms < 20) return "duration must be at least 20 ms";
  if (!(p.share >= 0 && p.share <= 1)) return "share must be 0 to 1";
  if (p.seat < 1) return "seat must be 1 or more";
  if (p.seat_early < 0 || p.seat_early > p.free_surfaces) return "seat-early must be 0 to the free count";
  if (p.seat_early > 0 && p.max_reflections == 0) return "seat-early needs reflections";
  return {};
}

std::string generate(const Params& p, Summary* summary) {
  // Every seat shares the first seat's mean free path.
  Params first = p;
  // A later seat has seat 1's surfaces and mean free path, so the same share
  // of the assignments lies within the tolerance.
  double first_share = 0;
  if (p.seat > 1 && first.free_path < 0) {
    first.seat = 1;
    Summary s;
    generate(first, &s);
    first.free_path = s.free_path;
    first_share = s.share;
  }
  const Params& hall = p.seat > 1 ? first : p;
  Rng rng(p.seed);
  // The reflectogram of a later seat comes from a stream of its own.
  Rng seat_rng(p.seed ^ (0x5851f42d4c957f2dull * std::uint64_t(p.seat)));
  Rng& arrival_rng = p.seat > 1 ? seat_rng : rng;
  const int count = 4 + p.early_surfaces + p.free_surfaces;

  // Surfaces: the fixed elements first, the others in a shuffled order, so
  // that the search meets free and early surfaces interleaved.
  std::vector<Surface> surfaces(count);
  for (int i = 0; i < 4; ++i) {
    surfaces[i].kind = Kind::fixed;
    surfaces[i].label = fixed_labels[i];
    surfaces[i].coeff_fixed = fixed_coeff[i];
  }
  std::vector<Surface> others;
  for (int i = 0; i < p.early_surfaces; ++i) others.push_back({Kind::early});
  for (int i = 0; i < p.free_surfaces; ++i) {
    Surface s{Kind::free};
    s.reflected = i >= p.unreflected;
    others.push_back(s);
  }
  shuffle(others, rng);
  for (int i = 0; i < int(others.size()); ++i) {
    others[i].label = 701 + i;
    surfaces[4 + i] = others[i];
  }

  Grid grid = plan_grid(count);
  const std::vector<double> x = edges(grid.cols, p.equal_areas, rng);
  const std::vector<double> y = edges(grid.rows, p.equal_areas, rng);
  double total_area = 0;
  for (int i = 0; i < count; ++i) {
    Surface& s = surfaces[i];
    s.row = i / grid.cols;
    s.col = i % grid.cols;
    const double w = x[s.col + 1] - x[s.col], h = y[s.row + 1] - y[s.row];
    s.area = w * std::sqrt(h * h + 0.25);  // each row rises by 0.5 m
    total_area += s.area;
  }

  // Reflectogram: the direct sound, a few early arrivals off the fixed and
  // early surfaces (every early surface among them), then the later ones.
  const int m = p.arrivals;
  const int r = p.max_reflections;
  int early_arrivals = std::max(1, m / 50);
  const int handed_out = p.early_surfaces + p.seat_early;
  if (handed_out > 0) early_arrivals = std::max(early_arrivals, 1 + (handed_out + r - 1) / r);
  early_arrivals = std::min(early_arrivals, m);
  std::vector<int> early_pool, late_pool;
  for (int i = 0; i < count; ++i) {
    const Surface& s = surfaces[i];
    if (s.kind != Kind::free) early_pool.push_back(i);
    if (s.kind != Kind::free || s.reflected) late_pool.push_back(i);
  }
  std::vector<Arrival> arrivals(m);
  std::vector<double> early_times, late_times;
  for (int i = 1; i < early_arrivals; ++i) early_times.push_back(arrival_rng.uniform(0.5, 19.0));
  for (int i = early_arrivals; i < m; ++i) late_times.push_back(arrival_rng.uniform(20.0, p.duration_ms));
  std::sort(early_times.begin(), early_times.end());
  std::sort(late_times.begin(), late_times.end());
  std::vector<int> early_list;
  for (int i = 4; i < count; ++i)
    if (surfaces[i].kind == Kind::early) early_list.push_back(i);
  if (p.seat > 1 && p.seat_early > 0) {
    // This seat's own early reflections off free surfaces.
    std::vector<int> free_list;
    for (int i = 4; i < count; ++i)
      if (surfaces[i].kind == Kind::free) free_list.push_back(i);
    shuffle(free_list, arrival_rng);
    early_list.insert(early_list.end(), free_list.begin(), free_list.begin() + p.seat_early);
  }
  const int early_count = int(early_list.size());
  int next_early = 0;
  for (int i = 1; i < m; ++i) {
    Arrival& a = arrivals[i];
    const bool early = i < early_arrivals;
    a.time = early ? early_times[i - 1] : late_times[i - early_arrivals];
    const int n = r == 0 ? 0 : arrival_rng.integer(1, r);
    if (early) {
      // Hand out the early surfaces in turn, then fill up at random.
      const int per = (handed_out + early_arrivals - 2) / std::max(1, early_arrivals - 1);
      for (int j = 0; j < per && next_early < early_count; ++j)
        a.surfaces.push_back(early_list[next_early++]);
      while (int(a.surfaces.size()) < n)
        a.surfaces.push_back(early_pool[arrival_rng.integer(0, int(early_pool.size()) - 1)]);
      shuffle(a.surfaces, arrival_rng);
    } else {
      for (int j = 0; j < n; ++j) a.surfaces.push_back(late_pool[arrival_rng.integer(0, int(late_pool.size()) - 1)]);
    }
  }
  for (int i = 0; i < m; ++i)
    arrivals[i].level = p.level_offset_db - 0.05 * arrivals[i].time + (i ? arrival_rng.uniform(-3, 3) : 0);

  // Mean free path from the required absorption, Sabine's formula at
  // treatsel's target time solved for the path: A = l * factor / (T * c) * S.
  double share = first_share;
  double free_path = hall.free_path;
  if (free_path < 0) {
    const std::vector<double> a = absorptions(surfaces, rng);
    const double required = choose_required(a, p.share, &share);
    free_path = required * acoustics::target_reverberation_time * acoustics::speed_of_sound /
                (acoustics::sabine_factor * total_area);
  }

  Writer out(p.crlf);
  out.put(count).end();
  for (int i = 0; i < count; ++i) {
    const Surface& s = surfaces[i];
    out.put(i + 1)
        .put(s.label)
        .put_real(0.0)
        .put(grid.node_label(s.row, s.col))
        .put(grid.node_label(s.row, s.col + 1))
        .put(grid.node_label(s.row + 1, s.col + 1))
        .put(grid.node_label(s.row + 1, s.col))
        .end();
  }
  const int nodes = (grid.rows + 1) * (grid.cols + 1);
  out.put(nodes).end();
  for (int row = 0; row <= grid.rows; ++row)
    for (int col = 0; col <= grid.cols; ++col) {
      out.put(row * (grid.cols + 1) + col + 1)
          .put(grid.node_label(row, col))
          .put_real(x[col])
          .put_real(y[row])
          .put_real(0.5 * row)
          .end();
      out.put_real(0.0).put_real(0.0).put_real(1.0).end();
    }
  out.put_real(2.5 * total_area).end();
  out.put_real(0.0).end();
  out.put_real(free_path).end();
  out.put_real(0.0).end();
  out.put(m).end();
  const double t0 = 5.0;  // the direct sound, as the ray tracer times it
  for (int i = 0; i < m; ++i) {
    const Arrival& a = arrivals[i];
    out.put(i + 1)
        .put_real(std::round((t0 + a.time) * 1000) / 1000)
        .put_real(std::round(a.level * 1000) / 1000)
        .put_real(0.0)
        .put(int(a.surfaces.size()))
        .end();
    out.put_real(0.0).put_real(0.0).put_real(0.0).put_real(0.0).end();
    for (int s : a.surfaces) {
      const Surface& hit = surfaces[s];
      out.put(hit.label)
          .put_real((x[hit.col] + x[hit.col + 1]) / 2)
          .put_real((y[hit.row] + y[hit.row + 1]) / 2)
          .put_real(0.5 * hit.row + 0.25)
          .end();
    }
  }
  if (summary) {
    summary->surface_count = count;
    summary->node_count = nodes;
    summary->total_area = total_area;
    summary->free_path = std::stod(real(free_path));
    summary->share = share;
  }
  return out.take();
}

}  // namespace raygen
