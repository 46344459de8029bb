// The parts of treatplan that the whole runs do not reach in every corner:
// the front against a plain one under many ties, raygen's seats, and the
// report's seat lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "raygen/raygen.h"
#include "seat_case.h"
#include "support/process.h"
#include "treatplan/report.h"

namespace treatplan_test {
namespace {

using Choice = search::VisitChoice;

bool beats(const Choice& a, const Choice& b) {
  return a.worst_definition >= b.worst_definition && a.worst_clarity <= b.worst_clarity &&
         (a.worst_definition > b.worst_definition || a.worst_clarity < b.worst_clarity);
}

// Every entry that nothing beats, one per pair: the one with the largest visit.
std::vector<Choice> plain_front(const std::vector<Choice>& all) {
  std::vector<Choice> out;
  for (const Choice& c : all) {
    if (std::any_of(all.begin(), all.end(), [&](const Choice& o) { return beats(o, c); })) continue;
    auto same = std::find_if(out.begin(), out.end(), [&](const Choice& o) {
      return o.worst_definition == c.worst_definition && o.worst_clarity == c.worst_clarity;
    });
    if (same == out.end())
      out.push_back(c);
    else
      same->visit = std::max(same->visit, c.visit);
  }
  std::sort(out.begin(), out.end(), [](const Choice& a, const Choice& b) { return a.worst_definition > b.worst_definition; });
  return out;
}

TEST(Front, EqualsThePlainFrontInAnyOrderAndSplit) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Few distinct values, so that ties of one or both values are common.
    const int values = 2 + round % 9;
    std::vector<Choice> all;
    for (std::uint32_t v = 0; v < 40; ++v)
      all.push_back({v, float(random() % values), float(random() % values) / 2});
    std::shuffle(all.begin(), all.end(), random);
    const std::vector<Choice> expected = plain_front(all);

    search::Front<Choice> whole(64), left(64), right(64);
    for (std::size_t i = 0; i < all.size(); ++i) {
      ASSERT_TRUE(whole.insert(all[i]));
      ASSERT_TRUE((i % 3 ? left : right).insert(all[i]));
    }
    EXPECT_EQ(whole.entries(), expected);
    ASSERT_TRUE(left.merge(right));
    EXPECT_EQ(left.entries(), expected);
  }
}

TEST(Front, AFullFrontRefusesANewEntryAndStaysAsItWas) {
  search::Front<Choice> front(2);
  ASSERT_TRUE(front.insert({1, 3, 3}));
  ASSERT_TRUE(front.insert({2, 2, 2}));
  EXPECT_TRUE(front.insert({3, 1, 2.5f}));  // beaten: no room needed
  EXPECT_TRUE(front.insert({4, 2, 2}));     // the same pair: the larger visit stays
  EXPECT_FALSE(front.insert({5, 1, 1}));
  EXPECT_EQ(front.entries(), (std::vector<Choice>{{1, 3, 3}, {4, 2, 2}}));
  EXPECT_TRUE(front.insert({6, 4, 2}));  // beats both: takes one place
  EXPECT_EQ(front.entries(), (std::vector<Choice>{{6, 4, 2}}));
}

// raygen --seats: seat 1 is the file without it; every seat has the first
// one's surfaces, nodes and room parameters and a reflectogram of its own.
TEST(RaygenSeats, OneHallAReflectogramEach) {
  raygen::Params p;
  p.seed = 3;
  p.free_surfaces = 22;  // the mean free path from a sample of assignments
  p.arrivals = 50;
  p.seat_early = 2;
  const std::string alone = raygen::generate(p);
  std::vector<std::string> seats;
  for (int s = 1; s <= 3; ++s) {
    p.seat = s;
    seats.push_back(raygen::generate(p));
  }
  // The surfaces, nodes and room parameters come before the reflectogram's
  // first arrival record, which starts "1 5.0".
  auto hall_part = [](const std::string& text) { return text.substr(0, text.find("\r\n1 5.0 ")); };
  EXPECT_EQ(seats[0], alone);
  for (int s = 1; s < 3; ++s) {
    EXPECT_EQ(hall_part(seats[std::size_t(s)]), hall_part(seats[0])) << "seat " << s + 1;
    EXPECT_NE(seats[std::size_t(s)], seats[0]) << "seat " << s + 1;
  }
  EXPECT_NE(seats[1], seats[2]);
  EXPECT_LT(hall_part(seats[0]).size(), seats[0].size() / 2);
}

// A seat's line counts its arrivals in words that fit the count.
TEST(Report, SeatLineCountsArrivals) {
  const struct {
    int arrivals;
    const char* count;
  } cases[] = {{1, ", 1 arrival, "}, {2, ", 2 arrivals, "}};
  for (const auto& c : cases) {
    raygen::Params p;
    p.seed = 3;
    p.free_surfaces = 3;
    p.arrivals = c.arrivals;
    p.max_reflections = 1;
    hall_test::ScratchFolder folder;
    const auto loaded = load_hall(write_seats(folder.path(), p, 1));
    const std::vector<std::string> lines = treatplan::hall_report(loaded->hall, loaded->seats);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find(c.count), std::string::npos) << lines[1];
  }
}

}  // namespace
}  // namespace treatplan_test
