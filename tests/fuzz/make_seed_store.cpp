// Writes the flattened settings store of a parsed PPD: the seeds of the
// settings_rebuild_fuzzer corpus are made with it.
//   fuzz_seed_store IN.ppd OUT.bin
#include <cstdio>
#include <string>

#include "fuzz_harness.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fuzz_seed_store IN.ppd OUT.bin\n");
    return 2;
  }
  zki_fuzz::CFHold<CFURLRef> url(zki_fuzz::MakeURL(argv[1]));
  ZKIPPD model(url.get(), kParseAll, nullptr);
  if (!model.IsValidPPD()) {
    fprintf(stderr, "fuzz_seed_store: %s is not a usable PPD\n", argv[1]);
    return 1;
  }
  Settings saved;
  zki_fuzz::MemoryStream flat;
  if (!model.Save(saved) || saved.Save(&flat) != 0) {
    fprintf(stderr, "fuzz_seed_store: the model could not be saved\n");
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    return 1;
  }
  size_t size = flat.bytes().size();
  bool ok = fwrite(flat.bytes().data(), 1, size, out) == size;
  ok = fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
