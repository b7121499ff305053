// Menus filled from the PPD model's pop-up controls, the scroll panes of
// its property pages, and small menu helpers.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

class PPDXPopupControl;
class PPDXScrollPane;
class ZKIPPD;

// Each option of the popup, in order, retitles the menu item of the same
// position with its display name, or is appended when the menu is shorter;
// items beyond the options stay. A missing or empty display name, or an
// item that cannot be appended, stops the walk. True when every option was
// placed.
bool SetupMenuFromPPDControl(PPDXPopupControl& popup, MenuRef menu);

// Replaces the string's contents with the display name of the 1-based
// index-th option and answers true. For a null control, an index outside
// the options or an option without a name the string becomes empty and the
// answer is false; a null string gives false.
bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, long index,
                                          CFMutableStringRef out);

// The scroll pane of the model's property page whose keyword is exactly
// name; pane is null and the answer false when there are no property pages,
// no such page or no scroll pane on it.
bool GetScrollPane(ZKIPPD& ppd, char const* name, PPDXScrollPane*& pane);

// Deletes every item, last to first.
void resetMenu(MenuRef menu);
// Disables every item, then enables the index-th (from 1).
void EnableOnly1MenuItem(MenuRef menu, MenuItemIndex index);
