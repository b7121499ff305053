// Data browser (list view) of the headless toolbox: columns, items by
// pointer-wide id, and the item-data, notification and custom-draw callbacks
// called as the platform calls them:
// - adding items sends kDataBrowserItemAdded for each, removing
//   kDataBrowserItemRemoved;
// - drawing the browser (Draw1Control, window updates) asks, for each visible
//   row and column, the item data of text and check-box columns (setValue
//   false) and calls the draw-item callback of custom columns with the cell's
//   rectangle; rows are rowHeight tall below the header, scrolled by the
//   scroll position;
// - a driver click on a cell selects the row (kDataBrowserItemSelected,
//   kDataBrowserItemDeselected for the rows that lose the selection, then
//   kDataBrowserSelectionSetChanged); a click on a check-box cell of an item
//   that is editable (asked through kDataBrowserItemIsEditableProperty)
//   toggles it by setting the item data (setValue true); a double click sends
//   kDataBrowserItemDoubleClicked.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/Controls.h"

typedef uintptr_t DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef OSType DataBrowserPropertyType;
typedef UInt32 DataBrowserPropertyFlags;
typedef OSType DataBrowserViewStyle;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;
typedef UInt32 DataBrowserSelectionFlags;
typedef UInt32 DataBrowserSetOption;
typedef UInt16 DataBrowserSortOrder;
typedef UInt32 DataBrowserRevealOptions;
typedef UInt32 DataBrowserPropertyPart;
typedef UInt32 DataBrowserTableViewColumnIndex;
typedef DataBrowserPropertyID DataBrowserTableViewColumnID;
typedef UInt32 DataBrowserTableViewHiliteStyle;
typedef SInt16 ThemeButtonValue;
typedef struct OpaqueDataBrowserItemDataRef* DataBrowserItemDataRef;

enum { kDataBrowserListView = ZKI_FOURCC('l', 's', 't', 'v'), kDataBrowserColumnView = ZKI_FOURCC('c', 'l', 'm', 'v') };
enum { kDataBrowserNoItem = 0 };

// Property types.
enum {
  kDataBrowserCustomType = 0x3F3F3F3F,  // '????'
  kDataBrowserIconType = ZKI_FOURCC('i', 'c', 'n', 'r'),
  kDataBrowserTextType = ZKI_FOURCC('t', 'e', 'x', 't'),
  kDataBrowserDateTimeType = ZKI_FOURCC('d', 'a', 't', 'e'),
  kDataBrowserSliderType = ZKI_FOURCC('s', 'l', 'd', 'r'),
  kDataBrowserCheckboxType = ZKI_FOURCC('c', 'h', 'b', 'x'),
  kDataBrowserProgressBarType = ZKI_FOURCC('p', 'r', 'o', 'g'),
  kDataBrowserRelevanceRankType = ZKI_FOURCC('r', 'a', 'n', 'k'),
  kDataBrowserPopupMenuType = ZKI_FOURCC('m', 'e', 'n', 'u'),
  kDataBrowserIconAndTextType = ZKI_FOURCC('t', 'i', 'c', 'n')
};

// Properties the browser asks about (item-data callback).
enum {
  kDataBrowserItemNoProperty = 0,
  kDataBrowserItemIsActiveProperty = 1,
  kDataBrowserItemIsSelectableProperty = 2,
  kDataBrowserItemIsEditableProperty = 3,
  kDataBrowserItemIsContainerProperty = 4,
  kDataBrowserContainerIsOpenableProperty = 5,
  kDataBrowserContainerIsClosableProperty = 6,
  kDataBrowserContainerIsSortableProperty = 7,
  kDataBrowserItemSelfIdentityProperty = 8,
  kDataBrowserContainerAliasIDProperty = 9,
  kDataBrowserColumnViewPreviewProperty = 10,
  kDataBrowserItemParentContainerProperty = 11
};

// Column flags.
enum {
  kDataBrowserDefaultPropertyFlags = 0,
  kDataBrowserPropertyIsMutable = 1 << 0,
  kDataBrowserPropertyIsEditable = 1 << 0,
  kDataBrowserListViewSelectionColumn = 1 << 17,
  kDataBrowserListViewMovableColumn = 1 << 16,
  kDataBrowserListViewSortableColumn = 1 << 18,
  kDataBrowserListViewDefaultColumnFlags = (1 << 16) | (1 << 18)
};

