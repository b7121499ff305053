// A scroll pane: the one pane of a property page, holding its roll-downs
// (the list is owned, the roll-downs are not).
#pragma once

#include "PPDXGroup.h"

class PPDXGroups;

class PPDXScrollPane : public PPDXGroup {
 public:
  PPDXScrollPane();
  PPDXScrollPane(char const* keyword, CFStringRef name, bool const& visible);
  PPDXScrollPane(Settings& settings, long const& id);
  ~PPDXScrollPane() override;

  OSStatus Save(Settings& settings, long const& id) override;

  PPDXGroups* RollDowns() { return fRollDowns; }

 private:
  PPDXGroups* fRollDowns;
};
