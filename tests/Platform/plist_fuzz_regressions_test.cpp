// Replays the property-list fuzz target's seed corpus and every input that
// once made it fail (tests/fuzz/regressions/plist_read/) through the same
// code the target runs, in the normal and the sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/plist_harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Inputs(const char* kind) {
  std::vector<std::string> paths;
  fs::path dir = fs::path(ZKI_TEST_DATA_DIR) / "fuzz" / kind / "plist_read";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().filename().string()[0] != '.') paths.push_back(it->path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PropertyListFuzzRegressions, EveryInputReadsWritesAndReadsBack) {
  std::vector<std::string> seeds = Inputs("corpus");
  ASSERT_FALSE(seeds.empty()) << "no seed corpus under tests/fuzz/corpus/plist_read";
  // The seeds are documents the reader takes whole.
  for (const std::string& path : seeds) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadAll(path);
    zki_fuzz::PlistHold<CFDataRef> data(CFDataCreate(nullptr, bytes.data(), (CFIndex)bytes.size()));
    zki_fuzz::PlistHold<CFPropertyListRef> plist(
        CFPropertyListCreateWithData(nullptr, data.get(), kCFPropertyListImmutable, nullptr, nullptr));
    EXPECT_NE(plist.get(), nullptr);
  }
  std::vector<std::string> all = seeds;
  for (const std::string& p : Inputs("regressions")) all.push_back(p);
  for (const std::string& path : all) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadAll(path);
    zki_fuzz::ReadPropertyList(bytes.data(), bytes.size());
  }
}

}  // namespace
