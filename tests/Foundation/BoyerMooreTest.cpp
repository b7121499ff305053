#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoyerMoore.h"

namespace {

// Searches `pattern` in a heap block holding exactly `data` (no terminator),
// so that a read past the data is caught by the address sanitizer.
long Find(std::string const& data, std::string const& pattern, long start = 0) {
  std::unique_ptr<char[]> block(new char[data.size() ? data.size() : 1]);
  std::memcpy(block.get(), data.data(), data.size());
  BoyerMoore search;
  search.SetSearchData(block.get(), static_cast<long>(data.size()));
  return search.Search(start, pattern.data(), static_cast<short>(pattern.size()));
}

}  // namespace

TEST(BoyerMoore, FindsOrRefuses) {
  struct Case {
    char const* data;
    char const* pattern;
    long start;
    long expected;
  } const cases[] = {
      {"*PPD-Adobe: \"4.3\"\n*PCFileName: \"ZKI.PPD\"", "*PCFileName", 0, 18},
      {"*PCFileName: \"A\"", "*PCFileName", 0, 0},            // at the very start
      {"abc*PCFileName", "*PCFileName", 0, 3},                // ends with the data
      {"xPCFileName: \"A\"", "*PCFileName", 0, -1},          // only the first byte differs
      {"abcabd", "abd", 0, 3},
      {"abcabd", "abd", 3, 0},                                // relative to the start offset
      {"abcabd", "abc", 1, -1},
      {"abc", "b", 0, 1},                                     // one byte is really searched
      {"abc", "z", 0, -1},
      {"abc", "", 0, -1},                                     // empty pattern finds nothing
      {"ab", "abc", 0, -1},                                   // pattern longer than the data
      {"abcdef", "def", 4, -1},                               // longer than what is left
      {"abcdef", "f", 6, -1},                                 // start at the end
      {"abcdef", "f", 7, -1},                                 // start beyond the end
      {"abcdef", "a", -1, -1},
      {"", "a", 0, -1},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Find(c.data, c.pattern, c.start), c.expected)
        << "data \"" << c.data << "\" pattern \"" << c.pattern << "\" start " << c.start;
}

TEST(BoyerMoore, AgreesWithAPlainSearch) {
  // Small alphabet, many partial matches.
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string data(next() % 40, 'a');
    for (char& c : data) c = static_cast<char>('a' + next() % 3);
    std::string pattern(1 + next() % 5, 'a');
    for (char& c : pattern) c = static_cast<char>('a' + next() % 3);
    auto it = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
    long expected = it == data.end() ? -1 : static_cast<long>(it - data.begin());
    ASSERT_EQ(Find(data, pattern), expected) << data << " / " << pattern;
  }
}

TEST(BoyerMoore, PascalStringsAndSettings) {
  char const data[] = "Model ZKI-42 Tovak";
  BoyerMoore search("ZKI", 3, data, static_cast<long>(sizeof(data) - 1));
  EXPECT_EQ(search.Search(), 6);
  EXPECT_EQ(search.GetSearchStringLength(), 3);

  unsigned char const pascal[] = {5, 'T', 'o', 'v', 'a', 'k'};
  EXPECT_EQ(search.Search(0, pascal), 13);
  char copy[257];
  search.GetSearchString(copy);
  EXPECT_STREQ(copy, "Tovak");
  EXPECT_EQ(search.Search(1, static_cast<char const*>(nullptr), 0), 12);  // keeps the string

  search.SetCaseSensitve(false);
  EXPECT_FALSE(search.GetCaseSensitive());
  EXPECT_EQ(search.Search(0, "tovak", 5), -1);  // bytes always compare exactly
  search.SetCaseSensitve(true);
  EXPECT_TRUE(search.GetCaseSensitive());

  BoyerMoore empty;
  EXPECT_EQ(empty.Search(), -1);
  EXPECT_EQ(empty.Search(0, "a", 1), -1);  // no data
}
