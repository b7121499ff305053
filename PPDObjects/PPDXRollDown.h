// A roll-down: a group shown inside a scroll pane, holding its own list of
// controls (the list is owned, the controls are not).
#pragma once

#include "PPDXGroup.h"

class PPDXControls;

class PPDXRollDown : public PPDXGroup {
 public:
  PPDXRollDown();
  PPDXRollDown(char const* keyword, CFStringRef name, bool const& visible);
  PPDXRollDown(Settings& settings, long const& id);
  ~PPDXRollDown() override;

  OSStatus Save(Settings& settings, long const& id) override;

  PPDXControls* Controls() { return fControls; }

 private:
  PPDXControls* fControls;
};
