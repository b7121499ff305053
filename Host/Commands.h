// The host program's subcommands. Each takes its arguments (without the
// subcommand name), writes its report to `out` and its complaints to `err`,
// and returns the process exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunModelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `pdehost run`: plays the print dialog for pane bundles.
int RunDialogCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What the host learns of a PPD before any pane sees it.
struct PPDCheck {
  std::string unusable;     // empty when it can be used, else why not ("not
                            // a usable PPD", with the first fatal parse error)
  std::string pcFileName;   // its *PCFileName, empty when it has none
  bool makerKeywords = false;  // it holds any of the maker's extension keywords
};
// Parses the PPD as a pane does.
PPDCheck CheckPPDFile(const std::string& path);
// Why the PPD file cannot be read, in the words both commands use
// ("cannot read the PPD 'PATH': No such file or directory", "...: it is a
// folder"), or empty when it can be.
std::string PPDFileProblem(const std::string& path);

// Text of `pdehost --help`, and of `pdehost model --help` and
// `pdehost run --help`.
const char* HostUsage();
std::string ModelCommandUsage();
std::string DialogCommandUsage();
