// A list-view data browser owned by an object: the browser control, its
// item-data and item-notification callbacks (which find the object through
// the control's reference) and the steps that build it.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolbox.h"

class UI_DataBrowser {
 public:
  UI_DataBrowser();
  virtual ~UI_DataBrowser();

  // Builds the browser once: keeps bounds and window, adjusts the bounds,
  // creates the browser, its settings, callbacks, columns and rows, embeds
  // it in the parent when one is given and hands back the final bounds.
  // The first failing step's code is the result.
  virtual OSStatus InitializeDataBrowser(WindowRef window, ControlRef parent, Rect& bounds, bool visible,
                                         bool draw);
  virtual void draw();
  virtual OSStatus InitializeCallbacks();
  virtual OSStatus SetToDefaults() = 0;
  virtual OSStatus DefineDataBrowserCols() = 0;
  virtual OSStatus InitializedDataBrowserRows() = 0;
  virtual OSStatus InitializeOurBrowserCallbacks(DataBrowserCallbacks* callbacks) = 0;
  virtual OSStatus InitializeBrowserSettings() = 0;
  virtual bool ItemIsEditable(DataBrowserItemID item, DataBrowserPropertyID property,
                              DataBrowserItemDataRef data) = 0;
  virtual OSStatus DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item,
                                      DataBrowserItemDataRef data, Boolean setValue, bool& handled) = 0;
  virtual void AdjustBounds(Rect& bounds);
  virtual DataBrowserViewStyle GetDataBrowserStyle();
  virtual OSStatus InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks* callbacks);
  virtual void ItemStartEditing(DataBrowserItemID item);
  virtual void ItemStopEditing(DataBrowserItemID item);
  virtual void ItemIsSelected(bool selected);

  ControlRef GetBrowser() const { return mBrowser; }
  WindowRef GetWindow() const { return mWindow; }
  Rect GetBounds() const { return mBounds; }
  bool IsInitialized() const { return mInitialized; }

 protected:
  // The platform callbacks; the object is the browser's reference.
  static OSStatus ItemDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                   DataBrowserItemDataRef data, Boolean setValue);
  static void ItemNotificationCallback(ControlRef browser, DataBrowserItemID item,
                                       DataBrowserItemNotification message);
  // Called for the platform's is-selectable question; the answer (true
  // unless a derived table refuses the row) goes back to the platform.
  virtual bool ItemAskedSelectable(DataBrowserItemID item);

  Rect mBounds;
  ControlRef mBrowser;
  WindowRef mWindow;
  ControlRef mParent;
  bool mInitialized;
  DataBrowserItemDataUPP mItemDataUPP;
  DataBrowserItemNotificationUPP mItemNotificationUPP;

 private:
  UI_DataBrowser(UI_DataBrowser const&) = delete;
  UI_DataBrowser& operator=(UI_DataBrowser const&) = delete;
};
