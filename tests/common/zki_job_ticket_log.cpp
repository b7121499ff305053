// The job-ticket log of a test program (zki_job_ticket_log.h): a folder of
// its own under /tmp holds the log; after each test, and as the program
// ends, every file the log names is removed and the log emptied.
#include "zki_job_ticket_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace zki_test {
namespace {

class JobTicketLog : public ::testing::EmptyTestEventListener {
 public:
  JobTicketLog() {
    char pattern[] = "/tmp/zki-tickets-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    mFolder = pattern;
    mLog = mFolder + "/made";
    // Before any test: the pdehost runs and the threads of every test see it.
    setenv("ZKI_JOB_TICKET_LOG", mLog.c_str(), 1);
  }
  ~JobTicketLog() override {
    if (mFolder.empty() || getpid() != mOwner) return;
    RemoveMade();
    unlink(mLog.c_str());
    rmdir(mFolder.c_str());
  }

  std::vector<std::string> Made() const {
    std::vector<std::string> paths;
    if (mLog.empty()) return paths;
    std::ifstream in(mLog);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) paths.push_back(line);
    return paths;
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    // A child a test forked ends without touching its parent's files.
    if (getpid() == mOwner) RemoveMade();
  }

 private:
  void RemoveMade() {
    for (const std::string& path : Made()) unlink(path.c_str());
    if (!mLog.empty()) truncate(mLog.c_str(), 0);
  }

  pid_t mOwner = getpid();
  std::string mFolder, mLog;
};

// Made as the program starts; gtest owns the listener, which lives until the
// program ends.
JobTicketLog* const gLog = [] {
  JobTicketLog* log = new JobTicketLog;
  ::testing::UnitTest::GetInstance()->listeners().Append(log);
  return log;
}();

}  // namespace

std::vector<std::string> JobTicketFilesMade() { return gLog->Made(); }

}  // namespace zki_test
