// The band search against the plain band planner on generated halls with
// catalogues of 2 to 8 materials, 1 to 8 bands and 1 to 6 seats; and the
// plain band planner with treatsel's two materials at 500 Hz against
// treatplan's plain planner.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>

#include "hall_cases/band_case.h"
#include "program_runs/process.h"
#include "record_io/float_faults.h"
#include "reference/plain_band_planner.h"
#include "reference/plain_planner.h"
#include "search/band_hall_bytes.h"
#include "search/band_plan.h"
#include "search/shards.h"
#include "search/targets.h"
#include "support/failing_threads.h"

namespace treatplan_test {
namespace {

using search::BandHall;
using search::BandResult;

// The seats of a hall, one of them (odd_seat, 1-based) with its levels
// shifted by odd_offset_db.
std::unique_ptr<LoadedHall> load(const std::filesystem::path& folder, const raygen::Params& params, int seats,
                                 int odd_seat = 0, double odd_offset_db = 0) {
  return load_hall(write_seats(folder, params, seats, odd_seat, odd_offset_db));
}

// ---- With two materials and one band it is treatplan's search.

class OneBand : public ::testing::TestWithParam<SeatsCase> {};

TEST_P(OneBand, EqualsTreatplansPlainPlanner) {
  const SeatsCase& c = GetParam();
  hall_test::ScratchFolder folder;
  const auto loaded = load_hall(write_case(folder.path(), c));
  const search::VisitResult today = plan_plainly(loaded->hall, loaded->seats);
  const BandHall bands = band_hall_of(*loaded, one_band_setup(*loaded));
  EXPECT_EQ(bands.fixed_absorption[0], loaded->hall.search.fixed_absorption);
  EXPECT_EQ(bands.required[0], loaded->hall.search.required_absorption);
  const BandResult plain = plan_bands_plainly(bands);
  EXPECT_EQ(as_plan_result(loaded->hall, plain), today);
  EXPECT_EQ(plain.fault.band, 0);
  EXPECT_EQ(search::band_search(bands, {}), plain);
}

INSTANTIATE_TEST_SUITE_P(Halls, OneBand, ::testing::ValuesIn(plan_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Catalogues and bands.

enum class Target {
  reachable,         // every band's requirement near one assignment's absorption
  nothing_accepted,  // every band asks for far more than any assignment gives
  one_band_rejects,  // one band asks for far more, the others are reachable
};

struct BandCase {
  const char* name;
  raygen::Params params;
  int seats;
  int materials;
  int bands;
  std::uint32_t seed;
  Target target = Target::reachable;
  int twins = 0;           // materials 1.. that repeat material 0's coefficients
  int odd_seat = 0;        // a seat with its levels shifted
  double odd_offset_db = 0;
  float near_one = 0;      // material 0's coefficient in the last band, if set
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

// The bands (ascending table positions), scored ones, coefficients and
// tolerances of a case, and times whose requirements it aims at.
BandHall make_band_hall(const LoadedHall& loaded, const BandCase& c) {
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  BandSetup setup;
  std::vector<int> positions = {1, 2, 3, 4, 5, 6, 7, 8};
  std::shuffle(positions.begin(), positions.end(), random);
  positions.resize(std::size_t(c.bands));
  std::sort(positions.begin(), positions.end());
  setup.positions = positions;
  for (int b = 0; b < c.bands; ++b) {
    setup.scored.push_back(uniform(random) < 0.5);
    setup.tolerance.push_back(float(0.04 + 0.2 * uniform(random)));
    setup.time.push_back(1.0f);
  }
  setup.scored[std::size_t(random() % std::uint32_t(c.bands))] = true;
  for (int m = 0; m < c.materials; ++m) {
    std::vector<float> alpha;
    for (int b = 0; b < c.bands; ++b) alpha.push_back(float(0.02 + 0.9 * uniform(random)));
    setup.alpha.push_back(m > 0 && m <= c.twins ? setup.alpha[0] : alpha);
  }
  if (c.near_one != 0) {  // the last band scored, and material 0 all but opaque in it
    setup.alpha[0].back() = c.near_one;
    setup.scored.back() = true;
  }
  BandHall hall = band_hall_of(loaded, setup);
  // The requirements: near one assignment's absorption (within half the
  // tolerance), or far beyond every absorption.
  search::Digits aim{};
  for (auto& d : aim) d = std::uint8_t(random() % std::uint32_t(c.materials));
  if (c.near_one != 0) std::fill(aim.begin(), aim.end(), 0);
  for (int b = 0; b < c.bands; ++b) {
    const double a = search::band_absorption(hall, aim, b);
    const double spread = (2 * uniform(random) - 1) * 0.5 * setup.tolerance[std::size_t(b)];
    const bool far = c.target == Target::nothing_accepted || (c.target == Target::one_band_rejects && b == 0);
    setup.time[std::size_t(b)] = time_for(hall, far ? 50 * a + 1000 : a * (1 + spread));
  }
  return band_hall_of(loaded, setup);
}

const BandCase band_cases[] = {
    {"TwoMaterialsOneBand", raygen::sized(21, 10, 1, 60, 5, 0.5), 2, 2, 1, 1},
    {"ThreeMaterialsSixBands", raygen::sized(22, 8, 0, 80, 6, 0.5), 3, 3, 6, 2},
    {"FourMaterialsEightBands", raygen::sized(23, 7, 1, 70, 8, 0.5), 4, 4, 8, 3},
    {"FiveMaterialsTwoBands", raygen::sized(24, 6, 0, 50, 6, 0.5), 1, 5, 2, 4},
    {"SixMaterialsFourBands", raygen::sized(25, 5, 1, 60, 10, 0.5), 6, 6, 4, 5},
    {"EightMaterialsThreeBands", raygen::sized(26, 5, 0, 40, 4, 0.5), 2, 8, 3, 6},
    {"SevenMaterialsFiveBands", raygen::sized(27, 4, 2, 90, 10, 0.5), 5, 7, 5, 7},
    {"TwinMaterials", raygen::sized(28, 7, 0, 50, 5, 0.5), 3, 4, 3, 8, Target::reachable, 2},
    {"TwinsEqualAreas", with(raygen::sized(29, 7, 1, 50, 5, 0.6), [](auto& p) { p.equal_areas = true, p.unreflected = 2; }),
     3, 3, 2, 9, Target::reachable, 1},
    {"NothingAccepted", raygen::sized(30, 7, 0, 40, 4, 0.5), 2, 4, 3, 10, Target::nothing_accepted},
    {"OneBandRejectsAll", raygen::sized(31, 7, 0, 40, 4, 0.5), 2, 4, 4, 11, Target::one_band_rejects},
    {"FrontOfOne", with(raygen::sized(32, 6, 0, 40, 4, 0.7), [](auto& p) { p.unreflected = 6; }), 3, 3, 2, 12},
    {"NoFreeSurface", raygen::sized(33, 0, 2, 30, 4, 1.0), 2, 3, 3, 13},
    {"ManySeatsManyBands", raygen::sized(34, 6, 1, 100, 10, 0.5), 6, 3, 8, 14},
    {"FaultInOneBand", raygen::sized(36, 6, 0, 40, 10, 0.5), 2, 3, 3, 15, Target::reachable, 0, 1, -390, 0.9999999f},
    {"EnergiesVanishAtASeat", raygen::sized(36, 6, 0, 30, 3, 0.5), 3, 3, 2, 16, Target::reachable, 0, 3, -470},
    // Material 0 reflects nothing in its last band (a coefficient of 1, as published):
    // its factor is 0, and the search stays exact with the bounds on.
    {"OpaqueMaterial", raygen::sized(38, 6, 0, 40, 4, 0.5), 3, 3, 3, 18, Target::reachable, 0, 0, 0, 1.0f},
    {"OpaqueMaterialManySeats", raygen::sized(39, 7, 1, 60, 8, 0.5), 5, 4, 4, 19, Target::reachable, 0, 0, 0, 1.0f},
    {"SumsOverflowAtASeat", raygen::sized(37, 6, 0, 30, 3, 0.5), 2, 4, 2, 17, Target::reachable, 0, 1, 383},
};

struct Variant {
  const char* name;
  search::SearchOptions options;
};

// Every kernel this processor runs (the portable one always) passing over,
// and every accepted assignment scored, on 1, 3 and all threads.
std::vector<Variant> variants() {
  std::vector<Variant> v;
  for (const int threads : {1, 3, 0}) {
    for (const search::Target* target : search::targets_here()) {
      search::SearchOptions o;
      o.threads = threads;
      o.target = target;
      v.push_back({target->name, o});
    }
    search::SearchOptions o;
    o.threads = threads;
    o.pass_over = false;
    v.push_back({"every accepted assignment scored", o});
  }
  search::SearchOptions o;
  o.start = test_support::start_no_thread;
  v.push_back({"no worker can be started", o});
  o.start = test_support::start_failing_one_in<2>;
  v.push_back({"one start in two fails", o});
  return v;
}

// A case's seats written and read, and its band hall over them (which
// points into the seats, so the two live together).
struct LoadedCase {
  hall_test::ScratchFolder folder;
  std::unique_ptr<LoadedHall> loaded;
  BandHall hall;
};
std::unique_ptr<LoadedCase> load_case(const BandCase& c) {
  auto out = std::make_unique<LoadedCase>();
  out->loaded = load(out->folder.path(), c.params, c.seats, c.odd_seat, c.odd_offset_db);
  out->hall = make_band_hall(*out->loaded, c);
  return out;
}

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, FastEqualsPlain) {
  const BandCase& c = GetParam();
  const auto loaded_case = load_case(c);
  const BandHall& hall = loaded_case->hall;
  const BandResult plain = plan_bands_plainly(hall);
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(testing::Message() << variant.options.threads << " threads, " << variant.name);
    EXPECT_EQ(search::band_search(hall, variant.options), plain);
  }
}

// The shards of one process, each result kept as well as merged.
class KeptShards final : public search::ShardQueue {
 public:
  void begin(const search::ShardLayout& layout, search::ShardTotal& total) override { local_.begin(layout, total); }
  bool take(std::uint32_t& n, search::BandFault& known) override { return local_.take(n, known); }
  void finished(const search::BandShard& shard) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      kept_.push_back(shard);
    }
    local_.finished(shard);
  }
  void end() override {}
  std::vector<search::BandShard> kept() const { return kept_; }

