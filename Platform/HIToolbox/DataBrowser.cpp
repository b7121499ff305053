// The data browser (list view) of the headless toolbox.

#include <algorithm>

#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

// Record handed to the item-data callback: setters fill a value and raise its matching flag, and
// getters read them back. The record owns one retained reference to text, dropped when it is
// destroyed.
struct OpaqueDataBrowserItemDataRef {
  DataBrowserPropertyID property = 0;  // the column asked about (is-editable questions)
  CFStringRef text = nullptr;
  SInt32 value = 0;
  ThemeButtonValue button = 0;
  Boolean boolean = false;
  // The flags show which setters the callback actually called, so callers can tell "answered
  // false" from "did not answer", as clickBrowserRow does with booleanSet.
  bool textSet = false, valueSet = false, buttonSet = false, booleanSet = false;
  ~OpaqueDataBrowserItemDataRef() {
    if (text) CFRelease(text);
  }
};

namespace {

// Null unless the control is live and is a data browser. Callers look the browser up again after
// running callbacks instead of keeping the pointer, so a browser reset meanwhile is noticed.
ZKIBrowser* browserOf(ControlRef c) {
  return (liveControl(c) && c->kind == kControlKindDataBrowser) ? c->browser.get() : nullptr;
}

// A no-op when there is no browser or no notification callback; the callback runs under a
// BusyGuard for the control.
void notify(ControlRef c, DataBrowserItemID item, DataBrowserItemNotification message) {
  ZKIBrowser* b = browserOf(c);
  if (!b || !b->callbacks.u.v1.itemNotificationCallback) return;
  BusyGuard guard(c);
  b->callbacks.u.v1.itemNotificationCallback(c, item, message);
}

// Asks the item-data callback; false when there is none or it fails.
bool ask(ControlRef c, DataBrowserItemID item, DataBrowserPropertyID property,
         OpaqueDataBrowserItemDataRef& data, Boolean set) {
  // Only a noErr result counts as an answer; whatever the callback wrote into data is still there
  // for the caller either way.
  ZKIBrowser* b = browserOf(c);
  if (!b || !b->callbacks.u.v1.itemDataCallback) return false;
  BusyGuard guard(c);
  return b->callbacks.u.v1.itemDataCallback(c, item, property, &data, set) == noErr;
}

// Expects c to be a data browser, since it uses c->browser unchecked. Example: bounds.top 10,
// header 16, rowHeight 20, scrollTop 5, row 2 gives top 10+16+40-5 = 61 and bottom 81; widths 50
// and 80 with left 0 give column 1 the span 50..130. A column index past the end gets zero width.
Rect cellRect(ControlRef c, size_t row, size_t column) {
  ZKIBrowser* b = c->browser.get();
  SInt32 top = c->bounds.top + b->headerHeight + (SInt32)(row * b->rowHeight) - (SInt32)b->scrollTop;
  SInt32 left = c->bounds.left - (SInt32)b->scrollLeft;
  for (size_t i = 0; i < column && i < b->columns.size(); ++i) left += b->columns[i].width;
  SInt32 right = left + (column < b->columns.size() ? b->columns[column].width : 0);
  return Rect{(SInt16)top, (SInt16)left, (SInt16)(top + b->rowHeight), (SInt16)right};
}

// Linear search giving the 0-based position in items, or -1 when the item is absent.
long rowOf(ZKIBrowser* b, DataBrowserItemID item) {
  auto it = std::find(b->items.begin(), b->items.end(), item);
  return it == b->items.end() ? -1 : (long)(it - b->items.begin());
}
// Index of the first column showing this property, or -1; columns never share a property because
// AddDataBrowserListViewColumn refuses duplicates.
long columnOf(ZKIBrowser* b, DataBrowserPropertyID property) {
  for (size_t i = 0; i < b->columns.size(); ++i)
    if (b->columns[i].property == property) return (long)i;
  return -1;
}
bool selected(ZKIBrowser* b, DataBrowserItemID item) {
  return std::find(b->selection.begin(), b->selection.end(), item) != b->selection.end();
}

// The new selection is built by walking items, so it keeps display order and drops ids that are
// not items or are repeated in want. The state is updated before any notification, so callbacks
// see the new selection. All deselections are sent first, then selections, then a single
// set-changed message only if something differed.
void setSelection(ControlRef c, const std::vector<DataBrowserItemID>& want) {
  ZKIBrowser* b = browserOf(c);
  if (!b) return;
  std::vector<DataBrowserItemID> old = b->selection;
  b->selection.clear();
  for (DataBrowserItemID i : b->items)
    if (std::find(want.begin(), want.end(), i) != want.end()) b->selection.push_back(i);
  std::vector<DataBrowserItemID> now = b->selection;
  bool changed = false;
  for (DataBrowserItemID i : old)
    if (std::find(now.begin(), now.end(), i) == now.end()) {
      notify(c, i, kDataBrowserItemDeselected);
      changed = true;
    }
  for (DataBrowserItemID i : now)
    if (std::find(old.begin(), old.end(), i) == old.end()) {
      notify(c, i, kDataBrowserItemSelected);
      changed = true;
    }
  if (changed) notify(c, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
}

}  // namespace

namespace zkiui {

// Records one draw op per visible cell. Items are copied and the browser is looked up again on
// every step, so callbacks that add, remove or dispose during drawing cannot break the loops.
void drawBrowser(ControlRef c) {
  ZKIBrowser* b = browserOf(c);
  if (!b) return;
  GrafPtr port = zkigfx::currentPort();
  SInt32 viewTop = c->bounds.top + b->headerHeight;
  std::vector<DataBrowserItemID> items = b->items;
  for (size_t row = 0; row < items.size() && browserOf(c); ++row) {
    DataBrowserItemID item = items[row];
    for (size_t col = 0; browserOf(c) && col < c->browser->columns.size(); ++col) {
      // Copied by value because a callback run for an earlier cell may have changed the columns
      // vector.
      ZKIBrowserColumn column = c->browser->columns[col];
      Rect r = cellRect(c, row, col);
      // Cells wholly above the view (scrolled under the header) or below the control's bottom are
      // skipped without asking the callback.
      if (r.bottom <= viewTop || r.top >= c->bounds.bottom) continue;
      DataBrowserItemState state =
          selected(c->browser.get(), item) ? kDataBrowserItemIsSelected : kDataBrowserItemNoState;
      if (column.type == kDataBrowserCustomType) {
        if (c->browser->custom.u.v1.drawItemCallback) {
          BusyGuard guard(c);
          c->browser->custom.u.v1.drawItemCallback(c, item, column.property, state, &r, 32, true);
        }
        continue;
      }
      OpaqueDataBrowserItemDataRef data;
      data.property = column.property;
      // A failed or missing data callback leaves that cell with no draw op at all.
      if (!ask(c, item, column.property, data, false)) continue;
      ZKIDrawOp& op = zkigfx::record(port, ZKI_FOURCC('c', 'e', 'l', 'l'));
      op.rect = r;
      op.control = c;
      op.controlID = c->id;
      op.text = data.text ? ZKICFStringToUTF8(data.text) : std::string();
      // A button value, for example a checkbox state, takes priority over the integer value when
      // the callback set one.
      op.mode = data.buttonSet ? data.button : data.value;
    }
  }
}

// Row is 1-based here. The steps run in a fixed order: ask whether the item is selectable, select
// it, toggle a checkbox or track a custom cell, and finally send the double-click notification.
OSStatus clickBrowserRow(ControlRef c, UInt32 row, DataBrowserPropertyID property, bool dbl) {
  ZKIBrowser* b = browserOf(c);
  if (!b) return errInvalidControl;
  if (row < 1 || row > b->items.size()) return errDataBrowserItemNotFound;
  DataBrowserItemID item = b->items[row - 1];
  BusyGuard guard(c);
  OpaqueDataBrowserItemDataRef sel;
  sel.property = property;
  bool selectable = true;
  // Selectable unless the callback answers the selectable question with a boolean; a failed call
  // or no answer keeps the default true.
  if (ask(c, item, kDataBrowserItemIsSelectableProperty, sel, false) && sel.booleanSet)
    selectable = sel.boolean;
  if (selectable) {
    // Counts only clicks that changed or confirmed the selection; clicks on unselectable rows do
    // not count.
    ++b->rowClicksTaken;
    setSelection(c, std::vector<DataBrowserItemID>{item});
  }
  // Looked up again because the selection notifications may have reset the browser.
  b = browserOf(c);
  if (!b) return noErr;
  // Property 0 means the click hit no column, so only selection and double-click handling apply.
  long col = property ? columnOf(b, property) : -1;
  if (col >= 0) {
    ZKIBrowserColumn column = b->columns[(size_t)col];
    if (column.type == kDataBrowserCheckboxType) {
      OpaqueDataBrowserItemDataRef ed;
      ed.property = property;
      // The column's mutable flag is the default; a boolean answer from the callback overrides it
      // either way.
      bool editable = (column.flags & kDataBrowserPropertyIsMutable) != 0;
      if (ask(c, item, kDataBrowserItemIsEditableProperty, ed, false) && ed.booleanSet)
        editable = ed.boolean;
      if (editable) {
        OpaqueDataBrowserItemDataRef cur;
        cur.property = property;
        // If the callback gives no answer, cur.button stays at its zero default.
        ask(c, item, property, cur, false);
        OpaqueDataBrowserItemDataRef next;
        next.property = property;
        // On becomes Off, and any other value, including a mixed state, becomes On.
        next.button = cur.button == kThemeButtonOn ? kThemeButtonOff : kThemeButtonOn;
        next.buttonSet = true;
        // Written back with set true; the callback's result is ignored.
        ask(c, item, property, next, true);
      }
    } else if (column.type == kDataBrowserCustomType && browserOf(c) &&
               c->browser->custom.u.v1.trackingCallback) {
      Rect r = cellRect(c, row - 1, (size_t)col);
      // Tracking is given the cell's centre; for the cell 61..81 by 50..130 that is v 71, h 90.
      Point pt{(SInt16)((r.top + r.bottom) / 2), (SInt16)((r.left + r.right) / 2)};
      c->browser->custom.u.v1.trackingCallback(c, item, property, &r, pt, 0);
    }
  }
  // Sent last, after selection and any editing, so the handler sees the updated state.
  if (dbl) notify(c, item, kDataBrowserItemDoubleClicked);
  return noErr;
}

// After this browserOf returns null, which makes loops that look the browser up again stop.
void disposeBrowser(ControlRef c) { c->browser.reset(); }

}  // namespace zkiui

// Callback wrappers are plain function pointers: New returns its argument and Dispose does
// nothing.
DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr proc) { return proc; }
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP) {}
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr p) {
  return p;
}
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP) {}
DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p) { return p; }
void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP) {}
DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr proc) { return proc; }
void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP) {}
DataBrowserHitTestUPP NewDataBrowserHitTestUPP(DataBrowserHitTestProcPtr proc) { return proc; }
void DisposeDataBrowserHitTestUPP(DataBrowserHitTestUPP) {}
DataBrowserTrackingUPP NewDataBrowserTrackingUPP(DataBrowserTrackingProcPtr proc) { return proc; }
void DisposeDataBrowserTrackingUPP(DataBrowserTrackingUPP) {}

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle style,
                                  ControlRef* outControl) {
  // Cleared first so a failed creation leaves the caller with null.
  if (outControl) *outControl = nullptr;
  ControlRef c = newControl(window, bounds, kControlKindDataBrowser);
  if (!c) return paramErr;
  c->browser.reset(new ZKIBrowser());
  c->browser->style = style;
  if (outControl) *outControl = c;
  return noErr;
}
OSStatus GetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle* style) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!style) return paramErr;
  *style = b->style;
  return noErr;
}
OSStatus SetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle style) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  b->style = style;
  return noErr;
}

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  *callbacks = DataBrowserCallbacks{};
  return noErr;
}
OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  *callbacks = DataBrowserCustomCallbacks{};
  return noErr;
}
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!callbacks) return paramErr;
  // The whole struct is copied, so later edits to the caller's struct have no effect until it is
  // set again.
  b->callbacks = *callbacks;
  return noErr;
}
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!callbacks) return paramErr;
  *callbacks = b->callbacks;
  return noErr;
}
OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!callbacks) return paramErr;
  b->custom = *callbacks;
  return noErr;
}
OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* callbacks) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!callbacks) return paramErr;
  *callbacks = b->custom;
  return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* desc,
                                      DataBrowserTableViewColumnIndex position) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!desc) return paramErr;
  // A second column for the same property is refused with paramErr.
  if (columnOf(b, desc->propertyDesc.propertyID) >= 0) return paramErr;
  ZKIBrowserColumn col;
  col.property = desc->propertyDesc.propertyID;
  col.type = desc->propertyDesc.propertyType;
  col.flags = desc->propertyDesc.propertyFlags;
  // The header's minimum width becomes the initial width.
  col.width = desc->headerBtnDesc.minimumWidth;
  col.title = u16(desc->headerBtnDesc.titleString);
  // Positions past the end append; for example, position 99 with 2 columns inserts at index 2.
  size_t at = std::min<size_t>(position, b->columns.size());
  b->columns.insert(b->columns.begin() + (long)at, col);
  return noErr;
}
OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  long i = columnOf(b, column);
  if (i < 0) return errDataBrowserPropertyNotFound;
  b->columns.erase(b->columns.begin() + i);
  return noErr;
}
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!numColumns) return paramErr;
  *numColumns = (UInt32)b->columns.size();
  return noErr;
}
// Spreads the width between the columns in proportion to their current widths, minus 15 pixels
// when a vertical scroll bar is on. Example: width 200 with vScroll gives avail 185; widths 50 and
// 100 become 50*185/150 = 61 and 185-61 = 124. The last column takes the rounding remainder, and
// all-zero widths split evenly (92, then 93).
OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (b->columns.empty()) return noErr;
  SInt32 avail = browser->bounds.right - browser->bounds.left - (b->vScroll ? 15 : 0);
  if (avail <= 0) return noErr;
  SInt32 total = 0;
  for (auto& c : b->columns) total += c.width;
  SInt32 used = 0;
  for (size_t i = 0; i < b->columns.size(); ++i) {
    SInt32 w;
    if (i + 1 == b->columns.size()) w = avail - used;
    else if (total > 0) w = (SInt32)((SInt64)b->columns[i].width * avail / total);
    else w = avail / (SInt32)b->columns.size();
    b->columns[i].width = (UInt16)std::max<SInt32>(w, 0);
    used += b->columns[i].width;
  }
  return noErr;
}
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                 DataBrowserTableViewColumnID column, UInt16 width) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  long i = columnOf(b, column);
  if (i < 0) return errDataBrowserPropertyNotFound;
  b->columns[(size_t)i].width = width;
  return noErr;
}
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                 DataBrowserTableViewColumnID column, UInt16* width) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!width) return paramErr;
  long i = columnOf(b, column);
  if (i < 0) return errDataBrowserPropertyNotFound;
  *width = b->columns[(size_t)i].width;
  return noErr;
}
// Generates plain setters that store the value unchecked.
#define ZKI_BROWSER_SETTER(name, field, type)            \
  OSStatus name(ControlRef browser, type v) {            \
    ZKIBrowser* b = browserOf(browser);                  \
    if (!b) return errInvalidControl;                    \
    b->field = v;                                        \
    return noErr;                                        \
  }
