// Placing a control designed in a nib window into the pane the print dialog
// gives: the control keeps its position relative to the nib window, and the
// nib window's area is centred in the pane when the pane is larger (never
// shifted left or up when it is smaller).
//
// Each pane's UI_Panel (and the mixed-media pane's UI_QuilboControls) gets
// the operation as its own member by deriving from SubControlPlacement:
//
//   class UI_Panel : public SubControlPlacement { ... };
//   ...
//   Rect source, destination;
//   GetWindowPortBounds(nibWindow, &source);    // the nib window's content
//   GetControlBounds(parentPane, &destination); // the pane it goes into
//   UI_Panel::AdjustSubControl(source, destination, control);
//   EmbedControl(control, parentPane);
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolboxTypes.h"

class SubControlPlacement {
 public:
  // Offsets the control's bounds (relative to the nib window's content) by
  // SubControlOffset(source, destination) and sets them. noErr, or
  // errInvalidControl for a null or disposed control (left as it was).
  static OSStatus AdjustSubControl(Rect& source, Rect& destination, ControlRef control);

  // The offset that moves a point of the nib window's content into the
  // destination: destination.left + max(0, (destination width - source
  // width) / 2) horizontally (h) and the same with the top and the heights
  // vertically (v). The halves truncate toward zero and are taken as
  // signed 16-bit numbers before they are compared with 0.
  static Point SubControlOffset(Rect const& source, Rect const& destination);
};
