// Benchmarks of the PPD model on a large generated PPD: parse, save into a
// settings store, flatten, read back, rebuild, and CUPS's ppdOpenFile on the
// same file as the reference. Prints the ratios the model is held to after
// the run.
//   ppd_bench [--ppd FILE] [--write-ppd FILE] [--profile parse|cups|rebuild RUNS]
//             [benchmark options]
// --write-ppd writes the generated file and exits; --ppd measures another
// file instead of the generated one; --profile runs one operation RUNS times
// and nothing else, for a profiler.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include "CoreFoundation/CoreFoundation.h"

#include "DataStream.h"
#include "LargePPD.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "Settings.h"
#include "ZKIPPD.h"

namespace {

std::string gPath;          // the PPD measured
std::string gAcceptedName;  // its *PCFileName, accepted by the rebuild

class MemoryStream : public DataStream {
 public:
  MemoryStream() { mValid = true; }
  explicit MemoryStream(const std::vector<unsigned char>& bytes) : fBytes(bytes) {
    mValid = true;
    mSize = (UInt32)bytes.size();
  }
  bool out(void const* data, unsigned long length) override {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    fBytes.insert(fBytes.end(), p, p + length);
    mSize = (UInt32)fBytes.size();
    return true;
  }
  bool in(void* buffer, unsigned long length, unsigned long* count, short* error) override {
    size_t left = fBytes.size() - fRead;
    size_t n = length < left ? (size_t)length : left;
    if (n) memcpy(buffer, fBytes.data() + fRead, n);
    fRead += n;
    if (count) *count = n;
    if (error) *error = n == length ? noErr : eofErr;
    return n == length;
  }
  UInt32 dataSize() override { return (UInt32)(fBytes.size() - fRead); }
  const std::vector<unsigned char>& bytes() const { return fBytes; }

 private:
  std::vector<unsigned char> fBytes;
  size_t fRead = 0;
};

struct CFRelease_ {
  void operator()(const void* ref) const {
    if (ref) CFRelease(ref);
  }
};
template <class T>
using CFPtr = std::unique_ptr<std::remove_pointer_t<T>, CFRelease_>;

CFPtr<CFURLRef> URL() {
  return CFPtr<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(gPath.c_str()), (CFIndex)gPath.size(), false));
}

CFPtr<CFArrayRef> AcceptedNames() {
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, gAcceptedName.c_str(), kCFStringEncodingMacRoman);
  const void* values[1] = {name};
  CFArrayRef names = CFArrayCreate(kCFAllocatorDefault, values, name ? 1 : 0, &kCFTypeArrayCallBacks);
  if (name) CFRelease(name);
  return CFPtr<CFArrayRef>(names);
}

std::unique_ptr<ZKIPPD> Parse() {
  CFPtr<CFURLRef> url = URL();
  return std::unique_ptr<ZKIPPD>(new ZKIPPD(url.get(), kParseAll, nullptr));
}

std::vector<unsigned char> Flattened(ZKIPPD& model) {
  Settings store;
  model.Save(store);
  MemoryStream out;
  store.Save(&out);
  return out.bytes();
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<ZKIPPD> model = Parse();
    benchmark::DoNotOptimize(model.get());
  }
}

void BM_CupsPpdOpenFile(benchmark::State& state) {
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(gPath.c_str());
    if (!ppd) {
      state.SkipWithError("ppdOpenFile refused the file");
      break;
    }
    benchmark::DoNotOptimize(ppd);
    ppdClose(ppd);
  }
}

void BM_Save(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  for (auto _ : state) {
    Settings store;
    bool ok = model->Save(store);
    benchmark::DoNotOptimize(ok);
  }
}

