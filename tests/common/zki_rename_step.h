// A step a test runs in the middle of a save: the test program's rename
// (the C library's, as every save of the system calls it to put its copy in
// place of the file) first runs the step, once, when it is about to rename
// something over the given path. The step may itself save that file: its own
// rename goes through at once. Deterministic: the step runs exactly between
// a save's last write and its rename, whatever the machine's load.
//
// The test program's fsync is the C library's too, and both note what they
// did, so that a test can tell in which order a save put its bytes and its
// name on the disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zki_test {

void RunBeforeRenamingOver(const std::string& path, std::function<void()> step);

// Whether the step ran (and was used up).
bool RenameStepRan();

// From now on, notes each fsync ("fsync PATH", PATH the file or folder the
// descriptor names) and each rename ("rename FROM TO") of the program, in
// their order; an earlier record is dropped.
void RecordSaveSteps();
// What was noted since RecordSaveSteps.
std::vector<std::string> SaveSteps();

}  // namespace zki_test
