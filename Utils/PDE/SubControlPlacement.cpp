/*
 * Moves a control designed in a nib into the dialog's pane by the pane's top-left corner plus half
 * of any extra width and height.
 */
#include "SubControlPlacement.h"

#include "Graphics/QuickDraw.h"
#include "HIToolbox/Controls.h"

namespace {
SInt16 Margin(int destinationExtent, int sourceExtent) {
  // Example: a destination 300 wide and a source 200 wide give 50; a source 400 wide gives -100,
  // which becomes 0.
  SInt16 half = static_cast<SInt16>((destinationExtent - sourceExtent) / 2);
  return half > 0 ? half : 0;
}
}  // namespace

Point SubControlPlacement::SubControlOffset(Rect const& source, Rect const& destination) {
  Point offset;
  // A source wider than the pane lines up with the pane's left edge, and one taller with its top
  // edge.
  offset.h = static_cast<SInt16>(
      destination.left +
      Margin(destination.right - destination.left, source.right - source.left));
  offset.v = static_cast<SInt16>(
      destination.top + Margin(destination.bottom - destination.top, source.bottom - source.top));
  return offset;
}

OSStatus SubControlPlacement::AdjustSubControl(Rect& source, Rect& destination,
                                               ControlRef control) {
  if (control == nullptr || !ZKIIsValidControl(control)) return errInvalidControl;
  Rect bounds = {0, 0, 0, 0};
  GetControlBounds(control, &bounds);
  Point offset = SubControlOffset(source, destination);
  OffsetRect(&bounds, offset.h, offset.v);
  SetControlBounds(control, &bounds);
  return noErr;
}