// Item states.
enum { kDataBrowserItemNoState = 0, kDataBrowserItemAnyState = 0xFFFFFFFFu,
       kDataBrowserItemIsSelected = 1 << 0, kDataBrowserContainerIsOpen = 1 << 1,
       kDataBrowserItemIsDragTarget = 1 << 2 };

// Notifications.
enum {
  kDataBrowserItemAdded = 1,
  kDataBrowserItemRemoved = 2,
  kDataBrowserEditStarted = 3,
  kDataBrowserEditStopped = 4,
  kDataBrowserItemSelected = 5,
  kDataBrowserItemDeselected = 6,
  kDataBrowserItemDoubleClicked = 7,
  kDataBrowserContainerOpened = 8,
  kDataBrowserContainerClosing = 9,
  kDataBrowserContainerClosed = 10,
  kDataBrowserContainerSorting = 11,
  kDataBrowserContainerSorted = 12,
  kDataBrowserUserToggledContainer = 16,
  kDataBrowserTargetChanged = 15,
  kDataBrowserUserStateChanged = 13,
  kDataBrowserSelectionSetChanged = 14
};

// Selection flags and set options.
enum {
  kDataBrowserDragSelect = 1 << 0,
  kDataBrowserSelectOnlyOne = 1 << 1,
  kDataBrowserResetSelection = 1 << 2,
  kDataBrowserCmdTogglesSelection = 1 << 3,
  kDataBrowserNoDisjointSelection = 1 << 4,
  kDataBrowserAlwaysExtendSelection = 1 << 5,
  kDataBrowserNeverEmptySelectionSet = 1 << 6
};
enum { kDataBrowserItemsAdd = 0, kDataBrowserItemsAssign = 1, kDataBrowserItemsToggle = 2,
       kDataBrowserItemsRemove = 3 };
enum { kDataBrowserOrderUndefined = 0, kDataBrowserOrderIncreasing = 1,
       kDataBrowserOrderDecreasing = 2 };
enum { kDataBrowserRevealOnly = 0, kDataBrowserRevealAndCenterInView = 1 << 0,
       kDataBrowserRevealWithoutSelecting = 1 << 1 };
enum { kDataBrowserPropertyEnclosingPart = 0, kDataBrowserPropertyContentPart = ZKI_FOURCC('-', '-', '-', '-') };
enum { kDataBrowserTableViewMinimalHilite = 0, kDataBrowserTableViewFillHilite = 1 };
enum { kDataBrowserListViewLatestHeaderDesc = 0 };
enum { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };
enum { errDataBrowserNotConfigured = -4970, errDataBrowserItemNotFound = -4971,
       errDataBrowserItemNotAdded = -4975, errDataBrowserPropertyNotFound = -4972,
       errDataBrowserInvalidPropertyPart = -4973, errDataBrowserInvalidPropertyData = -4974,
       errDataBrowserPropertyNotSupported = -4979 };

// Callbacks.
typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property,
                                               DataBrowserItemDataRef itemData,
                                               Boolean setValue);
typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef Boolean (*DataBrowserItemCompareProcPtr)(ControlRef browser, DataBrowserItemID itemOne,
                                                 DataBrowserItemID itemTwo,
                                                 DataBrowserPropertyID sortProperty);
typedef DataBrowserItemCompareProcPtr DataBrowserItemCompareUPP;
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef void (*DataBrowserDrawItemProcPtr)(ControlRef browser, DataBrowserItemID item,
                                           DataBrowserPropertyID property,
                                           DataBrowserItemState itemState, const Rect* theRect,
                                           SInt16 gdDepth, Boolean colorDevice);
typedef DataBrowserDrawItemProcPtr DataBrowserDrawItemUPP;
typedef Boolean (*DataBrowserEditItemProcPtr)(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserPropertyID property,
                                              CFStringRef theString, Rect* maxEditTextRect,
                                              Boolean* shrinkToFit);
typedef DataBrowserEditItemProcPtr DataBrowserEditItemUPP;
typedef Boolean (*DataBrowserHitTestProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                             DataBrowserPropertyID property, const Rect* theRect,
                                             const Rect* mouseRect);
