// Runs the built host program as a process, its two output streams kept
// apart, optionally under a limit on the size of the files it writes, and
// optionally killed (SIGKILL, status 137) when it has not ended after
// killAfterSeconds: a run that would hang then fails its test instead.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "zki_test_support.h"

using zki_test::ReadFile;
using zki_test::ScopedEnv;

// The simulated servers of the sample printer, as scripts/demo sets them,
// for the scope.
struct SampleServers : ScopedEnv {
  SampleServers() : ScopedEnv("ZKI_TESSEL_SERVERS", std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist") {}
};

// The pane bundle of that name (Prismar, Notavo, ...) as built.
inline std::string Pane(const char* name) { return std::string(ZKI_PANE_BUNDLES_DIR) + "/" + name + ".plugin"; }

// Makes `home` a copy of the sample home (its printer list names the
// simulated server); false when it could not.
inline bool CopySampleHome(const std::string& home) {
  std::string sample = std::string(ZKI_TEST_DATA_DIR) + "/../samples/home/.";
  return system(("mkdir -p '" + home + "' && cp -R '" + sample + "' '" + home + "/'").c_str()) == 0;
}

struct Process {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

inline Process Pdehost(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY,
                       int killAfterSeconds = 0) {
  Process p;
  int out[2], err[2];
  if (pipe(out) != 0) return p;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return p;
  }
  std::vector<std::string> argv = {ZKI_PDEHOST};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Pipes are not files: the limit applies only to what the host writes.
    struct rlimit limit = {fileSizeLimit, fileSizeLimit};
    if (fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
    int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(raw[0], raw.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&p.out, &p.err};
  int streams = 2;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
  bool killed = false;
  while (child > 0 && streams > 0) {
    int wait = -1;
    if (killAfterSeconds > 0 && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(child, SIGKILL);
        killed = true;
      } else {
        wait = (int)left.count();
      }
    }
    int ready = poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        into[i]->append(chunk, (size_t)n);
        continue;
      }
      close(fds[i].fd);
      fds[i].fd = -1;
      --streams;
    }
  }
  for (const struct pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int waited = 0;
  if (child > 0 && waitpid(child, &waited, 0) == child)
    p.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
  return p;
}