ZKI_BROWSER_SETTER(SetDataBrowserListViewHeaderBtnHeight, headerHeight, UInt16)
ZKI_BROWSER_SETTER(SetDataBrowserTableViewRowHeight, rowHeight, UInt16)
ZKI_BROWSER_SETTER(SetDataBrowserListViewUsePlainBackground, plainBackground, Boolean)
ZKI_BROWSER_SETTER(SetDataBrowserTableViewHiliteStyle, hiliteStyle, DataBrowserTableViewHiliteStyle)
ZKI_BROWSER_SETTER(SetDataBrowserSelectionFlags, selectionFlags, DataBrowserSelectionFlags)
ZKI_BROWSER_SETTER(SetDataBrowserSortOrder, sortOrder, DataBrowserSortOrder)
ZKI_BROWSER_SETTER(SetDataBrowserSortProperty, sortProperty, DataBrowserPropertyID)
#undef ZKI_BROWSER_SETTER
OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16* height) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!height) return paramErr;
  *height = b->headerHeight;
  return noErr;
}
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!height) return paramErr;
  *height = b->rowHeight;
  return noErr;
}
OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horiz, Boolean vert) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  b->hScroll = horiz;
  // vScroll also decides whether AutoSizeDataBrowserListViewColumns reserves scroll-bar width.
  b->vScroll = vert;
  return noErr;
}
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* flags) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!flags) return paramErr;
  *flags = b->selectionFlags;
  return noErr;
}

