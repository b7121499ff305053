#include "PPDXRollDown.h"

#include "PPDXControls.h"

PPDXRollDown::PPDXRollDown() : PPDXGroup(), fControls(new PPDXControls()) {}

PPDXRollDown::PPDXRollDown(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXGroup(keyword, name, visible), fControls(new PPDXControls()) {}

PPDXRollDown::PPDXRollDown(Settings& settings, long const& id)
    : PPDXGroup(settings, id), fControls(new PPDXControls()) {}

PPDXRollDown::~PPDXRollDown() { delete fControls; }

OSStatus PPDXRollDown::Save(Settings& settings, long const& id) {
  return SaveWithMarker(settings, id, kRollDownMarkerTag);
}
