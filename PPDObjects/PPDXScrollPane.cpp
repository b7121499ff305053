/*
 * Builds a scroll-pane group in each of the base group's three ways and gives each one a new
 * roll-down list, which is null if allocation fails and is deleted by the destructor. Save writes
 * the group under the scroll-pane marker tag.
 */
#include "PPDXScrollPane.h"

#include <new>

#include "PPDXGroups.h"

PPDXScrollPane::PPDXScrollPane() : PPDXGroup(), fRollDowns(new (std::nothrow) PPDXGroups()) {}

PPDXScrollPane::PPDXScrollPane(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXGroup(keyword, name, visible), fRollDowns(new (std::nothrow) PPDXGroups()) {}

PPDXScrollPane::PPDXScrollPane(Settings& settings, long const& id)
    : PPDXGroup(settings, id), fRollDowns(new (std::nothrow) PPDXGroups()) {}

PPDXScrollPane::~PPDXScrollPane() { delete fRollDowns; }

OSStatus PPDXScrollPane::Save(Settings& settings, long const& id) {
  return SaveWithMarker(settings, id, kScrollPaneMarkerTag);
}