// Container and property arguments are ignored. Ids are appended in the given order;
// kDataBrowserNoItem and ids already present, including repeats within this call, are skipped.
// Notifications are sent only after every insertion.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID, ItemCount numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (numItems && !items) return paramErr;
  std::vector<DataBrowserItemID> added;
  for (ItemCount i = 0; i < numItems; ++i) {
    if (items[i] == kDataBrowserNoItem || rowOf(b, items[i]) >= 0) continue;
    b->items.push_back(items[i]);
    added.push_back(items[i]);
  }
  for (DataBrowserItemID i : added) notify(browser, i, kDataBrowserItemAdded);
  return noErr;
}
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID, ItemCount numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (numItems && !items) return paramErr;
  std::vector<DataBrowserItemID> gone;
  // A count of zero removes every item.
  if (numItems == 0) {
    gone.swap(b->items);
  } else {
    for (ItemCount i = 0; i < numItems; ++i) {
      long r = rowOf(b, items[i]);
      if (r < 0) continue;
      b->items.erase(b->items.begin() + r);
      gone.push_back(items[i]);
    }
  }
  // The selection is pruned quietly, without deselection or set-changed notifications.
  for (DataBrowserItemID i : gone) {
    auto& s = b->selection;
    s.erase(std::remove(s.begin(), s.end(), i), s.end());
  }
  for (DataBrowserItemID i : gone) {
    notify(browser, i, kDataBrowserItemRemoved);
    // Stops early if a removal notification reset the browser.
    b = browserOf(browser);
    if (!b) break;
  }
  return noErr;
}
// All arguments but the control are ignored; the whole control is redrawn.
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID, ItemCount, const DataBrowserItemID*,
                                DataBrowserPropertyID, DataBrowserPropertyID) {
  if (!browserOf(browser)) return errInvalidControl;
  drawControl(browser);
  return noErr;
}
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID, Boolean,
                                 DataBrowserItemState state, ItemCount* numItems) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!numItems) return paramErr;
  *numItems = (state & kDataBrowserItemIsSelected) && state != kDataBrowserItemAnyState
                  ? b->selection.size()
                  : b->items.size();
  return noErr;
}
// Row is 1-based, matching clickBrowserRow; kDataBrowserNoItem is returned for row 0 or a row past
// the end.
DataBrowserItemID ZKIGetDataBrowserItemAtRow(ControlRef browser, UInt32 row) {
  ZKIBrowser* b = browserOf(browser);
  if (!b || row < 1 || row > b->items.size()) return kDataBrowserNoItem;
  return b->items[row - 1];
}
OSStatus GetDataBrowserTableViewItemRow(ControlRef browser, DataBrowserItemID item, UInt32* row) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!row) return paramErr;
  long r = rowOf(b, item);
  if (r < 0) return errDataBrowserItemNotFound;
  *row = (UInt32)r;  // 0-based, as the platform answers
  return noErr;
}

