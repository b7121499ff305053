// pdehost: plays the print dialog for the panes, and shows what a PPD parses
// into.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

int Run(const std::string& command, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (command == "model") return RunModelCommand(args, out, err);
  return RunDialogCommand(args, out, err);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Runs a command. Its report (text or one JSON document) must be all that
// standard output carries, so while the command runs whatever the libraries
// and the panes print there goes to standard error instead, and the report
// is written to the real standard output at the end.
int RunWithOwnOutput(const std::string& command, const std::vector<std::string>& args) {
  std::cout.flush();
  fflush(stdout);
  int document = dup(STDOUT_FILENO);
  if (document < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::cerr << "pdehost: cannot set standard output aside: " << strerror(errno) << "\n";
    if (document >= 0) close(document);
    return 1;
  }
  std::ostringstream out;
  int status = Run(command, args, out, std::cerr);
  std::cout.flush();
  fflush(stdout);
  if (!WriteAll(document, out.str())) {
    std::cerr << "pdehost: cannot write the report: " << strerror(errno) << "\n";
    status = 1;
  }
  close(document);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file-size limit then fails with EFBIG, and the
  // settings and job-ticket writers clean up after it, instead of the
  // process ending half-way through a file.
  signal(SIGXFSZ, SIG_IGN);
  if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
    std::cout << HostUsage();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command != "model" && command != "run") {
    std::cerr << "pdehost: unknown command '" << command << "' (see pdehost --help)\n";
    return 2;
  }
  return RunWithOwnOutput(command, args);
}
