// Windows of the headless toolbox, the registry of live objects and the
// front-to-back order.

#include <algorithm>
#include <cstring>
#include <set>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {
// Heap-allocated and never freed, so the registry outlives static destruction. It holds the
// address of every registered window, control, menu and event target, and every access goes
// through registryMutex().
std::set<const void*>& live() {
  static auto* s = new std::set<const void*>();
  return *s;
}
// Front to back.
std::vector<WindowRef>& order() {
  // Holds every window created and not yet disposed, visible or hidden, frontmost first. Unlike
  // the live set it is read and changed without registryMutex().
  static auto* v = new std::vector<WindowRef>();
  return *v;
}
// Null is never live, so every public call below treats a null ref like a disposed one.
bool isLive(const void* p) {
  if (!p) return false;
  std::lock_guard<std::mutex> lock(registryMutex());
  return live().count(p) != 0;
}
// Being a set, adding an address twice or removing one that is absent changes nothing.
void reg(const void* p, bool add) {
  std::lock_guard<std::mutex> lock(registryMutex());
  if (add) live().insert(p);
  else live().erase(p);
}
}  // namespace

namespace zkiui {

// Allocated once and never destroyed, so lookups made during shutdown still find a valid mutex.
std::mutex& registryMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}
bool liveWindow(WindowRef w) { return isLive(w); }
bool liveControl(ControlRef c) { return isLive(c); }
bool liveMenu(MenuRef m) { return isLive(m); }
bool liveTarget(EventTargetRef t) { return isLive(t); }
void registerWindow(WindowRef w, bool add) { reg(w, add); }
void registerControl(ControlRef c, bool add) { reg(c, add); }
void registerMenu(MenuRef m, bool add) { reg(m, add); }
// When a target is unregistered, the events already posted to it are dropped too, so none is
// dispatched to a freed target.
void registerTarget(EventTargetRef t, bool add) {
  reg(t, add);
  if (!add) dropPostedEvents(t);
}

// Works on a copy, so callers may keep the result while the order changes. stable_partition moves
// visible windows ahead and keeps the relative order inside each group: order [A hidden, B
// visible, C visible] gives [B, C, A].
std::vector<WindowRef> windowsFrontToBack() {
  std::vector<WindowRef> v = order();
  std::stable_partition(v.begin(), v.end(), [](WindowRef w) { return w->visible; });
  return v;
}
// Any existing entry is erased first, so a window appears at most once, and a window not yet in
// the order is simply inserted at the front.
void bringToFront(WindowRef w) {
  auto& v = order();
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  v.insert(v.begin(), w);
}
void removeFromOrder(WindowRef w) {
  auto& v = order();
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

std::u16string u16(CFStringRef s) { return ZKICFStringToUTF16(s); }
std::u16string u16FromUTF8(const std::string& s) {
  // The temporary CFString is released after conversion; a null result from creation is passed to
  // the converter as is.
  CFStringRef c = ZKICFStringCreateWithUTF8(s);
  std::u16string out = ZKICFStringToUTF16(c);
  if (c) CFRelease(c);
  return out;
}
std::string utf8(const std::u16string& s) {
  CFStringRef c = ZKICFStringCreateWithUTF16(s);
  std::string out = ZKICFStringToUTF8(c);
  if (c) CFRelease(c);
  return out;
}
// Returns a string the caller must release, falling back to a newly created empty string when
// creation from UTF-16 fails.
CFStringRef cfstr(const std::u16string& s) {
  CFStringRef c = ZKICFStringCreateWithUTF16(s);
  return c ? c : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

// For a control target, the control and every ancestor through parent get busy incremented and are
// recorded innermost first, and the control's window is counted as well. A window target counts
// only the window. A menu is retained instead of counted. While a count is above zero,
// DisposeWindow only sets pendingDispose, and the destructor carries the disposal out.
BusyGuard::BusyGuard(EventTargetRef target) {
  if (!target) return;
  if (target->kind == OpaqueEventTargetRef::kControl) {
    ControlRef c = (ControlRef)target->owner;
    for (ControlRef x = c; x; x = x->parent) {
      x->busy++;
      controls.push_back(x);
    }
    window = c->window;
  } else if (target->kind == OpaqueEventTargetRef::kWindow) {
    window = (WindowRef)target->owner;
  } else if (target->kind == OpaqueEventTargetRef::kMenu) {
    menu = (MenuRef)target->owner;
    RetainMenu(menu);
  }
  if (window) window->busy++;
}
BusyGuard::BusyGuard(ControlRef control) : BusyGuard(control ? &control->target : nullptr) {}
BusyGuard::~BusyGuard() {
  // Innermost first: a control waiting for disposal goes before its window.
  for (ControlRef c : controls) {
    // The window's busy count still includes this guard's own increment here, so inWindow is true
    // whenever the window also awaits disposal. In that case the control's request is cleared and
    // the control is left to the window's disposal.
    if (--c->busy == 0 && c->pendingDispose) {
      bool inWindow = c->window && c->window->busy > 0 && c->window->pendingDispose;
      c->pendingDispose = false;
      if (!inWindow) disposeControlNow(c);
    }
  }
  // The window is disposed only when its last guard ends, after any of its controls handled above.
  if (window && --window->busy == 0 && window->pendingDispose) {
    window->pendingDispose = false;
    disposeWindowNow(window);
  }
  // Balances the RetainMenu in the constructor.
  if (menu) ReleaseMenu(menu);
}

// Second and later calls do nothing because of the live check. Other windows' sheetParent links to
// this window are cleared before it is freed. The root is detached and its busy count zeroed
// before disposeControlNow. Handlers and the target go before the window is unregistered, removed
// from the order and its port destroyed.
void disposeWindowNow(WindowRef w) {
  if (!liveWindow(w)) return;
  if (w->modalDepth > 0) quitModal(w);
  for (WindowRef other : order())
    if (other->sheetParent == w) other->sheetParent = nullptr;
  if (w->root) {
    ControlRef root = w->root;
    w->root = nullptr;
    root->busy = 0;
    disposeControlNow(root);
  }
  dropTargetHandlers(&w->target);
  registerTarget(&w->target, false);
  registerWindow(w, false);
  removeFromOrder(w);
  zkigfx::destroyPort(w->port);
  delete w;
}

void drawWindow(WindowRef w) {
  if (!liveWindow(w) || !w->visible || !w->root) return;
  drawControl(w->root);
}

}  // namespace zkiui

// *outWindow is nulled first, so a paramErr leaves it null. The new window is registered along
// with its embedded target and appended at the back of the order.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow) {
  if (outWindow) *outWindow = nullptr;
  if (!contentBounds || !outWindow) return paramErr;
  WindowRef w = new OpaqueWindowPtr();
  w->windowClass = windowClass;
  w->attributes = attributes;
  w->bounds = *contentBounds;
  w->target.kind = OpaqueEventTargetRef::kWindow;
  w->target.owner = w;
  w->port = zkigfx::createPort(w);
  registerWindow(w, true);
  registerTarget(&w->target, true);
  order().push_back(w);
  *outWindow = w;
  return noErr;
}