typedef DataBrowserHitTestProcPtr DataBrowserHitTestUPP;
typedef SInt16 (*DataBrowserTrackingProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                             DataBrowserPropertyID property, const Rect* theRect,
                                             Point startPt, EventModifiers modifiers);
typedef DataBrowserTrackingProcPtr DataBrowserTrackingUPP;

struct DataBrowserCallbacks {
  UInt32 version;  // kDataBrowserLatestCallbacks
  union {
    struct {
      DataBrowserItemDataUPP itemDataCallback;
      DataBrowserItemCompareUPP itemCompareCallback;
      DataBrowserItemNotificationUPP itemNotificationCallback;
      void* addDragItemCallback;
      void* acceptDragCallback;
      void* receiveDragCallback;
      void* postProcessDragCallback;
      void* itemHelpContentCallback;
      void* helpContentCallback;
      void* getContextualMenuCallback;
      void* selectContextualMenuCallback;
    } v1;
  } u;
};
struct DataBrowserCustomCallbacks {
  UInt32 version;  // kDataBrowserLatestCustomCallbacks
  union {
    struct {
      DataBrowserDrawItemUPP drawItemCallback;
      DataBrowserEditItemUPP editTextCallback;
      DataBrowserHitTestUPP hitTestCallback;
      DataBrowserTrackingUPP trackingCallback;
      void* dragRegionCallback;
      void* acceptDragCallback;
      void* receiveDragCallback;
    } v1;
  } u;
};
enum { kDataBrowserLatestCallbacks = 0, kDataBrowserLatestCustomCallbacks = 0 };

struct DataBrowserPropertyDesc {
  DataBrowserPropertyID propertyID;
  DataBrowserPropertyType propertyType;
  DataBrowserPropertyFlags propertyFlags;
};
typedef DataBrowserPropertyDesc DataBrowserTableViewColumnDesc;
struct DataBrowserListViewHeaderDesc {
  UInt32 version;
  UInt16 minimumWidth;
  UInt16 maximumWidth;
  SInt16 titleOffset;
  CFStringRef titleString;
  DataBrowserSortOrder initialOrder;
  ControlFontStyleRec btnFontStyle;
  ControlButtonContentInfo btnContentInfo;
};
struct DataBrowserListViewColumnDesc {
  DataBrowserTableViewColumnDesc propertyDesc;
  DataBrowserListViewHeaderDesc headerBtnDesc;
};

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr proc);
ZKI_EXPORT void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP upp);
ZKI_EXPORT DataBrowserItemNotificationUPP
NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr proc);
ZKI_EXPORT void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP upp);
ZKI_EXPORT DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p);
ZKI_EXPORT void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP upp);
ZKI_EXPORT DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr proc);
ZKI_EXPORT void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP upp);
ZKI_EXPORT DataBrowserHitTestUPP NewDataBrowserHitTestUPP(DataBrowserHitTestProcPtr proc);
ZKI_EXPORT void DisposeDataBrowserHitTestUPP(DataBrowserHitTestUPP upp);
ZKI_EXPORT DataBrowserTrackingUPP NewDataBrowserTrackingUPP(DataBrowserTrackingProcPtr proc);
ZKI_EXPORT void DisposeDataBrowserTrackingUPP(DataBrowserTrackingUPP upp);

ZKI_EXPORT OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds,
                                             DataBrowserViewStyle style, ControlRef* outControl);
ZKI_EXPORT OSStatus GetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle* style);
ZKI_EXPORT OSStatus SetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle style);

ZKI_EXPORT OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
ZKI_EXPORT OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks);
ZKI_EXPORT OSStatus SetDataBrowserCallbacks(ControlRef browser,
                                            const DataBrowserCallbacks* callbacks);
ZKI_EXPORT OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks);
ZKI_EXPORT OSStatus SetDataBrowserCustomCallbacks(ControlRef browser,
                                                  const DataBrowserCustomCallbacks* callbacks);
ZKI_EXPORT OSStatus GetDataBrowserCustomCallbacks(ControlRef browser,
                                                  DataBrowserCustomCallbacks* callbacks);

