// The test program's rename (zki_rename_step.h): the C library's, with the
// step a test gives. It takes the place of the C library's for the whole
// program, the platform library included.
#include "zki_rename_step.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace zki_test {
namespace {

std::string gTarget;
std::function<void()> gStep;
bool gRan = false;

}  // namespace

void RunBeforeRenamingOver(const std::string& path, std::function<void()> step) {
  gTarget = path;
  gStep = std::move(step);
  gRan = false;
}

bool RenameStepRan() { return gRan; }

}  // namespace zki_test

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  if (zki_test::gStep && to != nullptr && zki_test::gTarget == to) {
    std::function<void()> step = std::move(zki_test::gStep);
    zki_test::gStep = nullptr;
    step();
    zki_test::gRan = true;
  }
  return next(from, to);
}
