#include "PPDXScrollPane.h"

#include "PPDXGroups.h"

PPDXScrollPane::PPDXScrollPane() : PPDXGroup(), fRollDowns(new PPDXGroups()) {}

PPDXScrollPane::PPDXScrollPane(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXGroup(keyword, name, visible), fRollDowns(new PPDXGroups()) {}

PPDXScrollPane::PPDXScrollPane(Settings& settings, long const& id)
    : PPDXGroup(settings, id), fRollDowns(new PPDXGroups()) {}

PPDXScrollPane::~PPDXScrollPane() { delete fRollDowns; }

OSStatus PPDXScrollPane::Save(Settings& settings, long const& id) {
  return SaveWithMarker(settings, id, kScrollPaneMarkerTag);
}