// Columns (list view).
ZKI_EXPORT OSStatus AddDataBrowserListViewColumn(ControlRef browser,
                                                 DataBrowserListViewColumnDesc* columnDesc,
                                                 DataBrowserTableViewColumnIndex position);
ZKI_EXPORT OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser,
                                                     DataBrowserTableViewColumnID column);
ZKI_EXPORT OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns);
// Widens every column proportionally so that the columns fill the browser
// (less a 15-pixel scroll bar when it has a vertical one).
ZKI_EXPORT OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser);
ZKI_EXPORT OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                            DataBrowserTableViewColumnID column,
                                                            UInt16 width);
ZKI_EXPORT OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                            DataBrowserTableViewColumnID column,
                                                            UInt16* width);
ZKI_EXPORT OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16 height);
ZKI_EXPORT OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16* height);
ZKI_EXPORT OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height);
ZKI_EXPORT OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height);
ZKI_EXPORT OSStatus SetDataBrowserListViewUsePlainBackground(ControlRef browser, Boolean plain);
ZKI_EXPORT OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef browser,
                                                       DataBrowserTableViewHiliteStyle style);
ZKI_EXPORT OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horiz, Boolean vert);
ZKI_EXPORT OSStatus SetDataBrowserSelectionFlags(ControlRef browser,
                                                 DataBrowserSelectionFlags flags);
ZKI_EXPORT OSStatus GetDataBrowserSelectionFlags(ControlRef browser,
                                                 DataBrowserSelectionFlags* flags);
ZKI_EXPORT OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
ZKI_EXPORT OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property);

// Items (container kDataBrowserNoItem: the top level). Removing with
// numItems 0 removes every item.
ZKI_EXPORT OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                        ItemCount numItems, const DataBrowserItemID* items,
                                        DataBrowserPropertyID preSortProperty);
ZKI_EXPORT OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                           ItemCount numItems, const DataBrowserItemID* items,
                                           DataBrowserPropertyID preSortProperty);
// Redraws the items (all with numItems 0).
ZKI_EXPORT OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                           ItemCount numItems, const DataBrowserItemID* items,
                                           DataBrowserPropertyID preSortProperty,
                                           DataBrowserPropertyID propertyID);
ZKI_EXPORT OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container,
                                            Boolean recurse, DataBrowserItemState state,
                                            ItemCount* numItems);
// The item at a 1-based row (ZKI helper; 0 when there is none).
ZKI_EXPORT DataBrowserItemID ZKIGetDataBrowserItemAtRow(ControlRef browser, UInt32 row);
ZKI_EXPORT OSStatus GetDataBrowserTableViewItemRow(ControlRef browser, DataBrowserItemID item,
                                                   UInt32* row);

// Selection.
ZKI_EXPORT OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems,
                                                const DataBrowserItemID* items,
                                                DataBrowserSetOption operation);
ZKI_EXPORT Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
// The first and last selected items in row order (both 0 without a selection).
ZKI_EXPORT OSStatus GetDataBrowserSelectionAnchor(ControlRef browser, DataBrowserItemID* first,
                                                  DataBrowserItemID* last);

// Scrolling and geometry.
ZKI_EXPORT OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* top, UInt32* left);
ZKI_EXPORT OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left);
// Scrolls so that the item's row is visible (the property is not used).
ZKI_EXPORT OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item,
                                          DataBrowserPropertyID propertyID,
                                          DataBrowserRevealOptions options);
// The cell's rectangle in window coordinates (visible or not).
ZKI_EXPORT OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item,
                                                 DataBrowserPropertyID property,
                                                 DataBrowserPropertyPart part, Rect* bounds);

// Item data (only inside the item-data callback).
ZKI_EXPORT OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text);
ZKI_EXPORT OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData,
                                               CFStringRef* text);
ZKI_EXPORT OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData,
                                                      ThemeButtonValue value);
ZKI_EXPORT OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData,
                                                      ThemeButtonValue* value);
ZKI_EXPORT OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData,
                                                       Boolean value);
ZKI_EXPORT OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData,
                                                       Boolean* value);
ZKI_EXPORT OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32 value);
ZKI_EXPORT OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32* value);
ZKI_EXPORT OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData,
                                                   DataBrowserPropertyID* property);
ZKI_EXTERN_C_END
