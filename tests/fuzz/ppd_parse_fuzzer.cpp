// libFuzzer target: the input is a PPD file. It is parsed as a pane parses
// it, the model is walked, every control writes its PostScript, and the
// model is saved, flattened and rebuilt (see fuzz_harness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zki_fuzz::Scratch scratch;
  zki_fuzz::ParseInput(scratch, data, size);
  return 0;
}
