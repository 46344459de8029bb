// The fast search against the plain one, on a few hundred generated cases:
// every item, the console and the error report must agree bit for bit, on
// one thread and on many, with the scalar kernel and the vector one, with
// the progress line on a terminal, with the traps off and with the traps of
// a run.
#include <gtest/gtest.h>

#include <thread>
#include <ostream>

#include "harness.h"
#include "search_case.h"
#include "terminal.h"
#include "search/kernel.h"
#include "search/targets.h"
#include "support/failing_threads.h"

namespace search_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

struct Family {
  const char* name;
  int seeds;
  bool traps_expected;  // some of its cases trap
  CaseParams (*make)(std::uint64_t seed);
};

// Names the case in the test's name and its messages, instead of its bytes.
void PrintTo(const Family& c, std::ostream* os) { *os << c.name; }

int pick(std::uint64_t seed, int salt, int lo, int hi) {
  std::uint64_t z = seed * 0x9e3779b97f4a7c15ull + std::uint64_t(salt) * 0xbf58476d1ce4e5b9ull;
  z ^= z >> 31;
  z *= 0x94d049bb133111ebull;
  z ^= z >> 29;
  return lo + int(z % std::uint64_t(hi - lo + 1));
}

// Sizes shrink under the sanitizers, where the plain search is slow.
int free_max(int wanted) { return sanitized ? std::min(wanted, 8) : wanted; }
int arrivals_max(int wanted) { return sanitized ? std::min(wanted, 24) : wanted; }

CaseParams sized(std::uint64_t seed, int free_lo, int free_hi, int arrivals_lo, int arrivals_hi,
                 int reflections) {
  CaseParams p;
  p.seed = seed;
  p.surfaces = 4 + pick(seed, 1, free_max(free_lo), free_max(free_hi));
  p.arrivals = pick(seed, 2, arrivals_max(arrivals_lo), arrivals_max(arrivals_hi));
  p.max_reflections = pick(seed, 3, 0, reflections);
  p.share = pick(seed, 4, 1, 4) / 4.0;
  return p;
}

// At least 18 free surfaces, whatever the build: the chunks reach their cap
// of low digits on one thread, the workers start as a tree, and the progress
// line is updated chunk by chunk. Few arrivals keep the plain search short.
CaseParams large(std::uint64_t seed) {
  CaseParams p;
  p.seed = seed;
  p.surfaces = 4 + 18 + int(seed % 2);  // odd seeds: 19, past the cap on one thread
  p.arrivals = pick(seed, 2, 3, 8);
  p.max_reflections = pick(seed, 3, 1, 4);
  p.share = pick(seed, 4, 1, 2) / 8.0;
  return p;
}

const Family families[] = {
    {"Small", 40, false, [](std::uint64_t s) { return sized(s, 0, 8, 1, 20, 4); }},
    {"Medium", 30, false, [](std::uint64_t s) { return sized(s, 9, 14, 20, 80, 10); }},
    {"FewSurfaces", 12, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 0, 2, 1, 10, 3);
       p.surfaces = pick(s, 5, -1, 6);
       return p;
     }},
    {"EarlyReflectors", 30, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 4, 12, 5, 40, 6);
       p.early = pick(s, 6, 1, 4);
       return p;
     }},
    {"AllFreeSurfacesMarked", 12, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 1, 6, 5, 20, 6);
       p.early = p.surfaces - 4;
       p.max_reflections = 10;
       return p;
     }},
    {"Ties", 30, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 4, 12, 3, 30, 5);
       p.unreflected = pick(s, 7, 1, 4);
       p.equal_areas = pick(s, 8, 0, 1) == 1;
       return p;
     }},
    {"SwappedCandidates", 20, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 6, 12, 20, 80, 10);
       p.swap_candidates = true;
       return p;
     }},
    {"NothingAccepted", 12, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 1, 20, 4);
       p.share = 0;
       return p;
     }},
    {"NoArrivals", 10, false,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 0, 10, 0, 0, 0);
       return p;
     }},
    {"Overflowing", 20, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 2, 20, 4);
       p.energies = Energies::overflowing;
       return p;
     }},
    {"ZeroEnergy", 12, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 1, 20, 4);
       p.energies = Energies::all_zero;
       return p;
     }},
    {"ZeroLateEnergy", 16, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 1, 20, 4);
       p.energies = Energies::late_zero;
       return p;
     }},
    {"ZeroEarlyEnergy", 16, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 2, 20, 4);
       p.energies = Energies::early_zero;
       return p;
     }},
    {"VanishingEnergy", 24, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 3, 10, 2, 6, 3);
       p.energies = Energies::vanishing;
       p.share = 1;
       return p;
     }},
    {"DeviationBeyondRange", 16, true,
     [](std::uint64_t s) {
       CaseParams p = sized(s, 2, 10, 1, 20, 4);
       p.tiny_required = true;
       return p;
     }},
    {"Large", 3, false, large},
    {"LargeWithEarlyReflectors", 2, false,
     [](std::uint64_t s) {
       CaseParams p = large(s);
       p.early = 2;
       p.surfaces += p.early;
       return p;
     }},
    {"LargeVanishingEnergy", 3, true,
     [](std::uint64_t s) {
       CaseParams p = large(s);
       p.arrivals = pick(s, 5, 2, 5);
       p.max_reflections = 3;
       p.energies = Energies::vanishing;
       p.share = 1;
       return p;
     }},
};

