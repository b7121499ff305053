// libFuzzer target: the input is a property-list document, XML or binary, as
// print settings, printer lists and server lists are read from files that a
// user or another program wrote. It is read, walked, written in both formats
// and read back (see plist_harness.h).
#include <cstddef>
#include <cstdint>

#include "plist_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zki_fuzz::ReadPropertyList(data, size);
  return 0;
}
