// The search library's front of accepted assignments, here over treatplan's
// visits: against a plain front under many ties, split and merged, and full.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "search/two_materials.h"

namespace search_test {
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

}  // namespace
}  // namespace search_test