// Builds the wanted list and then lets setSelection filter it to real items and send the
// notifications. An unknown operation returns paramErr and leaves the selection unchanged.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems,
                                     const DataBrowserItemID* items, DataBrowserSetOption operation) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (numItems && !items) return paramErr;
  std::vector<DataBrowserItemID> want;
  std::vector<DataBrowserItemID> given(items, items + numItems);
  switch (operation) {
    case kDataBrowserItemsAssign: want = given; break;
    case kDataBrowserItemsAdd:
      want = b->selection;
      // Ids already selected may repeat here; setSelection walks items, so each is kept once.
      want.insert(want.end(), given.begin(), given.end());
      break;
    case kDataBrowserItemsRemove:
      for (DataBrowserItemID i : b->selection)
        if (std::find(given.begin(), given.end(), i) == given.end()) want.push_back(i);
      break;
    case kDataBrowserItemsToggle:
      // Toggle is an exclusive-or over items: with {A} selected and {A,B} given, want becomes {B}.
      for (DataBrowserItemID i : b->items) {
        bool in = selected(b, i), flip = std::find(given.begin(), given.end(), i) != given.end();
        if (in != flip) want.push_back(i);
      }
      break;
    default: return paramErr;
  }
  setSelection(browser, want);
  return noErr;
}
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item) {
  ZKIBrowser* b = browserOf(browser);
  return b && selected(b, item);
}
OSStatus GetDataBrowserSelectionAnchor(ControlRef browser, DataBrowserItemID* first,
                                       DataBrowserItemID* last) {
  ZKIBrowser* b = browserOf(browser);
  // The outputs are cleared before the validity check, so they read kDataBrowserNoItem even on
  // errInvalidControl.
  if (first) *first = kDataBrowserNoItem;
  if (last) *last = kDataBrowserNoItem;
  if (!b) return errInvalidControl;
  if (b->selection.empty()) return noErr;
  // The selection is kept in display order, so these are its topmost and bottommost items.
  if (first) *first = b->selection.front();
  if (last) *last = b->selection.back();
  return noErr;
}

OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* top, UInt32* left) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (top) *top = b->scrollTop;
  if (left) *left = b->scrollLeft;
  return noErr;
}
// Only the top is clamped. Example: height 100 with header 20 gives view 80; 10 rows of 20 give
// content 200, so maxTop is 120 and a request of 500 becomes 120. When the content fits, maxTop is
// 0.
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  SInt32 view = browser->bounds.bottom - browser->bounds.top - b->headerHeight;
  SInt32 content = (SInt32)(b->items.size() * b->rowHeight);
  UInt32 maxTop = (UInt32)std::max<SInt32>(0, content - view);
  b->scrollTop = std::min(top, maxTop);
  b->scrollLeft = left;
  return noErr;
}
// Scrolls as little as needed. A row above the view goes to the top; a row below it goes to the
// bottom. Example: rowHeight 20, view 80, scrollTop 0, row 5 gives rowTop 100, and 120 > 80 sets
// scrollTop to 40.
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID,
                               DataBrowserRevealOptions) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  long r = rowOf(b, item);
  if (r < 0) return errDataBrowserItemNotFound;
  SInt32 view = browser->bounds.bottom - browser->bounds.top - b->headerHeight;
  UInt32 rowTop = (UInt32)r * b->rowHeight;
  if (rowTop < b->scrollTop) {
    b->scrollTop = rowTop;
  } else if ((SInt32)(rowTop + b->rowHeight) > (SInt32)b->scrollTop + view) {
    b->scrollTop = (UInt32)std::max<SInt32>(0, (SInt32)(rowTop + b->rowHeight) - view);
  }
  return noErr;
}
// The part is ignored; the result is the whole cell, in scrolled coordinates like drawing uses.
OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item,
                                      DataBrowserPropertyID property, DataBrowserPropertyPart,
                                      Rect* bounds) {
  ZKIBrowser* b = browserOf(browser);
  if (!b) return errInvalidControl;
  if (!bounds) return paramErr;
  long r = rowOf(b, item);
  if (r < 0) return errDataBrowserItemNotFound;
  long c = columnOf(b, property);
  if (c < 0) return errDataBrowserPropertyNotFound;
  *bounds = cellRect(browser, (size_t)r, (size_t)c);
  return noErr;
}

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef d, CFStringRef text) {
  if (!d) return paramErr;
  // Retaining before releasing keeps the string alive when the same string is set again.
  if (text) CFRetain(text);
  if (d->text) CFRelease(d->text);
  d->text = text;
  d->textSet = true;
  return noErr;
}
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef d, CFStringRef* text) {
  if (!d || !text) return paramErr;
  *text = d->text ? (CFStringRef)CFRetain(d->text) : nullptr;
  return d->textSet ? (OSStatus)noErr : (OSStatus)errDataBrowserInvalidPropertyData;
}
OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef d, ThemeButtonValue value) {
  if (!d) return paramErr;
  d->button = value;
  d->buttonSet = true;
  return noErr;
}
// Unlike the text getter, this returns noErr even if no value was set, giving the zero default.
OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef d, ThemeButtonValue* value) {
  if (!d || !value) return paramErr;
  *value = d->button;
  return noErr;
}
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef d, Boolean value) {
  if (!d) return paramErr;
  d->boolean = value;
  d->booleanSet = true;
  return noErr;
}
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef d, Boolean* value) {
  if (!d || !value) return paramErr;
  *value = d->boolean;
  return noErr;
}
OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef d, SInt32 value) {
  if (!d) return paramErr;
  d->value = value;
  d->valueSet = true;
  return noErr;
}
OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef d, SInt32* value) {
  if (!d || !value) return paramErr;
  *value = d->value;
  return noErr;
}
// Reports the column the record was created for, 0 when none was given.
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef d, DataBrowserPropertyID* property) {
  if (!d || !property) return paramErr;
  *property = d->property;
  return noErr;
}
