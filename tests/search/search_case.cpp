// Building search inputs directly, and comparing search states bit for bit.
#include "search_case.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "acoustics/sabine.h"
#include "treatsel/materials.h"

namespace search_test {

using namespace treatsel;

namespace {

// A 64-bit counter stepped by an odd constant, whose value is then mixed (SplitMix64), so a seed
// gives the same sequence on every platform and a failing case can be built again from its
// parameters.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : x_(seed * 0x9e3779b97f4a7c15ull + 1) {}
  std::uint64_t next() {
    std::uint64_t z = (x_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The top 53 bits, as many as a double holds exactly, so the result is at least 0 and less than
  // 1.
  double uniform() { return double(next() >> 11) * 0x1p-53; }
  // Both ends can be drawn; hi must not be below lo, as hi = lo - 1 would divide by zero.
  int integer(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }

 private:
  std::uint64_t x_;
};

// A_req = l * sabine * S at treatsel's target time.
constexpr double sabine =
    acoustics::sabine_factor / (acoustics::target_reverberation_time * acoustics::speed_of_sound);

// A required absorption that accepts about `share` of the assignments.
double required_for_share(const std::vector<double>& a, double share) {
  // `a` must be sorted and not empty. For no share, ten times the largest sample puts every sample
  // far below the band.
  if (share <= 0) return 10 * std::max(1.0, a.back());
  double best = a[a.size() / 2], gap = 2;
  for (int i = 0; i <= 400; ++i) {
    // Tries 401 requirements in equal ratios. At the first, 1.1 r is below the smallest sample,
    // and at the last, 0.9 r is above the largest, so the grid runs from one empty band to
    // another.
    const double r = a.front() / 1.2 * std::pow(a.back() / 0.8 / (a.front() / 1.2), i / 400.0);
    const auto lo = std::upper_bound(a.begin(), a.end(), 0.9 * r),
               hi = std::lower_bound(a.begin(), a.end(), 1.1 * r);
    const double got = hi > lo ? double(hi - lo) / double(a.size()) : 0.0;
    // Strictly nearer only, so the smallest of equally good requirements wins. A share no band can
    // reach gets the nearest one.
    if (std::fabs(got - share) < gap) {
      gap = std::fabs(got - share);
      best = r;
    }
  }
  return best;
}

// Reads arrival_count and index80, so both must be set before the first call.
float energy(const CaseParams& p, const SearchState& s, int i, Rng& rng) {
  switch (p.energies) {
    case Energies::plain:
      return float(std::pow(10.0, -3.0 * i / std::max(1, s.arrival_count) + rng.uniform() - 0.5));
    case Energies::overflowing:
      // Each energy is finite, from 2^123 to about 2^127, but three near the top add up past the
      // float range.
      return float(std::ldexp(0.5 + 0.5 * rng.uniform(), 127 - rng.integer(0, 3)));
    case Energies::all_zero:
      return 0.0f;
    case Energies::late_zero:
      return i >= s.index80 ? 0.0f : float(1.0 + rng.uniform());
    case Energies::early_zero:
      return i <= s.index80 ? 0.0f : float(1.0 + rng.uniform());
    case Energies::vanishing:
      // One to three times the smallest positive float, so any scaling rounds to a whole number of
      // those units, possibly zero.
      return i == 1 ? 0.0f : std::ldexp(float(rng.integer(1, 3)), -149);
  }
  return 0.0f;
}

}  // namespace

// All draws come from one generator in a fixed order; a draw added or moved changes everything
// drawn after it for the same seed.
SearchState make_case(const CaseParams& p) {
  Rng rng(p.seed);
  SearchState s;
  materials(s.material_table);
  if (p.swap_candidates)
    for (int c = 1; c <= hallfiles::material_positions; ++c)
      std::swap(s.material_table(code::digit0, c), s.material_table(code::digit1, c));
  const int n = p.surfaces;
  s.surface_count = n;
  for (int o = 1; o <= n; ++o) {
    s.surfaces(o).seq = o;
    s.surfaces(o).label = 100 + 7 * o;
    for (int c = 0; c < 4; ++c) s.surfaces(o).corners[c] = rng.integer(1, 50);
    s.areas(o) = p.equal_areas ? 2.0f : float(std::exp(rng.uniform() * 4.0 - 1.0));
    // Rounded to float after each surface, so the total depends on the order of adding.
    s.total_area = float(double(s.areas(o)) + double(s.total_area));
  }

  // Which positions from 5 up are early reflectors, and which stay unreflected.
  std::vector<int> rest;
  for (int o = 5; o <= n; ++o) rest.push_back(o);
  for (int i = int(rest.size()) - 1; i > 0; --i)
    std::swap(rest[std::size_t(i)], rest[std::size_t(rng.integer(0, i))]);
  const int early = std::min(p.early, int(rest.size()));
  const std::vector<int> early_pos(rest.begin(), rest.begin() + early);
  std::vector<int> late_pool;  // what later arrivals reflect from
  for (int o = 1; o <= n; ++o) {
    const auto at = std::find(rest.begin(), rest.end(), o);
    // The shuffled list is cut in three. With early = 2 and unreflected = 1, rest[0] and rest[1]
    // are early, rest[2] is in neither pool, and the others are open to later arrivals. Positions
    // 1 to 4 are not in the list, so they stay available.
    const bool unreflected =
        at != rest.end() && at - rest.begin() >= early && at - rest.begin() < early + p.unreflected;
    if (!unreflected) late_pool.push_back(o);
  }
  std::vector<int> early_pool(early_pos);
  for (int o = 1; o <= std::min(4, n); ++o) early_pool.push_back(o);

  const int m = p.arrivals;
  s.arrival_count = m;
  if (m > 0) {
    // Room for the early reflectors, rounded up, plus three. With early = 5 and two reflections at
    // most, that is 1 + 3 + 2 = 6, so index20 is drawn from 1 to 6, or to m if that is less.
    s.index20 = rng.integer(
        1,
        std::max(1, std::min(m, 1 + (early + p.max_reflections - 1) / std::max(1, p.max_reflections) + 2)));
    s.index50 = rng.integer(s.index20, m);
    s.index80 = rng.integer(s.index50, m);
  }
  int next_early = 0;
  for (int i = 1; i <= m; ++i) {
    // Without surfaces there is nothing to be reflected from.
    const int r = p.max_reflections == 0 || n < 1 ? 0 : rng.integer(i == 1 ? 0 : 1, p.max_reflections);
    s.reflection_count(i) = r;
    for (int j = 1; j <= r; ++j) {
      int h;
      if (i <= s.index20) {
        // Each early reflector is used once before any is drawn again.
        h = next_early < early ? early_pos[std::size_t(next_early++)]
                               : early_pool[std::size_t(rng.integer(0, int(early_pool.size()) - 1))];
      } else {
        h = late_pool[std::size_t(rng.integer(0, int(late_pool.size()) - 1))];
      }
      s.reflection_surface(i, j) = h;
    }
  }
  for (int i = 1; i <= m; ++i) s.arrival_energy(i) = energy(p, s, i, rng);

  // Absorptions of some assignments, roughly, to place the requirement.
  std::vector<double> a;
  double fixed = 0.56 * s.areas(1) + 0.13 * s.areas(2) + 0.2 * (s.areas(3) + s.areas(4));
  for (int e : early_pos) fixed += 0.05 * s.areas(e);
  for (int t = 0; t < 2000; ++t) {
    double sum = fixed;
    // One bit of the draw chooses the coefficient of each remaining surface, so the list must not
    // pass 64 surfaces.
    const std::uint64_t bits = rng.next();
    for (std::size_t q = std::size_t(early); q < rest.size(); ++q)
      sum += ((bits >> q) & 1 ? 0.2 : 0.7) * s.areas(rest[q]);
    a.push_back(sum);
  }
  // The median and the binary searches in required_for_share need this order.
  std::sort(a.begin(), a.end());
  const double required = p.tiny_required ? a[a.size() / 2] / 3.4e38 : required_for_share(a, p.share);
  // Solves the formula for A_req above for the path l.
  s.free_path = s.total_area > 0 ? float(required / (sabine * s.total_area)) : 1.0f;
  return s;
}

namespace {

template <class T>
void compare(std::ostringstream& out, const char* name, const T& a, const T& b) {
  // Compares bytes, so equal NaNs match while 0.0 and -0.0 differ.
  if (std::memcmp(&a, &b, sizeof(T)) != 0) out << name << " differs; ";
}

void compare_surfaces(std::ostringstream& out, const char* name, const SurfaceTable& a,
                      const SurfaceTable& b) {
  // Goes through the whole table, past surface_count too, and reports only the first difference.
  for (int o = 1; o <= max_surfaces; ++o)
    if (!(a(o) == b(o))) {
      out << name << "(" << o << ") differs: treatment " << a(o).treatment << " vs " << b(o).treatment
          << "; ";
      return;
    }
}

}  // namespace

std::string describe_difference(const SearchState& a, const SearchState& b) {
  std::ostringstream out;
  compare(out, "best_definition", a.best_definition, b.best_definition);
  compare(out, "best_clarity", a.best_clarity, b.best_clarity);
  compare(out, "definition", a.definition, b.definition);
  compare(out, "clarity", a.clarity, b.clarity);
  compare_surfaces(out, "best_definition_surfaces", a.best_definition_surfaces, b.best_definition_surfaces);
  compare_surfaces(out, "best_clarity_surfaces", a.best_clarity_surfaces, b.best_clarity_surfaces);
  compare_surfaces(out, "surfaces", a.surfaces, b.surfaces);
  compare(out, "surface_coeff", a.surface_coeff, b.surface_coeff);
  compare(out, "attenuated_energy", a.attenuated_energy, b.attenuated_energy);
  // The inputs stay as they were.
  compare(out, "areas", a.areas, b.areas);
  compare(out, "arrival_energy", a.arrival_energy, b.arrival_energy);
  compare(out, "reflection_surface", a.reflection_surface, b.reflection_surface);
  compare(out, "reflection_count", a.reflection_count, b.reflection_count);
  compare(out, "material_table", a.material_table, b.material_table);
  // Catches items not named above, so an empty result means that every byte agrees.
  if (std::memcmp(&a, &b, sizeof(SearchState)) != 0 && out.str().empty()) out << "some other item differs; ";
  return out.str();
}

}  // namespace search_test
