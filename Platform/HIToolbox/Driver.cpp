// The driver of the headless toolbox: what a person does with the dialog.

#include <algorithm>
#include <mutex>
#include <thread>

#include "CarbonCore/Misc.h"
#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {

ControlRef findByID(ControlRef c, OSType sig, SInt32 id) {
  if (!c) return nullptr;
  if (c->kind != kControlKindRoot && c->id.signature == sig && c->id.id == id) return c;
  for (ControlRef k : c->children) {
    ControlRef f = findByID(k, sig, id);
    if (f) return f;
  }
  return nullptr;
}

UInt32 virtualKey(UniChar ch) {
  switch (ch) {
    case kTabCharCode: return 48;
    case kReturnCharCode: return 36;
    case kEnterCharCode: return 76;
    case kEscapeCharCode: return 53;
    case kBackspaceCharCode: return 51;
    case kDeleteCharCode: return 117;
    case kLeftArrowCharCode: return 123;
    case kRightArrowCharCode: return 124;
    case kDownArrowCharCode: return 125;
    case kUpArrowCharCode: return 126;
    case kSpaceCharCode: return 49;
    default: return 0;
  }
}

OSStatus checkClickable(ControlRef c) {
  if (!liveControl(c)) return kZKIDriverNoControlErr;
  if (!ZKIIsControlClickable(c)) return kZKIDriverNotClickableErr;
  return noErr;
}

bool within(const Rect& inner, const Rect& outer) {
  if (outer.bottom <= outer.top || outer.right <= outer.left) return false;  // no room at all
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// What a person reads in a placard, which has no text of its own: the last
// text box drawn within its bounds, unless it was erased since (an erase over
// it, or the placard drawn again); with the box and the text's size and face.
struct ShownText {
  std::string text;
  Rect rect = {0, 0, 0, 0};
  SInt16 size = 0;
  Style face = 0;
};
ShownText placardShown(ControlRef c) {
  ShownText shown;
  if (!liveWindow(c->window)) return shown;
  for (const ZKIDrawOp& op : ZKIGetDrawOps(GetWindowPort(c->window))) {
    if ((op.kind == ZKI_FOURCC('t', 'e', 'b', 'x') || op.kind == ZKI_FOURCC('t', 'h', 't', 'x')) &&
        within(op.rect, c->bounds)) {
      shown = ShownText{op.text, op.rect, op.size, op.face};
    } else if ((op.kind == ZKI_FOURCC('e', 'r', 'a', 's') && within(shown.rect, op.rect)) ||
               (op.kind == ZKI_FOURCC('c', 't', 'r', 'l') && op.control == c)) {
      shown.text.clear();
    }
  }
  return shown;
}
std::string placardText(ControlRef c) { return placardShown(c).text; }

// Whether the placard's text, broken at blanks into lines of its box, is
// wider or taller than the box (the box's text is cut off there).
bool placardTextCut(ControlRef c) {
  ShownText shown = placardShown(c);
  if (shown.text.empty()) return false;
  SInt16 size = zkigfx::effectiveSize(shown.size);
  SInt32 width = shown.rect.right - shown.rect.left;
  std::vector<std::u16string> lines = zkigfx::wrapLines(u16FromUTF8(shown.text), width, size, shown.face);
  for (const std::u16string& line : lines)
    if (zkigfx::textWidth(line, size, shown.face) > width) return true;
  return (SInt32)lines.size() * zkigfx::lineHeight(size, shown.face) > shown.rect.bottom - shown.rect.top;
}

// The text a person reads in the control: a popup's chosen item, a
// placard's last text drawn in it, else its text data.
std::string shownText(ControlRef c) {
  if (c->kind == kControlKindPopupButton) return utf8(menuItemText(c->menu, (MenuItemIndex)c->value));
  if (c->kind == kControlKindPlacard && c->text.empty()) return placardText(c);
  return utf8(c->text);
}

// The controls embedded in c, each with the room it is shown in: the
// window's content and, below the window's root, the bounds of the control
// it is embedded in there (in the print dialog, the pane).
void listControls(ControlRef c, int depth, const Rect& room, std::vector<ZKIControlInfo>* out) {
  for (ControlRef k : c->children) {
    ZKIControlInfo i;
    i.id = k->id;
    i.kind = k->kind;
    i.title = utf8(k->title);
    if (k->kind == kControlKindPopupButton) {
      i.text = shownText(k);
      // What a script may choose, by number or by text.
      UInt32 count = k->menu ? CountMenuItems(k->menu) : 0;
      for (UInt32 n = 1; n <= count; ++n) {
        MenuItemIndex item = (MenuItemIndex)n;
        i.items.push_back({utf8(menuItemText(k->menu, item)), (bool)IsMenuItemEnabled(k->menu, item)});
      }
    } else if (!k->password) {
      i.text = shownText(k);
    }
    i.value = k->value;
    i.visible = visibleInTree(k);
    i.enabled = enabledInTree(k);
    i.depth = depth;
    i.bounds = k->bounds;
    // Only what a person could see is seen cut off by the pane or window.
    i.outside = i.visible && !within(k->bounds, room);
    i.cut = k->kind == kControlKindPlacard && k->text.empty() ? placardTextCut(k) : controlTextCut(k);
    out->push_back(i);
    Rect inner = room;
    if (depth == 0) SectRect(&room, &k->bounds, &inner);
    listControls(k, depth + 1, inner, out);
  }
}

// What the user met. Beeps may come from any thread; the thread that loaded
// the library is the main thread.
std::mutex gUserEventsMutex;
std::vector<ZKIUserEvent>* gUserEvents = new std::vector<ZKIUserEvent>();
UInt64 gUserEventsCleared = 0;  // clears so far, so that a late update finds its record gone
const std::thread::id gMainThread = std::this_thread::get_id();
void noteBeep(short) {
  ZKIUserEvent e;
  e.kind = "beep";
  if (std::this_thread::get_id() == gMainThread) {
    ControlRef c = liveControl(Acting::control()) ? Acting::control() : nullptr;
    WindowRef w = c ? c->window : FrontWindow();
    if (!c && liveWindow(w) && liveControl(w->focus)) c = w->focus;
    e.window = ZKIWindowName(w);
    if (c) {
      e.hasControl = true;
      e.control = c->id;
    }
  }
  std::lock_guard<std::mutex> lock(gUserEventsMutex);
  gUserEvents->push_back(e);
}
const bool gBeepsNoted = (ZKISetSysBeepObserver(noteBeep), true);

}  // namespace