// While a BusyGuard holds the window, disposal is only marked, and the guard's destructor performs
// it.
void DisposeWindow(WindowRef window) {
  if (!liveWindow(window)) return;
  if (window->busy > 0) {
    window->pendingDispose = true;
    return;
  }
  disposeWindowNow(window);
}
Boolean ZKIIsValidWindow(WindowRef window) { return liveWindow(window); }

// Only a hidden-to-visible change brings the window to the front and draws it. Showing a visible
// window again leaves the order alone.
void ShowWindow(WindowRef window) {
  if (!liveWindow(window)) return;
  bool was = window->visible;
  window->visible = true;
  if (!was) {
    bringToFront(window);
    drawWindow(window);
  }
}
// Hiding leaves the window's place in the order unchanged.
void HideWindow(WindowRef window) {
  if (!liveWindow(window)) return;
  window->visible = false;
  window->active = false;
}
Boolean IsWindowVisible(WindowRef window) { return liveWindow(window) && window->visible; }
void ShowHide(WindowRef window, Boolean showFlag) {
  if (showFlag) ShowWindow(window);
  else HideWindow(window);
}
// Every window in the order is deactivated, hidden ones included, so afterwards exactly this
// window is active.
void SelectWindow(WindowRef window) {
  if (!liveWindow(window)) return;
  for (WindowRef w : order()) w->active = false;
  window->active = true;
  bringToFront(window);
}
OSStatus ActivateWindow(WindowRef window, Boolean activate) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  window->active = activate;
  return noErr;
}
Boolean IsWindowActive(WindowRef window) { return liveWindow(window) && window->active; }
WindowRef FrontWindow(void) {
  for (WindowRef w : order())
    if (w->visible) return w;
  return nullptr;
}
// Returns the first visible window that is neither floating nor utility class, or null when there
// is none.
WindowRef FrontNonFloatingWindow(void) {
  for (WindowRef w : order())
    if (w->visible && w->windowClass != kFloatingWindowClass && w->windowClass != kUtilityWindowClass)
      return w;
  return nullptr;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!outClass) return paramErr;
  *outClass = window->windowClass;
  return noErr;
}
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!outAttributes) return paramErr;
  *outAttributes = window->attributes;
  return noErr;
}

