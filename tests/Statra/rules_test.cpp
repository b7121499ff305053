// The level and name rules of the status query.
#include <gtest/gtest.h>

#include "statra_support.h"

using namespace statra_test;

// Each case gives a reported level, a capacity and the percent expected: 50 of 200 gives 25, 1 of
// 3 truncates to 33, and the largest int levels still give 100 without overflowing.
TEST(StatraRules, TonerLevel) {
  struct Case {
    int level, max, want;
  } cases[] = {
      {50, 200, 25}, {1, -2, 25},  {7, -2, 100}, {-3, 100, 5}, {10, 0, -2}, {0, -3, 0},
      {-1, 100, 100}, {-2, 100, -2}, {3, -3, 5},  {1, 3, 33},   {0, 0, 0},
      // Above the capacity: full, also where level * 100 leaves the int range.
      {200, 100, 100}, {100, 100, 100}, {99, 100, 99}, {2147483647, 1, 100}, {2147483647, 2147483647, 100},
      {1, 2147483647, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, GetTonerLevel(c.level, c.max)) << c.level << "/" << c.max;
}

// Tray percents round half up rather than truncate: 99 of 200 gives 50, 101 of 200 gives 51 and 2
// of 3 gives 67. A level above capacity caps at 100, and a zero or negative level or capacity
// gives 0.
TEST(StatraRules, TrayPercent) {
  struct Case {
    int level, max, want;
  } cases[] = {
      {150, 100, 100}, {1, 3, 33}, {99, 200, 50}, {101, 200, 51}, {5, 0, 0},
      {-5, 100, 0},    {5, -1, 0}, {0, 100, 0},   {100, 100, 100}, {2, 3, 67},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, GetTrayPercent(c.level, c.max)) << c.level << "/" << c.max;
}

// The lower-case case expects "N/F" and -1, so the match on the attribute value is case-sensitive.
// Unknown values fall back the same way.
TEST(StatraRules, ColorantNamesAndColors) {
  StatraEnvironment env;
  struct Case {
    const char* value;
    const char* name;
    SInt32 color;
  } cases[] = {
      {"ATTR_VPMCV3", "R", 205}, {"ATTR_VPMCV4", "G", 341}, {"ATTR_VPMCV5", "B", 409}, {"ATTR_VPMCV6", "C", 273},
      {"ATTR_VPMCV7", "M", 137}, {"ATTR_VPMCV8", "Y", 69},  {"ATTR_VPMCV9", "K", 33},  {"ATTR_VPMCV1", "N/F", -1},
      {"attr_vpmcv9", "N/F", -1},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> value(Str(c.value));
    EXPECT_EQ(c.name, Text(GetLocalizedColorName(value))) << c.value;
    EXPECT_EQ(c.color, GetColorIntensity(value)) << c.value;
  }
  // A null value falls back to the same "N/F" and -1 as an unknown one.
  EXPECT_EQ("N/F", Text(GetLocalizedColorName(nullptr)));
  EXPECT_EQ(-1, GetColorIntensity(nullptr));
}