namespace zkiui {

UserEventMark noteUserEvent(const ZKIUserEvent& event) {
  std::lock_guard<std::mutex> lock(gUserEventsMutex);
  gUserEvents->push_back(event);
  return UserEventMark{gUserEventsCleared, gUserEvents->size() - 1};
}

void updateUserEvent(const UserEventMark& mark, const std::function<void(ZKIUserEvent&)>& change) {
  std::lock_guard<std::mutex> lock(gUserEventsMutex);
  if (mark.clears == gUserEventsCleared && mark.index < gUserEvents->size()) change((*gUserEvents)[mark.index]);
}

}  // namespace zkiui

std::vector<ZKIUserEvent> ZKIUserEventLog() {
  std::lock_guard<std::mutex> lock(gUserEventsMutex);
  return *gUserEvents;
}
void ZKIClearUserEventLog() {
  std::lock_guard<std::mutex> lock(gUserEventsMutex);
  gUserEvents->clear();
  ++gUserEventsCleared;
}

// Whether two rectangles share an area (touching edges share none).
bool overlap(const Rect& a, const Rect& b) {
  return std::max(a.top, b.top) < std::min(a.bottom, b.bottom) &&
         std::max(a.left, b.left) < std::min(a.right, b.right);
}

// For each visible control of a listing, the visible controls it overlaps,
// but for those it is embedded in and those embedded in it: a control
// drawn over another that is not its container, so that one of them hides
// a part of the other.
void noteOverlaps(std::vector<ZKIControlInfo>* controls) {
  std::vector<ZKIControlInfo>& cs = *controls;
  // The controls each is embedded in, by position (the listing holds a
  // control, then those embedded in it, one level deeper).
  std::vector<std::vector<size_t>> holders(cs.size());
  std::vector<size_t> open;
  for (size_t i = 0; i < cs.size(); ++i) {
    while (!open.empty() && cs[open.back()].depth >= cs[i].depth) open.pop_back();
    holders[i] = open;
    open.push_back(i);
  }
  auto holds = [&](size_t outer, size_t inner) {
    return std::find(holders[inner].begin(), holders[inner].end(), outer) != holders[inner].end();
  };
  for (size_t i = 0; i < cs.size(); ++i)
    for (size_t j = i + 1; j < cs.size(); ++j) {
      if (!cs[i].visible || !cs[j].visible || holds(i, j) || holds(j, i)) continue;
      if (!overlap(cs[i].bounds, cs[j].bounds)) continue;
      cs[i].overlaps.push_back(j);
      cs[j].overlaps.push_back(i);
    }
  for (ZKIControlInfo& c : cs) std::sort(c.overlaps.begin(), c.overlaps.end());
}