void BM_Flatten(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  Settings store;
  model->Save(store);
  size_t bytes = 0;
  for (auto _ : state) {
    MemoryStream out;
    store.Save(&out);
    bytes = out.bytes().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = (double)bytes;
}

void BM_ReadBack(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  std::vector<unsigned char> flat = Flattened(*model);
  for (auto _ : state) {
    MemoryStream in(flat);
    Settings back;
    SInt32 result = back.Read(&in, 0);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Rebuild(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  std::vector<unsigned char> flat = Flattened(*model);
  MemoryStream in(flat);
  Settings back;
  back.Read(&in, 0);
  CFPtr<CFURLRef> url = URL();
  CFPtr<CFArrayRef> names = AcceptedNames();
  for (auto _ : state) {
    ZKIPPD rebuilt(back, url.get(), names.get());
    benchmark::DoNotOptimize(&rebuilt);
  }
}

// What a pane does at every sync towards it: bytes to store to model.
void BM_ReadBackAndRebuild(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  std::vector<unsigned char> flat = Flattened(*model);
  CFPtr<CFURLRef> url = URL();
  CFPtr<CFArrayRef> names = AcceptedNames();
  for (auto _ : state) {
    MemoryStream in(flat);
    Settings back;
    back.Read(&in, 0);
    ZKIPPD rebuilt(back, url.get(), names.get());
    benchmark::DoNotOptimize(&rebuilt);
  }
}

// The feature code of every control, as a sync towards the job asks for it.
void BM_PostScriptAll(benchmark::State& state) {
  std::unique_ptr<ZKIPPD> model = Parse();
  DisplayOptionsScope all(kDisplayAll);
  std::vector<unsigned char> buffer;
  for (auto _ : state) {
    long total = 0;
    PointerList& controls = model->GetControls()->AllControls();
    for (PointerListItr it = controls.Begin(); it != controls.End(); ++it) {
      auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
      long size = control->PostScript(nullptr);
      if (size <= 0) continue;
      if (buffer.size() < (size_t)size) buffer.resize((size_t)size);
      total += control->PostScript(buffer.data());
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CupsPpdOpenFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBackAndRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostScriptAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the real time per iteration of every run (the median
// when repetitions are asked for), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration && fMedian.count(name)) continue;
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      double ms = run.GetAdjustedRealTime();  // in the benchmark's unit: ms
      if (median) fMedian[name] = true;
      fTimes[name] = ms;
    }
  }
  double Time(const char* name) const {
    auto it = fTimes.find(name);
    return it == fTimes.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> fTimes;
  std::map<std::string, bool> fMedian;
};

void PrintRatio(const char* what, double num, double den, double target, const char* sense) {
  if (num <= 0 || den <= 0) {
    printf("  %-44s n/a\n", what);
    return;
  }
  double ratio = num / den;
  printf("  %-44s %6.2f  (target %s %.1f: %s)\n", what, ratio, sense, target,
         (sense[0] == '<' ? ratio <= target : ratio >= target) ? "met" : "MISSED");
}

// --profile: runs one operation `runs` times with nothing else around it, for
// an instruction-level profiler (valgrind --tool=callgrind
// --toggle-collect='*ProfiledRuns*').
__attribute__((noinline)) void ProfiledRuns(const std::string& what, int runs, const std::vector<unsigned char>& flat) {
  CFPtr<CFURLRef> url = URL();
  CFPtr<CFArrayRef> names = AcceptedNames();
  for (int i = 0; i < runs; ++i) {
    if (what == "parse") {
      std::unique_ptr<ZKIPPD> model(new ZKIPPD(url.get(), kParseAll, nullptr));
      benchmark::DoNotOptimize(model.get());
    } else if (what == "cups") {
      ppd_file_t* ppd = ppdOpenFile(gPath.c_str());
      benchmark::DoNotOptimize(ppd);
      ppdClose(ppd);
    } else if (what == "rebuild") {
      MemoryStream in(flat);
      Settings back;
      back.Read(&in, 0);
      ZKIPPD rebuilt(back, url.get(), names.get());
      benchmark::DoNotOptimize(&rebuilt);
    }
  }
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string given, writeTo, profile;
  int profileRuns = 0;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && !strcmp(argv[i], "--profile") && i + 2 < argc) {
      profile = argv[++i];
      profileRuns = atoi(argv[++i]);
    } else if (i > 0 && !strcmp(argv[i], "--ppd") && i + 1 < argc) {
      given = argv[++i];
    } else if (i > 0 && !strcmp(argv[i], "--write-ppd") && i + 1 < argc) {
      writeTo = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }

  LargePPDCounts counts;
  std::string text = GenerateLargePPD(LargePPDShape(), &counts);
  if (!writeTo.empty()) {
    if (!WriteFile(writeTo, text)) {
      perror(writeTo.c_str());
      return 1;
    }
    printf("%s: %zu bytes\n", writeTo.c_str(), text.size());
    return 0;
  }

  std::string scratch;
  if (given.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zkibench.XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data())) {
      perror("mkdtemp");
      return 1;
    }
    scratch = dir.data();
    gPath = scratch + "/bench.ppd";
    if (!WriteFile(gPath, text)) {
      perror(gPath.c_str());
      return 1;
    }
  } else {
    gPath = given;
  }

  // Check the file with both readers before timing anything.
  std::unique_ptr<ZKIPPD> model = Parse();
  if (!model->IsValidPPD()) {
    fprintf(stderr, "ppd_bench: %s does not parse into a valid model\n", gPath.c_str());
    return 1;
  }
  gAcceptedName = model->PCFileName() ? model->PCFileName() : "";
  std::vector<unsigned char> flat = Flattened(*model);
  DisplayOptionsScope all(kDisplayAll);
  PPDXControls* controls = model->GetControls();
  unsigned errors = model->GetErrors() ? model->GetErrors()->Count() : 0;
  ppd_file_t* cups = ppdOpenFile(gPath.c_str());
  int line = 0;
  if (!cups) {
    ppd_status_t status = ppdLastError(&line);
    fprintf(stderr, "ppd_bench: ppdOpenFile refused %s: %s on line %d\n", gPath.c_str(), ppdErrorString(status), line);
    return 1;
  }
  int cupsOptions = 0, cupsChoices = 0;
  for (ppd_option_t* o = ppdFirstOption(cups); o; o = ppdNextOption(cups)) {
    ++cupsOptions;
    cupsChoices += o->num_choices;
  }
  long size = 0;
  if (FILE* f = fopen(gPath.c_str(), "rb")) {
    fseek(f, 0, SEEK_END);
    size = ftell(f);
    fclose(f);
  }
  printf("PPD: %s, %ld bytes\n", gPath.c_str(), size);
  printf("  model: %u controls, %u parse errors; saved store: %zu bytes flattened\n",
         controls ? controls->Size() : 0u, errors, flat.size());
  if (given.empty())
    printf("  generated: %d controls, %d popup options, %d layout elements, %d constraint lines, %d options of other blocks\n",
           counts.controls, counts.popupOptions, counts.layoutElements, counts.constraintLines, counts.adobeOptions);
  printf("  CUPS: %d options with %d choices, %d constraints\n", cupsOptions, cupsChoices, cups->num_consts);
  ppdClose(cups);
  model.reset();
  auto cleanUp = [&] {
    if (!scratch.empty()) {
      unlink(gPath.c_str());
      rmdir(scratch.c_str());
    }
  };
  if (!profile.empty()) {
    ProfiledRuns(profile, profileRuns, flat);
    cleanUp();
    return 0;
  }

  int count = (int)rest.size();
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  printf("\nRatios (real time per run):\n");
  PrintRatio("parse / CUPS ppdOpenFile", reporter.Time("BM_Parse"), reporter.Time("BM_CupsPpdOpenFile"), 1.0, "<=");
  PrintRatio("parse / rebuild", reporter.Time("BM_Parse"), reporter.Time("BM_Rebuild"), 3.0, ">=");
  PrintRatio("parse / (read back + rebuild)", reporter.Time("BM_Parse"), reporter.Time("BM_ReadBackAndRebuild"), 3.0,
             ">=");

  cleanUp();
  return 0;
}
