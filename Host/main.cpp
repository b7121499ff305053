// pdehost: plays the print dialog for the panes, and shows what a PPD parses
// into.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"

int main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
    std::cout << HostUsage();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "model") return RunModelCommand(args, std::cout, std::cerr);
  if (command == "run") return RunDialogCommand(args, std::cout, std::cerr);
  std::cerr << "pdehost: unknown command '" << command << "' (see pdehost --help)\n";
  return 2;
}
