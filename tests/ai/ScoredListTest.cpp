/*
 * Checks a list of items with float scores: sorting is ascending and reorders the list itself,
 * duplicates stay separate entries, and NaN scores gather in front of the numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ai/ScoredList.h"

namespace Kelvarin::Utils {
namespace {

TEST(ScoredList, KeepsInsertionOrderUntilSortedThenAscending) {
  ScoredList<std::string> l;
  l.Add("far", 9.0f);
  l.Add("near", 1.0f);
  l.Add("near", 1.0f);  // the same item twice is two entries
  l.Add("mid", 4.0f);
  ASSERT_EQ(l.list.size(), 4u);
  EXPECT_EQ(l.list.front().data, "far");
  EXPECT_EQ(l.GetSortedList(), (std::vector<std::string>{"near", "near", "mid", "far"}));
  // The list itself is sorted too.
  EXPECT_EQ(l.list.front().data, "near");
  EXPECT_EQ(l.list.back().data, "far");
  // Takes out one entry, not every equal one: four entries become three and a second "near" is
  // still found.
  l.Remove("near");
  EXPECT_EQ(l.list.size(), 3u);
  EXPECT_TRUE(l.Contains("near"));
  EXPECT_TRUE(l.Exists([](const std::string& s) { return s == "mid"; }));
  EXPECT_FALSE(l.Contains("gone"));
}

TEST(ScoredList, EmptyAndNotANumber) {
  ScoredList<int> empty;
  EXPECT_TRUE(empty.GetSortedList().empty());
  EXPECT_TRUE(empty.GetSortedScoreList().empty());

  // Many NaNs among numbers must neither crash the sort nor land among the numbers.
  ScoredList<int> l;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Scores fall from 99 as i grows, so the sort has to reverse them. Multiples of 3 from 0 to 63
  // get NaN, which makes 22.
  for (int i = 0; i < 64; ++i) l.Add(i, i % 3 == 0 ? nan : static_cast<float>(100 - i));
  l.Add(1000, std::numeric_limits<float>::infinity());
  const auto& sorted = l.GetSortedScoreList();
  std::size_t firstNumber = 0;
  while (firstNumber < sorted.size() && std::isnan(sorted[firstNumber].value)) ++firstNumber;
  EXPECT_EQ(firstNumber, 22u);
  for (std::size_t i = firstNumber + 1; i < sorted.size(); ++i)
    EXPECT_LE(sorted[i - 1].value, sorted[i].value);
  // Infinity counts as a number and sorts after the largest finite score.
  EXPECT_EQ(sorted.back().data, 1000);
}

}  // namespace
}  // namespace Kelvarin::Utils
