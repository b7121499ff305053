/*
 * Binds the color pane's item list to fixed slots of nib controls and carries a click on one of
 * them into its item. bind walks slots 103 to 109 in order and hands out the list's items one per
 * slot, skipping the Settings slot without using up an item. Each item goes on the slot's popup if
 * it is a PPD popup item, else on its check box if it is a boolean item, and the slot's other
 * controls are disabled. A click takes two steps: HandlePrismarControl remembers the control and
 * its item, then ProcessPrismarCommand writes the control's value into the item and forgets both.
 */
#include "UI_PrismarControls.h"

#include <initializer_list>
#include <cstring>

#include "ControlUtils.h"
#include "HIToolbox/HIToolbox.h"
#include "PPDMenuUtils.h"
#include "PPDXBooleanControl.h"
#include "PPDXPopupControl.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"

// A null buffer gets nothing; a null name leaves the buffer empty, without ": ". For example
// "Separations" gives "Separations: ".
void PrepForPopup(char const* name, char* buffer) {
  if (!buffer) return;
  buffer[0] = 0;
  if (!name) return;
  // Room for the name and ": " in 256 bytes.
  strncat(buffer, name, 253);
  strcat(buffer, ": ");
}

UI_PrismarControls::UI_PrismarControls(PrismarPaneItemList* list)
    : mList(list), mBuilt(false), mLastControl(nullptr), mLastItem(nullptr), mSlots() {}

UI_PrismarControls::~UI_PrismarControls() {}

// After this, ItemOfControl and ControlForKeyword find no item and ProcessPrismarCommand returns
// 0. The slot controls themselves stay recorded.
void UI_PrismarControls::Detach() {
  mList = nullptr;
  mLastControl = nullptr;
  mLastItem = nullptr;
  for (Slot& slot : mSlots) slot.item = nullptr;
}

ControlRef UI_PrismarControls::findControl(WindowRef window, SInt32 id) {
  return FindControlInWindow(window, kPrismarPaneControlSignature, id);
}

namespace {

// Moves the control across into its column and down by the parent's top. Example: a parent 524
// wide gives a half of 262, so a check box at left 300 and 120 wide goes to left 262 + (262 - 120)
// / 2 = 333.
void Center(ControlRef control, ControlRef parent) {
  Rect bounds, area;
  GetControlBounds(control, &bounds);
  GetControlBounds(parent, &area);
  SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
  SInt16 half = static_cast<SInt16>((area.right - area.left) / 2);
  // Popups go in the left half, check boxes in the right one; each column
  // is centred in its half.
  bool right = bounds.left >= 262;
  SInt16 left = static_cast<SInt16>(area.left + (right ? half : 0) + (half - width) / 2);
  // A control wider than its half is pinned to the parent's left edge.
  if (left < area.left) left = area.left;
  OffsetRect(&bounds, static_cast<SInt16>(left - bounds.left), area.top);
  SetControlBounds(control, &bounds);
}

}  // namespace

// All slots are reset first, so a slot keeps no item from an earlier list. Six slots can take
// items; further items are not shown, and with fewer items the later slots stay disabled.
void UI_PrismarControls::bind(WindowRef window, ControlRef parent, Rect* rect) {
  for (Slot& slot : mSlots) slot = Slot{nullptr, nullptr};
  PrismarItem* item = mList ? mList->firstItem() : nullptr;
  for (SInt32 n = kPrismarFirstSlotID; n <= kPrismarLastSlotID; ++n) {
    Slot& slot = mSlots[n - kPrismarFirstSlotID];
    ControlRef check = findControl(window, n + kPrismarCheckBoxOffset);
    // The Settings button has the popup's id of its slot: only the slot's
    // check box is left, and no option is put there.
    bool settingsSlot = n == kPrismarSettingsButtonID;
    ControlRef popup = settingsSlot ? nullptr : findControl(window, n);
    PrismarItem* slotItem = settingsSlot ? nullptr : item;
    ControlRef used = nullptr;
    // An item that fits neither control (another kind, or both controls missing) still uses up its
    // slot, and the slot records no item.
    if (showOnPopup(slotItem, popup)) used = popup;
    else if (showOnCheckBox(slotItem, check)) used = check;
    // Controls of the slot that show no option stay in place, disabled and
    // untitled.
    for (ControlRef c : {popup, check}) {
      if (!c || c == used) continue;
      // The refcon is cleared because this class maps controls to items through mSlots.
      SetControlReference(c, 0);
      ControlUtils::SetControlTitle(c, "");
      DisableControl(c);
      place(c, parent, rect);
    }
    if (used) {
      SetControlReference(used, 0);
      slot.item = item;
      slot.control = used;
      EnableControl(used);
      SetControlVisibility(used, true, true);
      place(used, parent, rect);
    }
    // On the Settings slot the same item moves on to the next slot.
    if (item && !settingsSlot) item = PrismarItemList::nextItem(item);
  }
}

