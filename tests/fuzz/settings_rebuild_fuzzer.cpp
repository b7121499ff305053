// libFuzzer target: the input is a flattened settings store, as a pane finds
// it in the print settings. It is read into a Settings, a model is rebuilt
// from it, walked, and saved again (see fuzz_harness.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zki_fuzz::Scratch scratch;
  static const std::string reference = zki_fuzz::ReferencePPD(scratch);
  zki_fuzz::RebuildInput(scratch, reference, data, size);
  return 0;
}
