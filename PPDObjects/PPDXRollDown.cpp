/*
 * Builds a roll-down group in each of the base group's three ways and gives each one a new control
 * list, which is null if allocation fails and is deleted by the destructor. Save writes the group
 * under the roll-down marker tag.
 */
#include "PPDXRollDown.h"

#include <new>

#include "PPDXControls.h"

PPDXRollDown::PPDXRollDown() : PPDXGroup(), fControls(new (std::nothrow) PPDXControls()) {}

PPDXRollDown::PPDXRollDown(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXGroup(keyword, name, visible), fControls(new (std::nothrow) PPDXControls()) {}

PPDXRollDown::PPDXRollDown(Settings& settings, long const& id)
    : PPDXGroup(settings, id), fControls(new (std::nothrow) PPDXControls()) {}

PPDXRollDown::~PPDXRollDown() { delete fControls; }

OSStatus PPDXRollDown::Save(Settings& settings, long const& id) {
  return SaveWithMarker(settings, id, kRollDownMarkerTag);
}
