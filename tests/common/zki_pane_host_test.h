// The end-to-end runs of a pane in the host the tests of the panes share: a
// dialog played by the host's dialog command, its JSON report of the pane,
// and the job-ticket fragments it names as lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "zki_test_support.h"

namespace zki_test {

// What one run of the dialog command gave: its exit status, the report of
// the one pane (null unless the report held exactly one) and what it wrote
// to its error stream and its output.
struct HostRun {
  int status = -1;
  nlohmann::json pane;
  std::string errors;
  std::string output;
};

// Runs the host's dialog command with the arguments as given.
inline HostRun RunHostDialog(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  HostRun run;
  run.status = RunDialogCommand(args, out, err);
  run.errors = err.str();
  run.output = out.str();
  nlohmann::json doc = nlohmann::json::parse(run.output, nullptr, false);
  if (doc.is_array() && doc.size() == 1) run.pane = doc[0];
  return run;
}

// The sample printer's PPD the host runs use.
inline std::string SamplePPDPath() { return std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"; }

// The steps samples/demo.ui gives the pane NAME (after its line "pane
// NAME", up to the next pane's); empty when it gives none.
inline std::string DemoSteps(const std::string& name) {
  std::string demo = ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/demo.ui");
  const std::string line = "pane " + name + "\n";
  size_t at = demo.find(line);
  if (at == std::string::npos) return std::string();
  std::string steps = demo.substr(at + line.size());
  size_t next = steps.find("\npane ");
  return next == std::string::npos ? steps : steps.substr(0, next + 1);
}

// Plays a dialog with the pane bundle in bundleDir on the PPD at ppd (the
// sample printer's by default), reported as JSON, with the further
// arguments.
inline HostRun PlayPaneDialog(const std::string& bundleDir, std::vector<std::string> args,
                              const std::string& ppd = SamplePPDPath()) {
  args.insert(args.begin(), {"--ppd", ppd, bundleDir, "--json"});
  return RunHostDialog(args);
}

// Each job-ticket fragment of the pane's report as its site and first line.
inline std::vector<std::string> FragmentFirstLines(const nlohmann::json& pane) {
  std::vector<std::string> lines;
  for (const auto& f : pane["jobTicket"]["fragments"]) {
    std::string data = f["data"];
    lines.push_back(std::to_string((int)f["site"]) + " " + data.substr(0, data.find('\n')));
  }
  return lines;
}

}  // namespace zki_test
