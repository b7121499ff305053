// Internal to the platform library: the objects behind the toolbox's
// references and the helpers the toolbox's files share. Not for use outside
// Platform/.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Graphics/GraphicsInternal.h"
#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"

struct ZKIHandlerRec;

struct OpaqueEventTargetRef {
  enum Kind { kApplication, kWindow, kControl, kMenu } kind = kApplication;
  void* owner = nullptr;
  std::vector<std::shared_ptr<ZKIHandlerRec>> handlers;  // in install order
};

struct ZKIHandlerRec {
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  OpaqueEventTargetRef* target = nullptr;
  bool removed = false;
  bool handles(EventClass c, EventKind k) const {
    for (const EventTypeSpec& t : types)
      if (t.eventClass == c && t.eventKind == k) return true;
    return false;
  }
};
struct OpaqueEventHandlerRef : ZKIHandlerRec {};

struct ZKIEventParam {
  EventParamName name;
  EventParamType type;
  std::vector<unsigned char> data;
};

struct OpaqueEventRef {
  std::atomic<long> refs{1};
  EventClass eventClass = 0;
  EventKind eventKind = 0;
  EventTime time = 0;
  EventAttributes attributes = 0;
  std::vector<ZKIEventParam> params;
};

struct ZKIMenuItem {
  std::u16string text;
  MenuCommand command = 0;
  MenuItemAttributes attributes = 0;
  bool enabled = true;
  UInt16 mark = 0;
  URefCon refCon = nullptr;
};
struct OpaqueMenuRef {
  long refs = 1;
  MenuID id = 0;
  std::u16string title;
  std::vector<ZKIMenuItem> items;
  bool enabled = true;
  SInt16 explicitWidth = -1;
  OpaqueEventTargetRef target;
};

struct ZKIBrowserColumn {
  DataBrowserPropertyID property = 0;
  DataBrowserPropertyType type = 0;
  DataBrowserPropertyFlags flags = 0;
  UInt16 width = 0;
  std::u16string title;
};
struct ZKIBrowser {
  DataBrowserViewStyle style = kDataBrowserListView;
  std::vector<ZKIBrowserColumn> columns;
  std::vector<DataBrowserItemID> items;
  std::vector<DataBrowserItemID> selection;
  DataBrowserCallbacks callbacks = {};
  DataBrowserCustomCallbacks custom = {};
  UInt16 rowHeight = 20;
  UInt16 headerHeight = 17;
  UInt32 scrollTop = 0;
  UInt32 scrollLeft = 0;
  bool hScroll = true;
  bool vScroll = true;
  bool plainBackground = false;
  DataBrowserSelectionFlags selectionFlags = 0;
  DataBrowserSortOrder sortOrder = kDataBrowserOrderIncreasing;
  DataBrowserPropertyID sortProperty = 0;
  DataBrowserTableViewHiliteStyle hiliteStyle = 0;
  UInt64 rowClicksTaken = 0;  // row clicks whose row was selectable (the click took it)
};

struct OpaqueControlRef {
  OSType kind = 0;
  ControlID id = {0, 0};
  UInt32 command = 0;
  WindowRef window = nullptr;
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;
  Rect bounds = {0, 0, 0, 0};
  SInt32 value = 0, minimum = 0, maximum = 0;
  bool visible = true, enabled = true, active = true;
  UInt16 hilite = 0;
  std::u16string title;
  std::u16string text;  // edit and static text
  // The selection of an edit text, in UTF-16 units. It is kept whole past
  // the 32767 that the selection record (ControlEditTextSelectionRec) can
  // tell, so that a long text typed key by key stays in order.
  size_t selStart = 0, selEnd = 0;
  UInt64 textChanges = 0;  // edit text: how often its text changed
  bool password = false, autoToggle = true, inlineInput = false, locked = false;
  bool animating = true;
  SRefCon refCon = nullptr;
  ControlFontStyleRec font = {};
  ControlActionUPP action = nullptr;
  ControlKeyFilterUPP keyFilter = nullptr;
  ControlUserPaneDrawUPP drawProc = nullptr;
  ControlUserPaneHitTestUPP hitTestProc = nullptr;
  void* otherProcs[6] = {};
  UInt32 features = 0;
  MenuRef menu = nullptr;
  SInt16 popupTitleWidth = 0;  // popups: the title area's width (0: the title's own)
  SInt32 increment = 1;
  SInt16 menuID = 0;
  ControlButtonContentInfo content = {};
  std::string imageName;
  OpaqueEventTargetRef target;
  int busy = 0;
  bool pendingDispose = false;
  std::unique_ptr<ZKIBrowser> browser;
};

struct OpaqueWindowPtr {
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  Rect bounds = {0, 0, 0, 0};  // content, global
  std::vector<Rect> boundsLog;
  std::u16string title;
  std::string nibName;
  bool visible = false, active = false;
  OpaqueEventTargetRef target;
  ControlRef root = nullptr;
  ControlRef defaultButton = nullptr, cancelButton = nullptr;
  ControlRef focus = nullptr;
  GrafPtr port = nullptr;
  SRefCon refCon = nullptr;
  WindowRef sheetParent = nullptr;
  int busy = 0;
  bool pendingDispose = false;
  bool needsDraw = false;
  int modalDepth = 0;
};

struct OpaqueDialogPtr {
  WindowRef window = nullptr;
  AlertType type = 0;
  std::u16string message, explanation;
  std::u16string buttons[3];  // default, cancel, other (empty: none)
  bool hasButton[3] = {true, false, false};
  SInt16 defaultButton = 1, cancelButton = 0;
};