// Threads and kernels, each without the progress line.
struct Variant {
  std::string name;
  search::SearchOptions options;
};

// The scalar sums and every target this processor runs on one thread with
// every accepted visit summed; then the visits that cannot become a best
// passed over: on one thread, a few threads with the portable target and the
// scalar sums, every hardware thread with this processor's target.
std::vector<Variant> variants() {
  std::vector<Variant> v;
  search::SearchOptions o;
  o.progress = false;
  o.threads = 1;
  o.pass_over = false;
  o.sum_kernel = search::sums_scalar;
  v.push_back({"one thread, every accepted visit summed, scalar sums", o});
  o.sum_kernel = nullptr;
  for (const search::Target* target : search::targets_here()) {
    o.target = target;
    v.push_back({std::string("one thread, every accepted visit summed, ") + target->name, o});
  }
  o.threads = 3;
  o.target = nullptr;
  v.push_back({"three threads, every accepted visit summed", o});
  o.threads = 0;
  v.push_back({"every hardware thread, every accepted visit summed", o});
  o = {};
  o.progress = false;
  o.threads = 1;
  v.push_back({"one thread, hopeless visits passed over", o});
  o = {};
  o.progress = false;
  o.threads = 3;
  o.target = &search::portable_target();
  o.sum_kernel = search::sums_scalar;
  v.push_back({"three threads, portable, scalar sums", o});
  o.threads = 3;
  o.target = nullptr;
  o.sum_kernel = nullptr;
  v.push_back({"three threads", o});
  o.threads = 0;
  v.push_back({"every hardware thread", o});
  // Workers that cannot be started leave their share to the others.
  o.start = test_support::start_no_thread;
  v.push_back({"every hardware thread, none can be started", o});
  o.start = test_support::start_failing_one_in<2>;
  v.push_back({"every hardware thread, one start in two fails", o});
  o.start = test_support::start_failing_one_in<7>;
  v.push_back({"every hardware thread, one start in seven fails", o});
  return v;
}

// Every hardware thread with the progress line shown for any search, on a
// clock that makes every update due.
search::SearchOptions with_progress() {
  search::SearchOptions o;
  o.progress_settings.shown_above = 0;
  o.progress_settings.now = stepping_clock;
  return o;
}

// Any search with visits writes the line and leaves it blank at the end.
void expect_progress_shown_and_cleared(const std::string& written, const SearchState& input,
                                       const std::string& what) {
  if (input.surface_count < 4) {
    EXPECT_EQ(written, "") << what;
    return;
  }
  const std::string cleared = "\r" + std::string(71, ' ') + "\r";
  EXPECT_EQ(written.rfind("\rsearch: ", 0), 0u) << what;
  ASSERT_GE(written.size(), cleared.size()) << what;
  EXPECT_EQ(written.substr(written.size() - cleared.size()), cleared) << what;
}

void expect_same(const SearchRun& reference, const SearchRun& fast, const std::string& what) {
  EXPECT_EQ(fast.status, reference.status) << what;
  EXPECT_EQ(fast.out, reference.out) << what;
  EXPECT_EQ(fast.err, reference.err) << what;
  EXPECT_EQ(describe_difference(reference.state, fast.state), "") << what;
}

class Differential : public ::testing::TestWithParam<Family> {};

// Traps off: a fault gives what untrapped arithmetic gives, and the search
// goes on; the fast one must go on alike.
TEST_P(Differential, AgreesWithTheTrapsOff) {
  const Family& family = GetParam();
  for (int seed = 1; seed <= family.seeds; ++seed) {
    const SearchState input = make_case(family.make(std::uint64_t(seed)));
    const SearchRun reference = run_here(input, reference_search());
    for (const Variant& variant : variants()) {
      const SearchRun fast = run_here(input, fast_search(variant.options));
      expect_same(reference, fast, "seed " + std::to_string(seed) + ", " + variant.name);
    }
    TerminalOnStandardError terminal;
    if (!terminal.opened()) continue;
    const SearchRun fast = run_here(input, fast_search(with_progress()));
    const std::string what = "seed " + std::to_string(seed) + ", progress line";
    expect_progress_shown_and_cleared(terminal.finish(), input, what);
    expect_same(reference, fast, what);
  }
}

// The traps of a run: a fault ends it with the report, at the same visit,
// with every item as the plain search leaves it then.
TEST_P(Differential, AgreesWithTheTrapsOfARun) {
  const Family& family = GetParam();
  int trapped = 0;
  // A child process per run; families without faults take every third case.
  const int step = family.traps_expected ? 1 : 3;
  for (int seed = 1; seed <= family.seeds; seed += step) {
    const SearchState input = make_case(family.make(std::uint64_t(seed)));
    const SearchRun reference = run_forked(input, reference_search());
    ASSERT_TRUE(reference.status == 0 || reference.status == 1) << reference.status;
    trapped += reference.status == 1;
    const auto all = variants();
    const Variant& variant = all[std::size_t(seed) % all.size()];
    const SearchRun fast = run_forked(input, fast_search(variant.options));
    expect_same(reference, fast, "seed " + std::to_string(seed) + ", " + variant.name);
  }
  if (family.traps_expected)
    EXPECT_GT(trapped, 0) << "no case of the family trapped";
  else
    EXPECT_EQ(trapped, 0);
}

INSTANTIATE_TEST_SUITE_P(Search, Differential, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace search_test