std::vector<ZKIControlInfo> ZKIListControls(WindowRef window) {
  std::vector<ZKIControlInfo> out;
  if (!liveWindow(window) || !window->root) return out;
  Rect content;
  GetWindowPortBounds(window, &content);
  listControls(window->root, 0, content, &out);
  noteOverlaps(&out);
  return out;
}

WindowRef ZKIFindWindow(const std::string& nameOrTitle) {
  if (nameOrTitle == "front") return FrontWindow();
  for (WindowRef w : windowsFrontToBack())
    if (w->nibName == nameOrTitle || utf8(w->title) == nameOrTitle) return w;
  return nullptr;
}
std::string ZKIWindowName(WindowRef window) {
  if (!liveWindow(window)) return std::string();
  return window->nibName.empty() ? utf8(window->title) : window->nibName;
}
ControlRef ZKIFindControl(WindowRef window, OSType signature, SInt32 id) {
  if (!liveWindow(window)) return nullptr;
  return findByID(window->root, signature, id);
}
std::vector<Rect> ZKIWindowBoundsHistory(WindowRef window) {
  return liveWindow(window) ? window->boundsLog : std::vector<Rect>();
}
std::string ZKIControlText(ControlRef control) { return liveControl(control) ? shownText(control) : std::string(); }
std::string ZKIControlTitle(ControlRef control) {
  return liveControl(control) ? utf8(control->title) : std::string();
}
bool ZKIIsControlClickable(ControlRef c) { return ZKIWhyNotClickable(c).empty(); }
std::string ZKIWhyNotClickable(ControlRef c) {
  if (!liveControl(c)) return "it is gone";
  // The control itself, or one it is embedded in.
  auto state = [c](bool OpaqueControlRef::*flag, const char* word) {
    std::string why = std::string("it is ") + word;
    if (c->*flag) why += " (inside a " + std::string(word) + " control)";
    return why;
  };
  if (!visibleInTree(c)) return state(&OpaqueControlRef::visible, "hidden");
  if (!enabledInTree(c)) return state(&OpaqueControlRef::enabled, "disabled");
  if (!activeInTree(c)) return state(&OpaqueControlRef::active, "inactive");
  if (c->hilite == kControlDisabledPart) return "it is disabled";
  if (c->hilite == kControlInactivePart) return "it is inactive";
  WindowRef w = c->window;
  if (!liveWindow(w) || !w->visible) return "its window is hidden";
  // Behind a modal window or a sheet nothing can be clicked.
  WindowRef modal = topModalWindow();
  if (modal && liveWindow(modal) && modal != w) return "it is behind the modal window " + ZKIWindowName(modal);
  for (WindowRef other : windowsFrontToBack())
    if (other->visible && other->sheetParent == w) return "it is behind the sheet " + ZKIWindowName(other);
  return std::string();
}

