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

// Whether the arguments ask the command for one JSON document (--json).
bool ModelCommandWritesJson(const std::vector<std::string>& args);
bool DialogCommandWritesJson(const std::vector<std::string>& args);

// Text of `pdehost --help`.
const char* HostUsage();
