// Benchmarks of the PPD model on a large generated PPD: parse, save into a
// settings store, flatten, read back, rebuild, and CUPS's ppdOpenFile on the
// same file as the reference. Prints the ratios the model is held to after
// the run.
//   ppd_bench [--menus POPUPS OPTIONS] [--ppd FILE] [--write-ppd FILE]
//             [--write-menus-ppd FILE] [--memory]
//             [--profile parse|cups|rebuild RUNS [--profile-ppd bench|menus]]
//             [benchmark options]
// Two PPDs are generated and measured in one run: "bench", the large PPD of
// every kind of definition, and "menus", many menus of many options and few
// other controls (--menus: 1500 menus of 16 options unless given; the menus
// are spread evenly over 20 roll-downs). --write-ppd and --write-menus-ppd
// write them and exit; --ppd measures another file instead; --memory prints
// the heap each reader holds after a parse and at most during it;
// --profile runs one operation RUNS times and nothing else, for a profiler.
#include <malloc.h>
#include <sys/wait.h>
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

#include "MemoryStream.h"
#include "LargePPD.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "Settings.h"
#include "ZKIPPD.h"

namespace {


struct CFRelease_ {
  void operator()(const void* ref) const {
    if (ref) CFRelease(ref);
  }
};
template <class T>
using CFPtr = std::unique_ptr<std::remove_pointer_t<T>, CFRelease_>;

// One PPD the benchmarks run on.
struct PPDCase {
  std::string label;     // "bench" (the generated large PPD), "menus", or "file"
  std::string path;
  std::string accepted;  // its *PCFileName, accepted by the rebuild
  std::vector<unsigned char> flat;  // its saved model, flattened
};

CFPtr<CFURLRef> URL(const PPDCase& ppd) {
  return CFPtr<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(ppd.path.c_str()), (CFIndex)ppd.path.size(), false));
}

CFPtr<CFArrayRef> AcceptedNames(const PPDCase& ppd) {
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, ppd.accepted.c_str(), kCFStringEncodingMacRoman);
  const void* values[1] = {name};
  CFArrayRef names = CFArrayCreate(kCFAllocatorDefault, values, name ? 1 : 0, &kCFTypeArrayCallBacks);
  if (name) CFRelease(name);
  return CFPtr<CFArrayRef>(names);
}

std::unique_ptr<ZKIPPD> Parse(const PPDCase& ppd) {
  CFPtr<CFURLRef> url = URL(ppd);
  return std::unique_ptr<ZKIPPD>(new ZKIPPD(url.get(), kParseAll, nullptr));
}

std::vector<unsigned char> Flattened(ZKIPPD& model) {
  Settings store;
  model.Save(store);
  MemoryStream out;
  store.Save(&out);
  return out.bytes();
}

void BM_Parse(benchmark::State& state, const PPDCase* ppd) {
  for (auto _ : state) {
    std::unique_ptr<ZKIPPD> model = Parse(*ppd);
    benchmark::DoNotOptimize(model.get());
  }
}

void BM_CupsPpdOpenFile(benchmark::State& state, const PPDCase* ppd) {
  for (auto _ : state) {
    ppd_file_t* file = ppdOpenFile(ppd->path.c_str());
    if (!file) {
      state.SkipWithError("ppdOpenFile refused the file");
      break;
    }
    benchmark::DoNotOptimize(file);
    ppdClose(file);
  }
}

void BM_Save(benchmark::State& state, const PPDCase* ppd) {
  std::unique_ptr<ZKIPPD> model = Parse(*ppd);
  for (auto _ : state) {
    Settings store;
    bool ok = model->Save(store);
    benchmark::DoNotOptimize(ok);
  }
}

