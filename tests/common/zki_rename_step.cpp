// The test program's rename (zki_rename_step.h): the C library's, with the
// step a test gives. It takes the place of the C library's for the whole
// program, the platform library included.
#include "zki_rename_step.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace zki_test {
namespace {

std::string gTarget;
std::function<void()> gStep;
bool gRan = false;

std::mutex gStepsLock;
bool gRecording = false;
std::vector<std::string> gSteps;

// The path with its folder's links and dots resolved (as fsync's names
// come), so that steps compare whatever way a save spelled its paths.
std::string Canonical(const char* path) {
  std::string text(path);
  size_t slash = text.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return text;
  return std::string(real) + (std::string(real) == "/" ? "" : "/") + text.substr(slash + 1);
}

void Note(const std::string& step) {
  std::lock_guard<std::mutex> hold(gStepsLock);
  if (gRecording) gSteps.push_back(step);
}

}  // namespace

void RunBeforeRenamingOver(const std::string& path, std::function<void()> step) {
  gTarget = path;
  gStep = std::move(step);
  gRan = false;
}

bool RenameStepRan() { return gRan; }

void RecordSaveSteps() {
  std::lock_guard<std::mutex> hold(gStepsLock);
  gRecording = true;
  gSteps.clear();
}

std::vector<std::string> SaveSteps() {
  std::lock_guard<std::mutex> hold(gStepsLock);
  return gSteps;
}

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
  std::string step = from != nullptr && to != nullptr
                         ? "rename " + zki_test::Canonical(from) + " " + zki_test::Canonical(to)
                         : std::string();
  int result = next(from, to);
  if (result == 0 && !step.empty()) zki_test::Note(step);
  return result;
}

extern "C" int fsync(int fd) {
  using Sync = int (*)(int);
  static const Sync next = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
  int result = next(fd);
  if (result == 0) {
    char path[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), path, sizeof path);
    zki_test::Note("fsync " + (n > 0 ? std::string(path, (size_t)n) : link));
  }
  return result;
}
