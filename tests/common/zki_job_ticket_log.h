// Every test program keeps a log of the job-ticket files made while it runs
// (ZKI_JOB_TICKET_LOG, set as it starts, so that the pdehost runs it starts
// log theirs too) and removes them after each test: nothing in the system
// removes these files, and the tests leave nothing in /tmp. A test finds the
// files it made in the log, without looking at anybody else's.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace zki_test {

// The paths of the job-ticket files made since the program started or the
// end of the last test, in the order they were made.
std::vector<std::string> JobTicketFilesMade();

// The files made since it was built.
class JobTicketFilesSince {
 public:
  JobTicketFilesSince() : mMark(JobTicketFilesMade().size()) {}
  std::vector<std::string> Made() const {
    std::vector<std::string> all = JobTicketFilesMade();
    return std::vector<std::string>(all.begin() + (long)std::min(mMark, all.size()), all.end());
  }

 private:
  size_t mMark;
};

}  // namespace zki_test