OSStatus ZKIClick(ControlRef control, const ZKIClickOptions& options) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  r = clickControl(control, options);
  ZKIRunPendingEvents();
  return r;
}
OSStatus ZKIToggle(ControlRef control) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  if (control->kind != kControlKindCheckBox && control->kind != kControlKindRadioButton)
    return kZKIDriverWrongKindErr;
  return ZKIClick(control);
}
OSStatus ZKIChoosePopupItem(ControlRef popup, MenuItemIndex item) {
  OSStatus r = checkClickable(popup);
  if (r) return r;
  if (popup->kind != kControlKindPopupButton) return kZKIDriverWrongKindErr;
  if (item < 1 || item > CountMenuItems(popup->menu) || !IsMenuItemEnabled(popup->menu, item))
    return kZKIDriverNotClickableErr;
  r = clickControl(popup, ZKIClickOptions(), item);
  ZKIRunPendingEvents();
  return r;
}
OSStatus ZKIChoosePopupItemText(ControlRef popup, const std::string& itemText) {
  OSStatus r = checkClickable(popup);
  if (r) return r;
  if (popup->kind != kControlKindPopupButton) return kZKIDriverWrongKindErr;
  UInt16 n = CountMenuItems(popup->menu);
  for (MenuItemIndex i = 1; i <= n; ++i)
    if (utf8(menuItemText(popup->menu, i)) == itemText) return ZKIChoosePopupItem(popup, i);
  return kZKIDriverNoControlErr;
}
OSStatus ZKISetValueAsUser(ControlRef c, SInt32 value) {
  OSStatus r = checkClickable(c);
  if (r) return r;
  Acting acting(c);
  switch (c->kind) {
    case kControlKindRadioGroup: {
      SInt32 n = 0;
      for (ControlRef k : c->children) {
        if (k->kind != kControlKindRadioButton) continue;
        if (++n == value) return ZKIClick(k);
      }
      return kZKIDriverNoControlErr;
    }
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      if (GetControl32BitValue(c) == value) return noErr;
      if (c->kind == kControlKindRadioButton && value == 0) return kZKIDriverWrongKindErr;
      return ZKIClick(c);
    case kControlKindPopupButton:
      return ZKIChoosePopupItem(c, (MenuItemIndex)value);
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
    case kControlKindStaticText:
      return kZKIDriverWrongKindErr;
    default: {
      SetControl32BitValue(c, value);
      OSStatus hit = sendControlEvent(c, kEventControlHit, kControlIndicatorPart, 0);
      if (hit != noErr && liveControl(c) && c->command)
        sendCommand(&c->target, c->command, kHICommandFromControl, c, nullptr, 0);
      ZKIRunPendingEvents();
      return noErr;
    }
  }
}
OSStatus ZKIFocus(ControlRef control) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  Acting acting(control);
  r = SetKeyboardFocus(control->window, control, kControlFocusNextPart);
  ZKIRunPendingEvents();
  return r;
}
OSStatus ZKIKey(ControlRef control, UniChar character, EventModifiers modifiers) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  Acting acting(control);
  if (control->window->focus != control) {
    SetKeyboardFocus(control->window, control, kControlFocusNextPart);
    if (!liveControl(control)) return kZKIDriverNoControlErr;
  }
  EventRef raw = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, kEventAttributeUserEvent, &raw);
  char mac = character < 128 ? (char)character : '?';
  UInt32 code = virtualKey(character), mods = modifiers;
  SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, 1, &mac);
  SetEventParameter(raw, kEventParamKeyCode, typeUInt32, sizeof code, &code);
  SetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
  SetEventParameter(raw, kEventParamKeyUnicodes, typeUnicodeText, sizeof character, &character);
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0,
              kEventAttributeUserEvent, &e);
  SetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, sizeof character, &character);
  SetEventParameter(e, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
  // A character typed into an edit field that the field does not take (its
  // key filter or a handler swallowed it, or the field is locked) is a
  // refused key; command keys are shortcuts, not typing.
  bool edit = control->kind == kControlKindEditText || control->kind == kControlKindEditUnicodeText;
  bool printable = character >= 0x20 && character != 0x7F && !(modifiers & cmdKey);
  // Told by counters rather than by a copy of the text, so that typing a
  // long text costs no copy of it per key.
  UInt64 changes = control->textChanges;
  UInt64 insertions = textInsertions();
  dispatch(e, &control->target);
  ReleaseEvent(e);
  ReleaseEvent(raw);
  if (edit && printable && liveControl(control) && control->textChanges == changes &&
      textInsertions() == insertions) {
    ZKIUserEvent refused;
    refused.kind = "refused key";
    refused.window = ZKIWindowName(control->window);
    refused.hasControl = true;
    refused.control = control->id;
    refused.text = utf8(std::u16string(1, (char16_t)character));
    noteUserEvent(refused);
  }
  ZKIRunPendingEvents();
  return noErr;
}
OSStatus ZKIType(ControlRef control, const std::string& utf8Text) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  if (control->window->focus != control) {
    r = ZKIFocus(control);
    if (r) return r;
  }
  for (char16_t ch : u16FromUTF8(utf8Text)) {
    if (!liveControl(control)) return kZKIDriverNoControlErr;
    r = ZKIKey(control, (UniChar)ch, 0);
    if (r) return r;
  }
  return noErr;
}
OSStatus ZKIPaste(ControlRef control, const std::string& utf8Text) {
  OSStatus r = checkClickable(control);
  if (r) return r;
  Acting acting(control);
  ZKISetScrapText(utf8Text);
  if (control->window->focus != control) {
    r = ZKIFocus(control);
    if (r) return r;
  }
  if (!liveControl(control)) return kZKIDriverNoControlErr;
  sendCommand(&control->target, kHICommandPaste, kHICommandFromMenu, nullptr, nullptr, 0);
  ZKIRunPendingEvents();
  return noErr;
}
OSStatus ZKIClickDataBrowserRow(ControlRef browser, UInt32 row, DataBrowserPropertyID property,
                                bool doubleClick) {
  OSStatus r = checkClickable(browser);
  if (r) return r;
  if (browser->kind != kControlKindDataBrowser) return kZKIDriverWrongKindErr;
  if (row < 1 || !ZKIGetDataBrowserItemAtRow(browser, row)) return kZKIDriverNoControlErr;
  ZKIClickOptions o;
  o.doubleClick = doubleClick;
  UInt64 taken = browser->browser->rowClicksTaken;
  r = clickControl(browser, o, 0, row, property);
  // A click that never took its row (a handler swallowed it, or the row
  // answered that it cannot be selected) was refused by the pane.
  bool refused = r == noErr && liveControl(browser) && browser->browser && browser->browser->rowClicksTaken == taken;
  ZKIRunPendingEvents();
  return refused ? (OSStatus)kZKIDriverRefusedErr : r;
}
OSStatus ZKIPressCommand(WindowRef window, UInt32 commandID) {
  EventTargetRef target;
  if (window) {
    if (!liveWindow(window)) return kZKIDriverNoWindowErr;
    target = liveControl(window->focus) ? &window->focus->target : &window->target;
  } else {
    target = GetUserFocusEventTarget();
  }
  sendCommand(target, commandID, kHICommandFromMenu, nullptr, nullptr, 0);
  ZKIRunPendingEvents();
  return noErr;
}

std::vector<ZKIDrawOp> ZKIGetDrawOps(CGrafPtr port) {
  if (!zkigfx::isPort(port)) return {};
  return port->ops;
}
std::vector<ZKIDrawOp> ZKIGetDrawOps(CGrafPtr port, OSType kind) {
  std::vector<ZKIDrawOp> out;
  if (!zkigfx::isPort(port)) return out;
  for (const ZKIDrawOp& op : port->ops)
    if (op.kind == kind) out.push_back(op);
  return out;
}
void ZKIClearDrawOps(CGrafPtr port) {
  if (zkigfx::isPort(port)) port->ops.clear();
}
void ZKIClearAllDrawOps() { zkigfx::clearAllOps(); }

void ZKIResetToolbox() {
  resetModal();
  for (WindowRef w : windowsFrontToBack()) {
    w->busy = 0;
    disposeWindowNow(w);
  }
  resetNibs();
  resetMenus();
  resetEvents();
  resetScrap();
  ZKIClearUserEventLog();
  mouse() = Mouse();
  zkigfx::resetAllPorts();
}