 private:
  search::LocalShards local_;
  std::mutex lock_;
  std::vector<search::BandShard> kept_;
};

// Shard results written as text, read back and merged in any order give
// the search; a text cut short or changed is refused; the hall sent as
// bytes to another process gives the same search there.
TEST_P(Bands, ShardsInAnyOrderGiveTheSearch) {
  const auto loaded_case = load_case(GetParam());
  const BandHall& hall = loaded_case->hall;
  search::SearchOptions options;
  options.threads = 3;
  KeptShards kept;
  const BandResult whole = search::band_search(hall, options, nullptr, &kept);
  const int digits = search::free_positions(hall, std::array<int, search::max_free>{}.data());
  std::vector<search::BandShard> shards = kept.kept();
  ASSERT_FALSE(shards.empty() && hall.surface_count >= 4);
  std::mt19937 random(GetParam().seed);
  for (int order = 0; order < 3; ++order) {
    std::shuffle(shards.begin(), shards.end(), random);
    search::ShardTotal total(options.front_capacity * search::working_front_factor);
    for (const search::BandShard& shard : shards) {
      const std::string text = search::shard_text(shard, digits);
      const std::optional<search::BandShard> read = search::read_shard_text(text, digits);
      ASSERT_TRUE(read.has_value()) << text;
      EXPECT_EQ(*read, shard);
      total.add(*read);
    }
    EXPECT_EQ(total.result(options.front_capacity, nullptr), whole);
  }
  if (!shards.empty()) {
    std::string text = search::shard_text(shards.front(), digits);
    EXPECT_FALSE(search::read_shard_text(text.substr(0, text.size() - 2), digits));
    text[text.find("counts ") + 7] ^= 1;
    EXPECT_FALSE(search::read_shard_text(text, digits));
  }
  const auto sent = search::read_band_hall_bytes(search::band_hall_bytes(hall));
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(search::band_search(sent->hall, options), whole);
}

INSTANTIATE_TEST_SUITE_P(Halls, Bands, ::testing::ValuesIn(band_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases are what their names say.
TEST(BandCases, ShowWhatTheyAreFor) {
  for (const BandCase& c : band_cases) {
    SCOPED_TRACE(c.name);
    const auto loaded_case = load_case(c);
    const BandHall& hall = loaded_case->hall;
    const BandResult result = plan_bands_plainly(hall);
    const std::string name = c.name;
    if (c.odd_seat != 0) {
      ASSERT_TRUE(result.fault.found);
      EXPECT_EQ(result.fault.seat, c.odd_seat - 1);
      if (c.near_one != 0) {
        EXPECT_EQ(result.fault.band, c.bands - 1);
      }
    } else if (c.target != Target::reachable) {
      EXPECT_FALSE(result.definition);
      EXPECT_FALSE(result.clarity);
      EXPECT_TRUE(result.front.empty());
    } else if (name == "FrontOfOne") {
      ASSERT_EQ(result.front.size(), 1u);
      ASSERT_TRUE(result.definition);
      EXPECT_EQ(result.front[0].digits, result.definition->digits);
    } else {
      EXPECT_TRUE(result.definition);
      EXPECT_FALSE(result.front.empty());
    }
  }
}

// A front beyond its capacity is an overflow for both, and one that fits
// exactly is not.
TEST(Bands, AFrontBeyondItsCapacityOverflows) {
  hall_test::ScratchFolder folder;
  const auto loaded = load(folder.path(), raygen::sized(41, 8, 0, 80, 6, 0.6), 3);
  const BandHall h = make_band_hall(*loaded, {"", {}, 3, 3, 2, 41});
  const auto size = int(plan_bands_plainly(h).front.size());
  ASSERT_GE(size, 3);
  EXPECT_FALSE(plan_bands_plainly(h, size).front_overflow);
  EXPECT_TRUE(plan_bands_plainly(h, size - 1).front_overflow);
  for (const int threads : {1, 4})
    for (const int capacity : {size, size - 1, 1}) {
      search::SearchOptions options;
      options.threads = threads;
      options.front_capacity = capacity;
      EXPECT_EQ(search::band_search(h, options), plan_bands_plainly(h, capacity))
          << threads << " threads, capacity " << capacity;
    }
}

// ---- The bounds of the criteria over a subtree.

const BandCase& band_case(const std::string& name) {
  for (const BandCase& c : band_cases)
    if (name == c.name) return c;
  throw std::runtime_error("no band case " + name);
}

// ---- The tables of the bounds.

// Whether the tables' sums hold the literal sums of the attenuated energies
// within the slack they count, and a leaf's ends hold its seats' literal
// means, at `paths` random leaves: how many were checked, and missed.
struct TableChecks {
  int sums = 0, ends = 0, misses = 0;
};
TableChecks table_misses(const BandHall& hall, const search::BandTableModel& model, const search::BandPlan& plan,
                 const search::Target& target, int paths, std::mt19937& random) {
  const auto work = std::make_unique<search::ArrivalReals>();
  const int W = model.lanes;
  const search::ContractKernel contract = W == 8 ? target.tables.contract8 : target.tables.contract4;
  const search::LeafEndsKernel leaf_ends = W == 8 ? target.tables.leaf_ends8 : target.tables.leaf_ends4;
  TableChecks checks;
  int& misses = checks.misses;
  for (int path = 0; path < paths; ++path) {
    search::Digits digits{};
    for (int j = 0; j < plan.free_count; ++j) digits[std::size_t(j)] = std::uint8_t(random() % std::uint32_t(hall.material_count));
    for (std::size_t s = 0; s < model.seats.size(); ++s) {
      const search::TableSeat& ts = model.seats[s];
      const search::SeatArrivals& seat = hall.seats[std::size_t(ts.seat)];
      const int m = seat.arrival_count, i50 = seat.index50, i80 = seat.index80, T = ts.track_count;
      // The segments, 1-based and inclusive.
      const bool definition_first = ts.shape == search::SegmentShape::definition_first;
      const int ends[5] = {0, definition_first ? i50 : i80 - 1, definition_first ? i80 - 1 : i80,
                           definition_first ? i80 : i50, m};
      const std::vector<double> leaf = search::leaf_table(model, s, plan, digits, contract);
      const double literal_slack = double(m) * 0x1p-24 * (1 + 0x1p-9);
      int t = 0;
      for (int b = 0; b < hall.band_count; ++b) {
        if (!hall.scored[b]) continue;
        float d = 0, c = 0;
        search::seat_band_criteria(hall, ts.seat, digits, b, d, c, *work);
        for (int e = 0; e < search::table_segments; ++e) {
          float literal = 0.0f;
          for (int i = ends[e] + 1; i <= ends[e + 1]; ++i) literal += (*work)(i);
          const double sum = leaf[std::size_t((e * T + t) * W)];
          const double room = (ts.slack + literal_slack) * sum + ts.tiny * (1 + literal_slack);
          if (!std::isfinite(literal)) continue;
          ++checks.sums;
          if (!(std::fabs(double(literal) - sum) <= room)) ++misses;
        }
        ++t;
      }
      float definition = 0, clarity = 0;
      std::feclearexcept(FE_ALL_EXCEPT);
      search::seat_means(hall, ts.seat, digits, definition, clarity);
      if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) continue;  // criteria that fault bound nothing
      search::SeatLeafEnds bounds;
      leaf_ends(ts, leaf.data(), bounds);
      ++checks.ends;
      if (!(definition <= bounds.definition_high[0])) ++misses;
      const double product = bounds.ratio_product_low[0];
      if (product > 0 && !(10.0 / T * std::log10(product) - model.clarity_margin <= double(clarity))) ++misses;
    }
  }
  return checks;
}

// Halls where the sums are hardest to hold: materials of nearly equal
// coefficients, a factor near 0, energies near the smallest and the
// largest numbers of single precision.
struct TableCase {
  const char* name;
  BandCase hall;
  void (*change)(BandHall&);
};
void unchanged(BandHall&) {}
const TableCase table_cases[] = {
    {"Plain", band_case("ThreeMaterialsSixBands"), unchanged},
    {"ManySeats", band_case("ManySeatsManyBands"), unchanged},
    {"EightMaterials", band_case("EightMaterialsThreeBands"), unchanged},
    {"NearlyEqualCoefficients", band_case("FourMaterialsEightBands"),
     [](BandHall& h) {
       for (int b = 0; b < h.band_count; ++b) h.alpha[1][b] = std::nextafter(h.alpha[0][b], 1.0f);
     }},
    {"CoefficientNearOne", band_case("SixMaterialsFourBands"),
     [](BandHall& h) {
       for (int b = 0; b < h.band_count; ++b) h.alpha[2][b] = 0.99999994f;
     }},
    {"Opaque", band_case("OpaqueMaterialManySeats"), unchanged},
    {"SubnormalEnergies", {"", raygen::sized(36, 6, 0, 30, 3, 0.5), 3, 3, 2, 16, Target::reachable, 0, 2, -395}, unchanged},
    {"HugeEnergies", {"", raygen::sized(37, 6, 0, 30, 3, 0.5), 2, 4, 2, 17, Target::reachable, 0, 1, 360}, unchanged},
};

TEST(BandTables, HoldTheLiteralSumsWithinTheirSlack) {
  for (const TableCase& tc : table_cases) {
    SCOPED_TRACE(tc.name);
    const auto loaded_case = load_case(tc.hall);
    BandHall hall = loaded_case->hall;
    tc.change(hall);
    const rio::MaskedFaults masked;
    search::BandPlan plan;
    search::make_band_plan(plan, hall);
    search::BandTableModel model;
    search::make_band_table_model(model, hall, plan);
    ASSERT_FALSE(model.seats.empty());
    for (const search::Target* target : search::targets_here()) {
      SCOPED_TRACE(target->name);
      std::mt19937 random(11);
      const TableChecks checks = table_misses(hall, model, plan, *target, 40, random);
      EXPECT_EQ(checks.misses, 0);
      EXPECT_GT(checks.sums, 100);
      EXPECT_GT(checks.ends, 10);
    }
  }
}

// One factor of one material off by a part in 10^5 is found.
TEST(BandTables, AWrongFactorIsFound) {
  const auto loaded_case = load_case(band_case("ManySeatsManyBands"));
  const BandHall& hall = loaded_case->hall;
  const rio::MaskedFaults masked;
  search::BandPlan plan;
  search::make_band_plan(plan, hall);
  search::BandTableModel model;
  search::make_band_table_model(model, hall, plan);
  ASSERT_TRUE(model.usable);
  const search::TableSeat& seat = model.seats[0];
  model.seats[0].power[std::size_t((1 * seat.track_count + 0) * model.lanes + 1)] *= 1 + 1e-5;  // one reflection, track 0, material 1
  std::mt19937 random(11);
  EXPECT_GT(table_misses(hall, model, plan, search::portable_target(), 40, random).misses, 0);
}

// ---- The windows in double.

// With every band's requirement moved so that an assignment's literal
// absorption lies on an edge of the band's window, the windows along its
// path never reject a subtree that holds it if it is accepted, and at its
// leaf they decide it only as the literal test does: the leaves within the
// slack of an edge are left to that test.
TEST(BandWindows, AgreeWithTheLiteralTestAtTheEdges) {
  int undecided = 0, accepted_leaves = 0;
  for (const char* name : {"ThreeMaterialsSixBands", "FourMaterialsEightBands", "EightMaterialsThreeBands"}) {
    SCOPED_TRACE(name);
    const auto loaded_case = load_case(band_case(name));
    BandHall hall = loaded_case->hall;
    const rio::MaskedFaults masked;
    std::mt19937 random(5);
    for (int trial = 0; trial < 12; ++trial) {
      search::Digits digits{};
      for (auto& d : digits) d = std::uint8_t(random() % std::uint32_t(hall.material_count));
      for (int b = 0; b < hall.band_count; ++b) {
        const double a = search::band_absorption(hall, digits, b), tolerance = hall.tolerance[b];
        hall.required[b] = float(a / ((b + trial) % 2 ? 1 - tolerance : 1 + tolerance));
      }
      bool accepted = true;
      for (int b = 0; b < hall.band_count; ++b) accepted &= search::band_accepted(hall, digits, b);
      accepted_leaves += accepted;
      search::BandPlan plan;
      search::make_band_plan(plan, hall);
      const search::BandWindows windows(plan);
      for (const search::Target* target : search::targets_here()) {
        SCOPED_TRACE(target->name);
        const search::WindowKernel judge =
            search::table_lanes(hall.material_count) == 8 ? target->tables.windows8 : target->tables.windows4;
        std::vector<search::ChildSums> sums(std::size_t(plan.free_count));
        const search::ChildSums* node = &windows.root();
        int lane = 0;
        for (int k = 0; k < plan.free_count; ++k) {
          const search::ChildWindows w = judge(windows, k, *node, lane, sums[std::size_t(k)]);
          const int m = digits[std::size_t(plan.order[k])];
          EXPECT_FALSE(accepted && (w.rejected >> m & 1)) << "depth " << k;
          if (k + 1 == plan.free_count) {
            EXPECT_FALSE((w.accepted >> m & 1) && !accepted);
            EXPECT_FALSE((w.rejected >> m & 1) && accepted);
            undecided += !((w.accepted | w.rejected) >> m & 1);
          }
          node = &sums[std::size_t(k)];
          lane = m;
        }
      }
    }
  }
  EXPECT_GT(undecided, 0);  // some leaves lie within the slack of an edge
  EXPECT_GT(accepted_leaves, 0);
}

// A definition's bucket has a top at least the definition, so that a pair
// counts only for definitions below its own; and a clarity's threshold of
// the product of n ratios lies above 10^(n C / 10).
TEST(KnownPairs, CountAPairOnlyBelowItsDefinition) {
  using search::KnownPairs;
  const double width = KnownPairs::width;
  for (const double d : {0.0, 1e-300, width, std::nextafter(width, 0.0), std::nextafter(width, 1.0), 37 * width,
                         std::nextafter(37 * width, 0.0), 50.0, 99.99, std::nextafter(100.0, 0.0), 100.0}) {
    const int b = KnownPairs::bucket_above(d);
    if (d <= 99.99) {
      ASSERT_LT(b, KnownPairs::buckets) << d;  // beside 100: none, which beats nothing
    }
    if (b == KnownPairs::buckets) continue;
    EXPECT_GE((b + 1) * width, d) << d;
    EXPECT_LE(b * width, d + width) << d;  // no more than one bucket too high
  }
  EXPECT_EQ(KnownPairs::bucket_above(std::nextafter(100.0, 101.0)), KnownPairs::buckets);
  EXPECT_EQ(KnownPairs::bucket_above(INFINITY), KnownPairs::buckets);

  KnownPairs known(2, 0.01);
  const float definition = float(40 * width), clarity = -3.5f;
  known.add(definition, clarity);
  for (int b = 0; b <= KnownPairs::buckets; ++b) {
    const double threshold = known.ratio_threshold(b);
    if ((b + 1) * width < definition) {
      EXPECT_GE(threshold, std::pow(10.0, 2 * (clarity + 0.01) / 10)) << b;
      EXPECT_LT(threshold, std::pow(10.0, 2 * (clarity + 0.02) / 10)) << b;
    } else {
      EXPECT_EQ(threshold, INFINITY) << b;
    }
  }
}

// The bounds pass over subtrees where no criteria can fault, and are not
// used where some can.
TEST(BandBounds, PassOverUnlessACriterionCanFault) {
  for (const BandCase& c : band_cases) {
    SCOPED_TRACE(c.name);
    const auto loaded_case = load_case(c);
    const BandHall& hall = loaded_case->hall;
    search::BandCounts counts;
    search::SearchOptions options;
    options.threads = 1;
    search::band_search(hall, options, &counts);
    // An opaque material (a factor of 0) leaves the bounds on: no seat's
    // late energy vanishes in these halls.
    EXPECT_EQ(counts.bounds_usable, c.odd_seat == 0);
    const std::string name = c.name;
    if (name == "ManySeatsManyBands" || name == "FourMaterialsEightBands" || name == "TwinMaterials") {
      EXPECT_GT(counts.beaten, 0u);
      EXPECT_GT(counts.scored, 0u);
    }
  }
}

}  // namespace
}  // namespace treatplan_test