// The structure region is the content rectangle raised 22 units at the top: content top 50 gives
// structure top 28. SetWindowBounds undoes this, so structure top 28 is stored as content top 50.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!outBounds) return paramErr;
  *outBounds = window->bounds;
  if (region == kWindowStructureRgn) outBounds->top = (SInt16)(outBounds->top - 22);
  return noErr;
}
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!bounds) return paramErr;
  Rect r = *bounds;
  if (region == kWindowStructureRgn) r.top = (SInt16)(r.top + 22);
  window->bounds = r;
  // Every accepted rectangle is appended in content coordinates, including those set by MoveWindow
  // and SizeWindow.
  window->boundsLog.push_back(r);
  return noErr;
}
// The rectangle is in local coordinates with origin 0,0. Content {40, 100, 240, 400} (top, left,
// bottom, right) gives {0, 0, 200, 300}.
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
  if (!bounds) return bounds;
  if (!liveWindow(window)) {
    *bounds = Rect{0, 0, 0, 0};
    return bounds;
  }
  *bounds = Rect{0, 0, (SInt16)(window->bounds.bottom - window->bounds.top),
                 (SInt16)(window->bounds.right - window->bounds.left)};
  return bounds;
}
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
  if (!liveWindow(window)) return;
  Rect r = window->bounds;
  // Shifts the rectangle so its top-left lands on (hGlobal, vGlobal) and keeps its size.
  OffsetRect(&r, (SInt16)(hGlobal - r.left), (SInt16)(vGlobal - r.top));
  SetWindowBounds(window, kWindowContentRgn, &r);
  if (front) SelectWindow(window);
}
// The trailing Boolean is ignored.
void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean) {
  if (!liveWindow(window)) return;
  Rect r = window->bounds;
  r.right = (SInt16)(r.left + w);
  r.bottom = (SInt16)(r.top + h);
  SetWindowBounds(window, kWindowContentRgn, &r);
}
// Only checks the window; its position is never changed.
OSStatus RepositionWindow(WindowRef window, WindowRef, UInt32) {
  return liveWindow(window) ? (OSStatus)noErr : (OSStatus)errInvalidWindowRef;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  window->title = u16(title);
  return noErr;
}
// *outTitle is nulled before the live check, so an invalid window yields null. On success the
// caller owns the returned string.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (!outTitle) return paramErr;
  *outTitle = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  *outTitle = cfstr(window->title);
  return noErr;
}
void SetWTitle(WindowRef window, ConstStr255Param title) {
  if (!liveWindow(window) || !title) return;
  // title is a Pascal string: byte 0 is the length and the text follows.
  window->title = u16FromUTF8(zkigfx::systemBytesToUTF8(title + 1, title[0]));
}
void GetWTitle(WindowRef window, Str255 title) {
  if (!title) return;
  // Setting the length byte first leaves an empty string for a dead window.
  title[0] = 0;
  if (!liveWindow(window)) return;
  zkigfx::utf8ToSystemPascal(utf8(window->title), title);
}

void SetWRefCon(WindowRef window, SRefCon data) {
  if (liveWindow(window)) window->refCon = data;
}
SRefCon GetWRefCon(WindowRef window) { return liveWindow(window) ? window->refCon : nullptr; }

EventTargetRef GetWindowEventTarget(WindowRef window) {
  // Safe from any thread: the target is fixed for the window's life.
  return liveWindow(window) ? &window->target : nullptr;
}
CGrafPtr GetWindowPort(WindowRef window) { return liveWindow(window) ? window->port : nullptr; }

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  // A null control clears the button. A non-null control must be live.
  if (control && !liveControl(control)) return errInvalidControl;
  window->defaultButton = control;
  return noErr;
}
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (control && !liveControl(control)) return errInvalidControl;
  window->cancelButton = control;
  return noErr;
}
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  // The stored button may have been disposed since it was set, so it is returned only while still
  // live.
  if (liveControl(window->defaultButton)) *outControl = window->defaultButton;
  return noErr;
}
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (liveControl(window->cancelButton)) *outControl = window->cancelButton;
  return noErr;
}

// The rectangle is ignored; the whole window is marked for drawing.
OSStatus InvalWindowRect(WindowRef window, const Rect*) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  window->needsDraw = true;
  return noErr;
}
void DrawControls(WindowRef window) { drawWindow(window); }

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow) {
  if (!liveWindow(sheet) || !liveWindow(parentWindow)) return errInvalidWindowRef;
  if (sheet->windowClass != kSheetWindowClass && sheet->windowClass != kSheetAlertWindowClass)
    return paramErr;
  sheet->sheetParent = parentWindow;
  // Showing and then selecting makes the sheet frontmost and the only active window.
  ShowWindow(sheet);
  SelectWindow(sheet);
  return noErr;
}
OSStatus HideSheetWindow(WindowRef sheet) {
  if (!liveWindow(sheet)) return errInvalidWindowRef;
  // A window not currently shown as a sheet gives paramErr.
  if (!sheet->sheetParent) return paramErr;
  sheet->sheetParent = nullptr;
  HideWindow(sheet);
  return noErr;
}
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParentWindow) {
  if (outParentWindow) *outParentWindow = nullptr;
  if (!liveWindow(sheet)) return errInvalidWindowRef;
  if (!outParentWindow) return paramErr;
  if (sheet->windowClass != kSheetWindowClass && sheet->windowClass != kSheetAlertWindowClass)
    return paramErr;
  *outParentWindow = liveWindow(sheet->sheetParent) ? sheet->sheetParent : nullptr;
  return noErr;
}

std::vector<WindowRef> ZKIAllWindows() { return windowsFrontToBack(); }
WindowRef ZKIFrontWindow() { return FrontWindow(); }