void BM_Flatten(benchmark::State& state, const PPDCase* ppd) {
  std::unique_ptr<ZKIPPD> model = Parse(*ppd);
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

void BM_ReadBack(benchmark::State& state, const PPDCase* ppd) {
  for (auto _ : state) {
    MemoryStream in(ppd->flat.data(), ppd->flat.size());
    Settings back;
    SInt32 result = back.Read(&in, 0);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Rebuild(benchmark::State& state, const PPDCase* ppd) {
  MemoryStream in(ppd->flat.data(), ppd->flat.size());
  Settings back;
  back.Read(&in, 0);
  CFPtr<CFURLRef> url = URL(*ppd);
  CFPtr<CFArrayRef> names = AcceptedNames(*ppd);
  for (auto _ : state) {
    ZKIPPD rebuilt(back, url.get(), names.get());
    benchmark::DoNotOptimize(&rebuilt);
  }
}

// What a pane does at every sync towards it: bytes to store to model.
void BM_ReadBackAndRebuild(benchmark::State& state, const PPDCase* ppd) {
  CFPtr<CFURLRef> url = URL(*ppd);
  CFPtr<CFArrayRef> names = AcceptedNames(*ppd);
  for (auto _ : state) {
    MemoryStream in(ppd->flat.data(), ppd->flat.size());
    Settings back;
    back.Read(&in, 0);
    ZKIPPD rebuilt(back, url.get(), names.get());
    benchmark::DoNotOptimize(&rebuilt);
  }
}

// The feature code of every control, as a sync towards the job asks for it.
void BM_PostScriptAll(benchmark::State& state, const PPDCase* ppd) {
  std::unique_ptr<ZKIPPD> model = Parse(*ppd);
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

void Register(const PPDCase* ppd) {
  struct {
    const char* name;
    void (*run)(benchmark::State&, const PPDCase*);
  } const benchmarks[] = {
      {"BM_Parse", BM_Parse},           {"BM_CupsPpdOpenFile", BM_CupsPpdOpenFile},
      {"BM_Save", BM_Save},             {"BM_Flatten", BM_Flatten},
      {"BM_ReadBack", BM_ReadBack},     {"BM_Rebuild", BM_Rebuild},
      {"BM_ReadBackAndRebuild", BM_ReadBackAndRebuild}, {"BM_PostScriptAll", BM_PostScriptAll},
  };
  for (const auto& b : benchmarks) {
    std::string name = std::string(b.name) + "/" + ppd->label;
    benchmark::RegisterBenchmark(name.c_str(), b.run, ppd)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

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
  double Time(const std::string& name) const {
    auto it = fTimes.find(name);
    return it == fTimes.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> fTimes;
  std::map<std::string, bool> fMedian;
};

void PrintRatio(const char* what, double num, double den, double target) {
  if (num <= 0 || den <= 0) {
    printf("  %-44s n/a\n", what);
    return;
  }
  double ratio = num / den;
  printf("  %-44s %6.2f  (target <= %.2f: %s)\n", what, ratio, target, ratio <= target ? "met" : "MISSED");
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

// Peak counting for --memory: this program's malloc family counts the bytes
// of every block while gPeakSampling is set (only in the child processes of
// the memory measurement), and keeps the highest count reached.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
bool gPeakSampling = false;
long gCurrent = 0;
long gPeak = 0;
void Count(void* block, bool added) {
  if (!gPeakSampling || !block) return;
  long size = (long)malloc_usable_size(block);
  gCurrent += added ? size : -size;
  if (gCurrent > gPeak) gPeak = gCurrent;
}
}  // namespace

extern "C" void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Count(block, true);
  return block;
}
extern "C" void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Count(block, true);
  return block;
}
extern "C" void* realloc(void* old, size_t size) {
  Count(old, false);
  void* block = __libc_realloc(old, size);
  Count(block ? block : old, true);
  return block;
}
extern "C" void free(void* block) {
  Count(block, false);
  __libc_free(block);
}

namespace {

// Bytes of the blocks each reader allocates for one parse and still holds
// afterwards, and the most it held at any time during the parse (counted by
// this program's malloc, in a fresh child process each).
struct Memory {
  long held = -1, peak = -1;
};

Memory MeasureInChild(const PPDCase& ppd, bool cups) {
  Memory result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Memory m;
    gCurrent = 0;
    gPeak = 0;
    gPeakSampling = true;
    if (cups) {
      ppd_file_t* file = ppdOpenFile(ppd.path.c_str());
      m.held = gCurrent;
      benchmark::DoNotOptimize(file);
    } else {
      std::unique_ptr<ZKIPPD> model = Parse(ppd);
      m.held = gCurrent;
      benchmark::DoNotOptimize(model.get());
    }
    m.peak = (long)gPeak;
    ssize_t n = write(fds[1], &m, sizeof m);
    _exit(n == (ssize_t)sizeof m ? 0 : 1);
  }
  close(fds[1]);
  if (child > 0) {
    if (read(fds[0], &result, sizeof result) != (ssize_t)sizeof result) result = Memory();
    waitpid(child, nullptr, 0);
  }
  close(fds[0]);
  return result;
}

// --profile: runs one operation `runs` times with nothing else around it, for
// an instruction-level profiler (valgrind --tool=callgrind
// --toggle-collect='*ProfiledRuns*').
__attribute__((noinline)) void ProfiledRuns(const PPDCase& ppd, const std::string& what, int runs) {
  CFPtr<CFURLRef> url = URL(ppd);
  CFPtr<CFArrayRef> names = AcceptedNames(ppd);
  for (int i = 0; i < runs; ++i) {
    if (what == "parse") {
      std::unique_ptr<ZKIPPD> model(new ZKIPPD(url.get(), kParseAll, nullptr));
      benchmark::DoNotOptimize(model.get());
    } else if (what == "cups") {
      ppd_file_t* file = ppdOpenFile(ppd.path.c_str());
      benchmark::DoNotOptimize(file);
      ppdClose(file);
    } else if (what == "rebuild") {
      MemoryStream in(ppd.flat.data(), ppd.flat.size());
      Settings back;
      back.Read(&in, 0);
      ZKIPPD rebuilt(back, url.get(), names.get());
      benchmark::DoNotOptimize(&rebuilt);
    }
  }
}

// Checks the file with both readers and describes it; false when either
// refuses it.
bool Prepare(PPDCase& ppd, const LargePPDCounts* counts) {
  std::unique_ptr<ZKIPPD> model = Parse(ppd);
  if (!model->IsValidPPD()) {
    fprintf(stderr, "ppd_bench: %s does not parse into a valid model\n", ppd.path.c_str());
    return false;
  }
  ppd.accepted = model->PCFileName() ? model->PCFileName() : "";
  ppd.flat = Flattened(*model);
  DisplayOptionsScope all(kDisplayAll);
  PPDXControls* controls = model->GetControls();
  unsigned errors = model->GetErrors() ? model->GetErrors()->Count() : 0;
  ppd_file_t* cups = ppdOpenFile(ppd.path.c_str());
  int line = 0;
  if (!cups) {
    ppd_status_t status = ppdLastError(&line);
    fprintf(stderr, "ppd_bench: ppdOpenFile refused %s: %s on line %d\n", ppd.path.c_str(), ppdErrorString(status),
            line);
    return false;
  }
  int cupsOptions = 0, cupsChoices = 0;
  for (ppd_option_t* o = ppdFirstOption(cups); o; o = ppdNextOption(cups)) {
    ++cupsOptions;
    cupsChoices += o->num_choices;
  }
  long size = 0;
  if (FILE* f = fopen(ppd.path.c_str(), "rb")) {
    fseek(f, 0, SEEK_END);
    size = ftell(f);
    fclose(f);
  }
  printf("PPD %s: %s, %ld bytes\n", ppd.label.c_str(), ppd.path.c_str(), size);
  printf("  model: %u controls, %u parse errors; saved store: %zu bytes flattened\n", controls ? controls->Size() : 0u,
         errors, ppd.flat.size());
  if (counts)
    printf("  generated: %d controls, %d popup options, %d layout elements, %d constraint lines, %d options of other blocks\n",
           counts->controls, counts->popupOptions, counts->layoutElements, counts->constraintLines,
           counts->adobeOptions);
  printf("  CUPS: %d options with %d choices, %d constraints\n", cupsOptions, cupsChoices, cups->num_consts);
  ppdClose(cups);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string given, writeTo, writeMenus, profile, profileCase = "bench";
  int profileRuns = 0, menuPopups = 1500, menuOptions = 16;
  bool memory = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && !strcmp(argv[i], "--profile") && i + 2 < argc) {
      profile = argv[++i];
      profileRuns = atoi(argv[++i]);
    } else if (i > 0 && !strcmp(argv[i], "--profile-ppd") && i + 1 < argc) {
      profileCase = argv[++i];
    } else if (i > 0 && !strcmp(argv[i], "--menus") && i + 2 < argc) {
      menuPopups = atoi(argv[++i]);
      menuOptions = atoi(argv[++i]);
    } else if (i > 0 && !strcmp(argv[i], "--memory")) {
      memory = true;
    } else if (i > 0 && !strcmp(argv[i], "--ppd") && i + 1 < argc) {
      given = argv[++i];
    } else if (i > 0 && !strcmp(argv[i], "--write-ppd") && i + 1 < argc) {
      writeTo = argv[++i];
    } else if (i > 0 && !strcmp(argv[i], "--write-menus-ppd") && i + 1 < argc) {
      writeMenus = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }

  LargePPDCounts benchCounts, menuCounts;
  std::string benchText = GenerateLargePPD(LargePPDShape(), &benchCounts);
  std::string menuText = GenerateLargePPD(MenuHeavyShape(menuPopups, menuOptions), &menuCounts);
  if (!writeTo.empty() || !writeMenus.empty()) {
    for (const auto& w : {std::make_pair(writeTo, &benchText), std::make_pair(writeMenus, &menuText)}) {
      if (w.first.empty()) continue;
      if (!WriteFile(w.first, *w.second)) {
        perror(w.first.c_str());
        return 1;
      }
      printf("%s: %zu bytes\n", w.first.c_str(), w.second->size());
    }
    return 0;
  }

  std::vector<std::unique_ptr<PPDCase>> cases;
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
    for (const auto& c : {std::make_pair("bench", &benchText), std::make_pair("menus", &menuText)}) {
      std::unique_ptr<PPDCase> ppd(new PPDCase);
      ppd->label = c.first;
      ppd->path = scratch + "/" + c.first + ".ppd";
      if (!WriteFile(ppd->path, *c.second)) {
        perror(ppd->path.c_str());
        return 1;
      }
      cases.push_back(std::move(ppd));
    }
  } else {
    std::unique_ptr<PPDCase> ppd(new PPDCase);
    ppd->label = "file";
    ppd->path = given;
    cases.push_back(std::move(ppd));
  }
  auto cleanUp = [&] {
    if (scratch.empty()) return;
    for (const auto& ppd : cases) unlink(ppd->path.c_str());
    rmdir(scratch.c_str());
  };

  for (const auto& ppd : cases) {
    const LargePPDCounts* counts = ppd->label == "bench" ? &benchCounts : ppd->label == "menus" ? &menuCounts : nullptr;
    if (!Prepare(*ppd, counts)) {
      cleanUp();
      return 1;
    }
  }
  if (!profile.empty()) {
    for (const auto& ppd : cases)
      if (ppd->label == profileCase || cases.size() == 1) ProfiledRuns(*ppd, profile, profileRuns);
    cleanUp();
    return 0;
  }
  if (memory) {
    printf("\nHeap bytes of one parse (held: in use afterwards; peak: most in use during it):\n");
    for (const auto& ppd : cases) {
      Memory model = MeasureInChild(*ppd, false), cups = MeasureInChild(*ppd, true);
      printf("  %-6s model: held %8ld, peak %8ld   CUPS: held %8ld, peak %8ld   model / CUPS peak %.2f\n",
             ppd->label.c_str(), model.held, model.peak, cups.held, cups.peak,
             cups.peak > 0 ? (double)model.peak / (double)cups.peak : 0.0);
    }
    cleanUp();
    return 0;
  }

  for (const auto& ppd : cases) Register(ppd.get());
  int count = (int)rest.size();
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) {
    cleanUp();
    return 2;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  printf("\nRatios (real time per run, medians):\n");
  for (const auto& ppd : cases) {
    const std::string& l = ppd->label;
    printf(" %s:\n", l.c_str());
    PrintRatio("parse / CUPS ppdOpenFile", reporter.Time("BM_Parse/" + l), reporter.Time("BM_CupsPpdOpenFile/" + l),
               0.5);
    PrintRatio("(read back + rebuild) / parse", reporter.Time("BM_ReadBackAndRebuild/" + l),
               reporter.Time("BM_Parse/" + l), 0.33);
  }
  cleanUp();
  return 0;
}
