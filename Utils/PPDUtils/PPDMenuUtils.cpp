/*
 * Fills Carbon menus from the options of a PPD pop-up control, finds the scroll pane of a named
 * property page in the PPD model, and clears or enables menu items. The options are walked with
 * the control's FirstItem/NextItem cursor, so each walk starts again from the first option. A
 * running position count gives each option its 1-based menu index.
 */
#include "PPDMenuUtils.h"

#include <cstdio>

#include "CoreFoundation/CFString.h"
#include "HIToolbox/Menus.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXScrollPane.h"
#include "ZKIPPD.h"

bool SetupMenuFromPPDControl(PPDXPopupControl& popup, MenuRef menu) {
  if (menu == nullptr) return false;
  // The count is read once before the walk, so items appended during it are never retitled; with 2
  // items and 3 options, items 1 and 2 are retitled and the third is appended.
  UInt16 existing = CountMenuItems(menu);
  MenuItemIndex position = 0;
  for (_PopupItem* item = popup.FirstItem(); item != nullptr; item = popup.NextItem()) {
    ++position;
    // Items placed before a bad name stay changed.
    if (item->Name() == nullptr || CFStringGetLength(item->Name()) == 0) {
      fprintf(stderr, "SetupMenuFromPPDControl():  Bad popup display name!\n");
      return false;
    }
    if (position <= existing) {
      SetMenuItemTextWithCFString(menu, position, item->Name());
    } else if (AppendMenuItemTextWithCFString(menu, item->Name(), 0, 0, nullptr) != noErr) {
      return false;
    }
  }
  return true;
}

bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, long index,
                                          CFMutableStringRef out) {
  if (out == nullptr) return false;
  // Cleared first, so every later false answer leaves the string empty.
  CFStringReplaceAll(out, CFSTR(""));
  // The range check against ItemCount makes the walk below reach the option, unless the cursor
  // yields fewer options than ItemCount.
  if (popup == nullptr || index < 1 || index > static_cast<long>(popup->ItemCount())) return false;
  long position = 0;
  for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem()) {
    if (++position != index) continue;
    if (item->Name() == nullptr) return false;
    CFStringReplaceAll(out, item->Name());
    return true;
  }
  return false;
}

bool GetScrollPane(ZKIPPD& ppd, char const* name, PPDXScrollPane*& pane) {
  // Cleared first, so pane is null on every false answer.
  pane = nullptr;
  PPDXProperties* pages = ppd.GetProperties();
  if (pages == nullptr) {
    fprintf(stderr, "GetScrollPane() cannot find the list of properties\n");
    return false;
  }
  PPDXProperty* page = pages->Find(name, true);
  if (page == nullptr) {
    fprintf(stderr, "GetScrollPane() cannot find the given scroll pane name\n");
    return false;
  }
  pane = page->GetScrollDown();
  if (pane == nullptr) {
    fprintf(stderr, "GetScrollPane() cannot find the scroll pane associated with the property\n");
    return false;
  }
  return true;
}

void resetMenu(MenuRef menu) {
  // Deleting from the last index down keeps the remaining indices valid as items go; an empty menu
  // does nothing.
  for (UInt16 count = CountMenuItems(menu); count > 0; --count) DeleteMenuItem(menu, count);
}

void EnableOnly1MenuItem(MenuRef menu, MenuItemIndex index) {
  UInt16 count = CountMenuItems(menu);
  // The index-th item is disabled here too, so that it ends as the only enabled one.
  for (UInt16 item = 1; item <= count; ++item) DisableMenuItem(menu, item);
  EnableMenuItem(menu, index);
}
