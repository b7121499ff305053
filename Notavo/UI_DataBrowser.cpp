/*
 * Builds and runs a platform list-view data browser for a derived table. InitializeDataBrowser
 * runs the derived steps in a fixed order: bounds, control, settings, callbacks, columns, rows,
 * then embedding. The two static callbacks find the object again through the control's reference
 * value, which the derived settings step is expected to set; without it they answer not-supported
 * or do nothing. Property questions go to ItemAskedSelectable, ItemIsEditable or
 * DataBrowserHandler, and edit and selection notifications go to the ItemStart/Stop/IsSelected
 * hooks. The destructor resets both callback sets and the reference before disposing the control,
 * then frees the callback UPPs.
 */
#include "UI_DataBrowser.h"

UI_DataBrowser::UI_DataBrowser()
    : mBounds{0, 0, 0, 0},
      mBrowser(nullptr),
      mWindow(nullptr),
      mParent(nullptr),
      mInitialized(false),
      mItemDataUPP(nullptr),
      mItemNotificationUPP(nullptr) {}

UI_DataBrowser::~UI_DataBrowser() {
  if (mBrowser) {
    // No callback may reach the object while the browser goes.
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    SetDataBrowserCallbacks(mBrowser, &callbacks);
    DataBrowserCustomCallbacks custom;
    InitDataBrowserCustomCallbacks(&custom);
    SetDataBrowserCustomCallbacks(mBrowser, &custom);
    // With the reference cleared, any callback still delivered while the control is disposed finds
    // no object and returns at once.
    SetControlReference(mBrowser, 0);
    DisposeControl(mBrowser);
  }
  mBrowser = nullptr;
  // The UPPs are disposed only after the control that called through them is gone.
  if (mItemDataUPP) DisposeDataBrowserItemDataUPP(mItemDataUPP);
  if (mItemNotificationUPP) DisposeDataBrowserItemNotificationUPP(mItemNotificationUPP);
}

OSStatus UI_DataBrowser::InitializeDataBrowser(WindowRef window, ControlRef parent, Rect& bounds, bool visible,
                                               bool draw) {
  // A second call does nothing and returns noErr, leaving bounds as they are. The window, parent
  // and bounds are recorded before any step runs, so they stay set even when a later step fails.
  if (mInitialized) return noErr;
  mBounds = bounds;
  mWindow = window;
  mParent = parent;
  AdjustBounds(mBounds);
  // The derived class may change both the bounds (AdjustBounds) and the view style before the
  // control is created.
  OSStatus status = CreateDataBrowserControl(window, &mBounds, GetDataBrowserStyle(), &mBrowser);
  // A success status with no control is treated as a memory failure.
  if (status == noErr && !mBrowser) status = memFullErr;
  if (status == noErr) status = InitializeBrowserSettings();
  if (status == noErr) status = InitializeCallbacks();
  if (status == noErr) status = DefineDataBrowserCols();
  if (status == noErr) status = InitializedDataBrowserRows();
  if (status == noErr && parent) status = EmbedControl(mBrowser, parent);
  if (status != noErr) return status;
  // The caller's rectangle receives the adjusted bounds only when every step succeeded.
  bounds = mBounds;
  SetControlVisibility(mBrowser, visible, draw);
  mInitialized = true;
  return noErr;
}

void UI_DataBrowser::draw() {
  if (mBrowser) Draw1Control(mBrowser);
}

OSStatus UI_DataBrowser::InitializeCallbacks() {
  if (!mBrowser) return errInvalidControl;
  DataBrowserCallbacks callbacks;
  InitDataBrowserCallbacks(&callbacks);
  // The defaults from InitDataBrowserCallbacks are filled in by the derived class before being
  // handed to the control; the custom set is installed only if the standard set took.
  OSStatus status = InitializeOurBrowserCallbacks(&callbacks);
  if (status == noErr) status = SetDataBrowserCallbacks(mBrowser, &callbacks);
  if (status != noErr) return status;
  DataBrowserCustomCallbacks custom;
  InitDataBrowserCustomCallbacks(&custom);
  status = InitializeOurCustomBrowserCallbacks(&custom);
  if (status == noErr) status = SetDataBrowserCustomCallbacks(mBrowser, &custom);
  return status;
}

void UI_DataBrowser::AdjustBounds(Rect&) {}

DataBrowserViewStyle UI_DataBrowser::GetDataBrowserStyle() { return kDataBrowserListView; }

OSStatus UI_DataBrowser::InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks*) { return noErr; }

void UI_DataBrowser::ItemStartEditing(DataBrowserItemID) {}
void UI_DataBrowser::ItemStopEditing(DataBrowserItemID) {}
// By default a selection change just redraws the browser.
void UI_DataBrowser::ItemIsSelected(bool) { draw(); }
bool UI_DataBrowser::ItemAskedSelectable(DataBrowserItemID) { return true; }

OSStatus UI_DataBrowser::ItemDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef data, Boolean setValue) {
  UI_DataBrowser* self = reinterpret_cast<UI_DataBrowser*>(GetControlReference(browser));
  // With no object (before the settings step or during teardown) the platform is told the property
  // is unsupported.
  if (!self) return errDataBrowserPropertyNotSupported;
  switch (property) {
    case kDataBrowserItemIsSelectableProperty:
      return SetDataBrowserItemDataBooleanValue(data, self->ItemAskedSelectable(item));
    case kDataBrowserItemIsEditableProperty:
      return SetDataBrowserItemDataBooleanValue(data, self->ItemIsEditable(item, property, data));
    default: {
      bool handled = false;
      OSStatus status = self->DataBrowserHandler(property, item, data, setValue, handled);
      // A handler that leaves handled false gets the not-supported answer, whatever status it
      // returned.
      return handled ? status : errDataBrowserPropertyNotSupported;
    }
  }
}

void UI_DataBrowser::ItemNotificationCallback(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserItemNotification message) {
  UI_DataBrowser* self = reinterpret_cast<UI_DataBrowser*>(GetControlReference(browser));
  if (!self) return;
  switch (message) {
    case kDataBrowserEditStarted:
      self->ItemStartEditing(item);
      break;
    case kDataBrowserEditStopped:
      self->ItemStopEditing(item);
      break;
    case kDataBrowserItemSelected:
      self->ItemIsSelected(true);
      break;
    case kDataBrowserItemDeselected:
    // A single deselection and a change of the whole selection set both report false.
    case kDataBrowserSelectionSetChanged:
      self->ItemIsSelected(false);
      break;
    default:
      break;
  }
}
