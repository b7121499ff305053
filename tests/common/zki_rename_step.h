// A step a test runs in the middle of a save: the test program's rename
// (the C library's, as every save of the system calls it to put its copy in
// place of the file) first runs the step, once, when it is about to rename
// something over the given path. The step may itself save that file: its own
// rename goes through at once. Deterministic: the step runs exactly between
// a save's last write and its rename, whatever the machine's load.
#pragma once

#include <functional>
#include <string>

namespace zki_test {

void RunBeforeRenamingOver(const std::string& path, std::function<void()> step);

// Whether the step ran (and was used up).
bool RenameStepRan();

}  // namespace zki_test
