// A plain group of controls (the parent of its controls), and the base of
// roll-downs and scroll panes.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PPDXElement.h"

class Settings;

// Marker items that tell a rebuild which layout class to construct.
enum {
  kGroupMarkerTag = ZKI_FOURCC('g', 'G', 'r', 'p'),
  kRollDownMarkerTag = ZKI_FOURCC('R', 'l', 'D', 'n'),
  kScrollPaneMarkerTag = ZKI_FOURCC('S', 'c', 'P', 'n')
};

class PPDXGroup : public PPDXElement {
 public:
  PPDXGroup();
  PPDXGroup(char const* keyword, CFStringRef name, bool const& visible);
  PPDXGroup(Settings& settings, long const& id);
  ~PPDXGroup() override;

  PPDXGroup(const PPDXGroup&) = delete;
  PPDXGroup& operator=(const PPDXGroup&) = delete;

  OSStatus Save(Settings& settings, long const& id) override;

 protected:
  // The element's items and then the given one-byte marker.
  OSStatus SaveWithMarker(Settings& settings, long const& id, UInt32 markerTag);
};

// Type tests over any element; false for null.
bool IsRollDown(PPDXElement const* element);
bool IsScrollPane(PPDXElement const* element);
bool IsPropertyPage(PPDXElement const* element);
