// The data browser calls its callbacks as the platform does.

#include <map>

#include "ui_fixture.h"

namespace {

// Table collects what the callbacks saw, and gTable points at the running test's table because the
// callbacks take no user-data argument to carry it.
struct Table {
  // Check-box state per item; operator[] inserts false for an item never set, so a new row reads
  // as off.
  std::map<DataBrowserItemID, bool> on;
  std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> notes;
  std::vector<std::pair<DataBrowserItemID, Rect>> drawn;
  std::vector<DataBrowserPropertyID> editableAsked;
};
Table* gTable = nullptr;

// Answers the editable query as true only for the "onex" column and logs which column was asked.
// It stores or returns the "onex" check box, and gives "Notes" for item 1 and "Password" for any
// other item in "twox". Every other property is reported as not supported.
OSStatus ItemData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property,
                  DataBrowserItemDataRef data, Boolean set) {
  if (property == kDataBrowserItemIsEditableProperty) {
    DataBrowserPropertyID which = 0;
    GetDataBrowserItemDataProperty(data, &which);
    gTable->editableAsked.push_back(which);
    return SetDataBrowserItemDataBooleanValue(data, which == FCC("onex"));
  }
  if (property == FCC("onex")) {
    // set is true when the browser hands in a value to store, such as the toggled check box after
    // a click, rather than asking for one.
    if (set) {
      ThemeButtonValue v = 0;
      GetDataBrowserItemDataButtonValue(data, &v);
      gTable->on[item] = v == kThemeButtonOn;
      return noErr;
    }
    return SetDataBrowserItemDataButtonValue(data, gTable->on[item] ? kThemeButtonOn : kThemeButtonOff);
  }
  if (property == FCC("twox")) {
    CFStringRef s = UIStr(item == 1 ? "Notes" : "Password");
    SetDataBrowserItemDataText(data, s);
    // UIStr returns a newly created string, so this function releases it after handing it to the
    // data reference.
    CFRelease(s);
    return noErr;
  }
  return errDataBrowserPropertyNotSupported;
}
// Appends each notification with its item, in arrival order, so the test can check both count and
// sequence.
void Notify(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message) {
  gTable->notes.push_back({item, message});
}
// Records the item and cell rectangle each time a custom cell is drawn.
void DrawCell(ControlRef, DataBrowserItemID item, DataBrowserPropertyID, DataBrowserItemState,
              const Rect* r, SInt16, Boolean) {
  gTable->drawn.push_back({item, *r});
}

}  // namespace

TEST_F(UITest, DataBrowserCallbacks) {
  Table table;
  gTable = &table;
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ControlRef b = find(w, "tabl", 1);
  DataBrowserCallbacks cb;
  InitDataBrowserCallbacks(&cb);
  cb.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(ItemData);
  cb.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(Notify);
  SetDataBrowserCallbacks(b, &cb);
  DataBrowserCustomCallbacks custom;
  InitDataBrowserCustomCallbacks(&custom);
  custom.u.v1.drawItemCallback = NewDataBrowserDrawItemUPP(DrawCell);
  SetDataBrowserCustomCallbacks(b, &custom);
  // The 30-pixel row height drives both the drawn rectangles and the scroll position checked
  // below.
  SetDataBrowserTableViewRowHeight(b, 30);

  DataBrowserItemID items[] = {1, 2, 3};
  // kDataBrowserNoItem as the container adds the three items at top level, and each should raise
  // one added notification.
  AddDataBrowserItems(b, kDataBrowserNoItem, 3, items, 0);
  ASSERT_EQ(table.notes.size(), 3u);
  EXPECT_EQ(table.notes[2], std::make_pair((DataBrowserItemID)3, (DataBrowserItemNotification)kDataBrowserItemAdded));

  // Drawing: rows of 30 below a 17-pixel header in a 100-pixel browser show
  // rows 1 to 3 (the third partly); custom cells get their rectangles.
  ZKIClearDrawOps(GetWindowPort(w));
  Draw1Control(b);
  ASSERT_EQ(table.drawn.size(), 3u);
  // The second row's top is 20 + 17 + 30 = 67: one 30-pixel row below the 17-pixel header.
  EXPECT_EQ(table.drawn[1].second.top, 20 + 17 + 30);
  EXPECT_EQ(table.drawn[1].second.left, 250 + 26 + 100);
  std::vector<ZKIDrawOp> cells = ZKIGetDrawOps(GetWindowPort(w), FCC("cell"));
  ASSERT_EQ(cells.size(), 6u);  // check box and title of each row
  EXPECT_EQ(cells[1].text, "Notes");

  // A click on a check-box cell selects the row, asks whether that column is
  // editable, and sets the toggled value.
  table.notes.clear();
  ASSERT_EQ(ZKIClickDataBrowserRow(b, 2, FCC("onex")), noErr);
  // on[2] is true only if the set branch of ItemData ran with kThemeButtonOn.
  EXPECT_TRUE(table.on[2]);
  ASSERT_EQ(table.editableAsked.size(), 1u);
  EXPECT_EQ(table.editableAsked[0], FCC("onex"));
  DataBrowserItemID first = 0, last = 0;
  GetDataBrowserSelectionAnchor(b, &first, &last);
  EXPECT_EQ(first, 2u);
  ASSERT_EQ(table.notes.size(), 2u);
  EXPECT_EQ(table.notes[0].second, (DataBrowserItemNotification)kDataBrowserItemSelected);
  EXPECT_EQ(table.notes[1].second, (DataBrowserItemNotification)kDataBrowserSelectionSetChanged);

  // Revealing the last row scrolls it into view; removing all notifies each.
  RevealDataBrowserItem(b, 3, FCC("twox"), kDataBrowserRevealOnly);
  UInt32 top = 0;
  GetDataBrowserScrollPosition(b, &top, nullptr);
  // Row 3's bottom is 3 * 30 = 90, and the row area is 100 - 17 = 83 high, so the scroll top must
  // be 90 - 83 = 7.
  EXPECT_EQ(top, 90u - 83u);
  table.notes.clear();
  // A count of 0 with a null list removes every item in the container.
  RemoveDataBrowserItems(b, kDataBrowserNoItem, 0, nullptr, 0);
  EXPECT_EQ(table.notes.size(), 3u);
  // n starts at 9 so that reading 0 proves the call wrote it.
  ItemCount n = 9;
  GetDataBrowserItemCount(b, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &n);
  EXPECT_EQ(n, 0u);
  // Cleared because table goes out of scope when the test ends.
  gTable = nullptr;
}
