// Replays the fuzz targets' seed corpora and every input that once made a
// target crash (tests/fuzz/regressions/<target>/) through the same code the
// targets run, in the normal and the sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/fuzz_harness.h"

namespace {

namespace fs = std::filesystem;

// Every regular file of tests/fuzz/<kind>/<target>/ (kind: corpus or
// regressions), sorted.
std::vector<std::string> Inputs(const char* kind, const char* target) {
  std::vector<std::string> paths;
  fs::path dir = fs::path(ZKI_TEST_DATA_DIR) / "fuzz" / kind / target;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().filename().string()[0] != '.')
      paths.push_back(it->path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzRegressions, EveryPPDInputParsesAndRoundTrips) {
  std::vector<std::string> seeds = Inputs("corpus", "ppd_parse");
  ASSERT_FALSE(seeds.empty()) << "no seed corpus under tests/fuzz/corpus/ppd_parse";
  std::vector<std::string> all = seeds;
  for (const std::string& p : Inputs("regressions", "ppd_parse")) all.push_back(p);
  zki_fuzz::Scratch scratch;
  for (const std::string& path : all) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadAll(path);
    zki_fuzz::ParseInput(scratch, bytes.data(), bytes.size());
  }
}

TEST(FuzzRegressions, EverySettingsInputRebuilds) {
  std::vector<std::string> seeds = Inputs("corpus", "settings_rebuild");
  ASSERT_FALSE(seeds.empty()) << "no seed corpus under tests/fuzz/corpus/settings_rebuild";
  std::vector<std::string> all = seeds;
  for (const std::string& p : Inputs("regressions", "settings_rebuild")) all.push_back(p);
  zki_fuzz::Scratch scratch;
  std::string reference = zki_fuzz::ReferencePPD(scratch);
  ASSERT_FALSE(reference.empty());
  for (const std::string& path : all) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadAll(path);
    zki_fuzz::RebuildInput(scratch, reference, bytes.data(), bytes.size());
  }
}

// The seeds are real models: each one rebuilds into a valid model with the
// controls it was saved with, so the rebuild target starts from deep inside
// the rebuild and not at its first check.
TEST(FuzzRegressions, SettingsSeedsRebuildToValidModels) {
  zki_fuzz::Scratch scratch;
  std::string reference = zki_fuzz::ReferencePPD(scratch);
  zki_fuzz::CFHold<CFURLRef> url(zki_fuzz::MakeURL(reference));
  zki_fuzz::CFHold<CFArrayRef> names(zki_fuzz::MakeNames(zki_fuzz::AcceptedName()));
  for (const std::string& path : Inputs("corpus", "settings_rebuild")) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadAll(path);
    zki_fuzz::MemoryStream in(bytes.data(), bytes.size());
    Settings store;
    ASSERT_EQ(0, store.Read(&in, 0));
    ZKIPPD model(store, url.get(), names.get());
    EXPECT_TRUE(model.IsValidPrinterName());
    EXPECT_TRUE(model.IsValidPPD());
    ASSERT_NE(nullptr, model.GetControls());
    EXPECT_GT(model.GetControls()->Size(), 0u);
  }
}

}  // namespace