// Only a PrismarPPDItem that has a popup control qualifies. The popup's maximum is the option's
// item count and its value is the item's value.
bool UI_PrismarControls::showOnPopup(PrismarItem* item, ControlRef popup) {
  PrismarPPDItem* popupItem = dynamic_cast<PrismarPPDItem*>(item);
  PPDXPopupControl* option = popupItem ? popupItem->getPopupControl() : nullptr;
  if (!option || !popup) return false;
  char title[256];
  PrepForPopup(popupItem->getFeatureDisplayName(), title);
  if (MenuRef menu = GetControlPopupMenuHandle(popup)) SetupMenuFromPPDControl(*option, menu);
  SetControl32BitMaximum(popup, static_cast<SInt32>(option->ItemCount()));
  SetControl32BitValue(popup, static_cast<SInt32>(popupItem->getValue()));
  // The title gives way to the chosen item: a long name ends with an
  // ellipsis, so that the popup shows its value.
  SetPopupTitleFitting(popup, title);
  return true;
}

// Without a display name the check box keeps the title it already has.
bool UI_PrismarControls::showOnCheckBox(PrismarItem* item, ControlRef check) {
  PrismarBooleanItem* booleanItem = dynamic_cast<PrismarBooleanItem*>(item);
  if (!booleanItem || !booleanItem->getBooleanControl() || !check) return false;
  if (booleanItem->getFeatureDisplayName()) SetControlTextFitting(check, booleanItem->getFeatureDisplayName());
  SetControl32BitValue(check, static_cast<SInt32>(booleanItem->getValue()));
  return true;
}

// With a null parent (RefreshUIControls) the controls stay where they are and rect is left
// unchanged.
void UI_PrismarControls::place(ControlRef control, ControlRef parent, Rect* rect) {
  if (!parent) return;
  Center(control, parent);
  EmbedControl(control, parent);
  if (rect) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    UnionRect(rect, &bounds, rect);
  }
}

void UI_PrismarControls::MergeEmbedUI(WindowRef window, ControlRef parent, Rect& rect) {
  bind(window, parent, &rect);
  mBuilt = true;
}

// Any remembered click is dropped, because its item may belong to the old list.
void UI_PrismarControls::RefreshUIControls(WindowRef window, PrismarPaneItemList* list) {
  mList = list;
  mLastControl = nullptr;
  mLastItem = nullptr;
  bind(window, nullptr, nullptr);
}

PrismarItem* UI_PrismarControls::ItemOfControl(ControlRef control) const {
  if (!control) return nullptr;
  for (Slot const& slot : mSlots)
    if (slot.control == control) return slot.item;
  return nullptr;
}

// Returns the first slot whose item's keyword matches exactly; the match is case-sensitive.
ControlRef UI_PrismarControls::ControlForKeyword(char const* keyword) const {
  if (!keyword) return nullptr;
  for (Slot const& slot : mSlots) {
    if (!slot.item || !slot.control) continue;
    char const* k = slot.item->getFeatureKeyword();
    if (k && strcmp(k, keyword) == 0) return slot.control;
  }
  return nullptr;
}

void UI_PrismarControls::HandlePrismarControl(ControlRef control) {
  PrismarItem* item = ItemOfControl(control);
  mLastControl = item ? control : nullptr;
  mLastItem = item;
}

// A negative control value is written as 0.
int UI_PrismarControls::ProcessPrismarCommand() {
  if (!mLastControl || !mLastItem) return 0;
  SInt32 value = GetControl32BitValue(mLastControl);
  Draw1Control(mLastControl);
  mLastItem->setValue(static_cast<unsigned long>(value < 0 ? 0 : value));
  char const* keyword = mLastItem->getFeatureKeyword();
  // When "*ZKTrapping" is set to "True", the "*ZKSeparations" check box is cleared and disabled.
  // Any other value enables it again and keeps its value.
  if (keyword && strcmp(keyword, "*ZKTrapping") == 0) {
    char const* chosen = mLastItem->getValueKeyword();
    bool trapping = chosen && strcmp(chosen, "True") == 0;
    if (trapping) MarkPrismarControl("*ZKSeparations", false);
    DisablePrismarControl("*ZKSeparations", trapping);
  }
  // Forgotten here so that a second command with no new click writes nothing and returns 0.
  mLastControl = nullptr;
  mLastItem = nullptr;
  return 1;
}

// Acts only on controls bound to boolean items; a popup with the keyword is left alone.
void UI_PrismarControls::DisablePrismarControl(char const* keyword, bool disable) {
  ControlRef control = ControlForKeyword(keyword);
  if (!control || !dynamic_cast<PrismarBooleanItem*>(ItemOfControl(control))) return;
  if (disable) DisableControl(control);
  else EnableControl(control);
}

// Writes the item and the check box together so that the two stay the same.
void UI_PrismarControls::MarkPrismarControl(char const* keyword, bool value) {
  ControlRef control = ControlForKeyword(keyword);
  PrismarItem* item = ItemOfControl(control);
  if (!control || !dynamic_cast<PrismarBooleanItem*>(item)) return;
  item->setValue(value ? 1 : 0);
  SetControl32BitValue(control, value ? 1 : 0);
}