namespace zkiui {

// Live objects (a registry guarded by a mutex so that GetWindowEventTarget
// is safe from workers).
std::mutex& registryMutex();
bool liveWindow(WindowRef w);
bool liveControl(ControlRef c);
bool liveMenu(MenuRef m);
bool liveTarget(EventTargetRef t);
void registerWindow(WindowRef w, bool add);
void registerControl(ControlRef c, bool add);
void registerMenu(MenuRef m, bool add);
void registerTarget(EventTargetRef t, bool add);
std::vector<WindowRef> windowsFrontToBack();
void bringToFront(WindowRef w);
void removeFromOrder(WindowRef w);

// Strings.
std::u16string u16(CFStringRef s);
std::u16string u16FromUTF8(const std::string& s);
std::string utf8(const std::u16string& s);
CFStringRef cfstr(const std::u16string& s);  // new, retain count 1

// Controls.
ControlRef newControl(WindowRef window, const Rect* bounds, OSType kind);
void disposeControlNow(ControlRef c);
void disposeWindowNow(WindowRef w);
void drawControl(ControlRef c);
void drawWindow(WindowRef w);
bool visibleInTree(ControlRef c);
bool enabledInTree(ControlRef c);
bool activeInTree(ControlRef c);
void moveTree(ControlRef c, SInt16 dh, SInt16 dv);
ControlRef radioGroupOf(ControlRef c);
// The size and face the control draws its text in, and whether a text of
// it does not fit the room it is drawn in (Controls.h, "Text of controls").
void controlTextFont(ControlRef c, SInt16* size, Style* face);
bool controlTextCut(ControlRef c);

// Busy guards: objects in a dispatch or a callback are disposed of later.
struct BusyGuard {
  std::vector<ControlRef> controls;
  WindowRef window = nullptr;
  MenuRef menu = nullptr;
  explicit BusyGuard(EventTargetRef target);
  explicit BusyGuard(ControlRef control);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};

// Events.
OSStatus dispatch(EventRef event, EventTargetRef target);
OSStatus sendControlEvent(ControlRef c, EventKind kind, ControlPartCode part,
                          EventModifiers modifiers);
OSStatus sendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes, ControlRef source,
                     MenuRef menu, MenuItemIndex item);
OSStatus standardBehaviour(EventRef event, EventTargetRef target);
OSStatus standardClick(ControlRef c, EventRef event);
OSStatus standardText(ControlRef c, EventRef event);
OSStatus standardPaste(ControlRef c);
bool getParam(EventRef e, EventParamName name, EventParamType type, void* out, ByteCount size);
void logCommand(UInt32 commandID, EventTargetRef target, OSStatus result);
void resetEvents();
void dropTargetHandlers(EventTargetRef target);
// Takes the events posted to the target out of the main queue (it goes):
// a window, control or menu made later at its address never gets them.
void dropPostedEvents(EventTargetRef target);
int pumpOnce();
bool waitForWork(double seconds);

// The mouse during a driver click.
struct Mouse {
  bool down = false;
  Point where = {0, 0};
  UInt32 holdTicks = 0;
  bool releaseOutside = false;
  ControlRef control = nullptr;
  ControlPartCode part = 0;
  SInt32 chooseItem = 0;  // popups: the item the click chooses
  UInt32 clickCount = 1;
  UInt32 browserRow = 0;  // data browsers: the row clicked (1-based)
  DataBrowserPropertyID browserProperty = 0;
};
// A click as the driver makes it: the click event along the control's
// chain, whose standard behaviour tracks and hits the control.
OSStatus clickControl(ControlRef c, const ZKIClickOptions& options, SInt32 chooseItem = 0,
                      UInt32 browserRow = 0, DataBrowserPropertyID browserProperty = 0);
void advanceClockSeconds(double seconds);
Mouse& mouse();

// The control a person is acting on (a click, a key, a paste), while the
// action runs: beeps are put down to it.
struct Acting {
  ControlRef saved;
  explicit Acting(ControlRef c) : saved(control()) { control() = c; }
  ~Acting() { control() = saved; }
  Acting(const Acting&) = delete;
  Acting& operator=(const Acting&) = delete;
  static ControlRef& control();
};

// The editing behaviour of edit fields.
void setEditText(ControlRef c, const std::u16string& text);
void insertText(ControlRef c, const std::u16string& text);
UInt64 textInsertions();  // insertText calls that reached a field's text

// The user-event log (ZKIUserEventLog): a record is added, and may be
// completed later through its mark unless the log was cleared meanwhile.
struct UserEventMark {
  UInt64 clears;
  size_t index;
};
UserEventMark noteUserEvent(const ZKIUserEvent& event);
void updateUserEvent(const UserEventMark& mark, const std::function<void(ZKIUserEvent&)>& change);

// Modal loops.
OSStatus runModal(WindowRef w, DialogRef alert, DialogItemIndex* itemHit);
void quitModal(WindowRef w);
void noteModalClick(ControlRef c);  // a click in a window that may be in a modal loop
void resetModal();
WindowRef topModalWindow();

// Data browser drawing and clicks.
void drawBrowser(ControlRef c);
OSStatus clickBrowserRow(ControlRef c, UInt32 row, DataBrowserPropertyID property, bool dbl);
void disposeBrowser(ControlRef c);

// Nibs and menus.
void resetNibs();
void resetMenus();
void resetScrap();
void resetDialogs();
std::u16string menuItemText(MenuRef m, MenuItemIndex i);

}  // namespace zkiui
