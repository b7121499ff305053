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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// Ends the process once a dialog has been played and its report is out,
// without running the destructors exit() would. The bundles stay loaded for
// the life of the process (a plug-in is never unloaded), and a pane may have
// let a worker go that still waits on a server (a connect that does not
// answer takes its time-out, 5 seconds). Such a worker runs the bundle's
// code, so the bundle's destructors wait for it; exit() would hold the host
// that long after its work is done. Nothing the run leaves needs those
// destructors: the report has been written, the settings file saved, the
// job-ticket files written and closed, and a worker let go writes nothing
// of its own. Leaving with _exit() ends such workers with the process,
// before they can meet a library torn down under them.
[[noreturn]] void LeaveWithoutDestructors(int status) {
  std::cout.flush();
  std::cerr.flush();
  fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // The leak check that exit() would have run.
  __lsan_do_leak_check();
#endif
  _exit(status);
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
  int status = RunWithOwnOutput(command, args);
  if (command == "run") LeaveWithoutDestructors(status);
  return status;
}
