/*
 * Gives plain groups their own save: the element's items first, then a one-byte marker under
 * kGroupMarkerTag that tells a rebuild to construct a plain group. It also answers what kind an
 * element is by dynamic_cast.
 */
#include "PPDXGroup.h"

#include "PPDXProperties.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "Settings.h"

PPDXGroup::PPDXGroup() : PPDXElement() {}

PPDXGroup::PPDXGroup(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXElement(keyword, name, visible) {}

PPDXGroup::PPDXGroup(Settings& settings, long const& id) : PPDXElement(settings, id) {}

PPDXGroup::~PPDXGroup() {}

OSStatus PPDXGroup::SaveWithMarker(Settings& settings, long const& id, UInt32 markerTag) {
  OSStatus result = PPDXElement::Save(settings, id);
  if (result != noErr) return result;
  UInt8 marker = 1;
  // The rebuild in PPDXGroups only asks whether this marker item exists.
  return settings.Add(markerTag, (SInt32)id, &marker, 1);
}

OSStatus PPDXGroup::Save(Settings& settings, long const& id) {
  return SaveWithMarker(settings, id, kGroupMarkerTag);
}

bool IsRollDown(PPDXElement const* element) {
  return element && dynamic_cast<PPDXRollDown const*>(element) != nullptr;
}

bool IsScrollPane(PPDXElement const* element) {
  return element && dynamic_cast<PPDXScrollPane const*>(element) != nullptr;
}

bool IsPropertyPage(PPDXElement const* element) {
  return element && dynamic_cast<PPDXProperty const*>(element) != nullptr;
}
