// Controls of the headless toolbox: creation, embedding, geometry, values,
// state, titles, data tags, drawing, keyboard focus, and the standard click,
// key and paste behaviour.

#include <algorithm>
#include <cstring>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {

// True for both edit kinds. A null control gives false.
bool isEdit(ControlRef c) {
  return c && (c->kind == kControlKindEditText || c->kind == kControlKindEditUnicodeText);
}
// Static text counts as text too. Drawing and GetBestControlRect use this to choose the text field
// over the title.
bool isText(ControlRef c) { return isEdit(c) || (c && c->kind == kControlKindStaticText); }

// An inverted range is repaired first by raising the maximum to the minimum, and only then is the
// value clamped. Example: min 5, max 2, value 9 becomes max 5, value 5.
void clampValue(ControlRef c) {
  if (c->maximum < c->minimum) c->maximum = c->minimum;
  c->value = std::max(c->minimum, std::min(c->maximum, c->value));
}

// Counts the radio buttons embedded in a radio group.
SInt32 radioCount(ControlRef group) {
  // Only direct children are counted; a radio button nested deeper inside another container is
  // not.
  SInt32 n = 0;
  for (ControlRef k : group->children)
    if (k->kind == kControlKindRadioButton) ++n;
  return n;
}

// v is a 1-based position among the group's radio-button children only, skipping other kinds.
// Example: children [radio, text, radio] with v = 2 turn the third child on and the first off. v =
// 0 turns every button off.
void setGroupValue(ControlRef group, SInt32 v) {
  SInt32 n = 0;
  for (ControlRef k : group->children) {
    if (k->kind != kControlKindRadioButton) continue;
    ++n;
    k->value = (n == v) ? 1 : 0;
  }
  // The group's own value is set after the buttons, then clamped to its range.
  group->value = v;
  clampValue(group);
}

// The central value setter. A radio group is clamped to its range and then selects its matching
// button. Any other control is clamped. A radio button switched on also updates its group.
void setValue(ControlRef c, SInt32 v) {
  if (c->kind == kControlKindRadioGroup) {
    setGroupValue(c, std::max(c->minimum, std::min(c->maximum, v)));
    return;
  }
  c->value = v;
  clampValue(c);
  // Only a radio button whose value ends up as 1 informs its group. Switching one off leaves the
  // group's value unchanged.
  ControlRef g = (c->kind == kControlKindRadioButton && c->value == 1) ? radioGroupOf(c) : nullptr;
  if (!g) return;
  SInt32 n = 0;
  for (ControlRef k : g->children) {
    if (k->kind != kControlKindRadioButton) continue;
    ++n;
    if (k == c) {
      // setGroupValue turns this button on and each sibling radio button off. The group's value
      // becomes this button's position.
      setGroupValue(g, n);
      return;
    }
  }
}

// Gives null for a pointer that is no longer registered. Every public entry point goes through
// this, so a disposed control yields errInvalidControl or a zero default rather than being
// dereferenced.
ControlRef controlOf(ControlRef c) { return liveControl(c) ? c : nullptr; }

// A preorder walk: a container is listed before its children, so the Tab order follows embedding
// order. A hidden, disabled or inactive control drops its whole subtree.
void collectFocusable(ControlRef c, std::vector<ControlRef>& out) {
  if (!c || !c->visible || !c->enabled || !c->active) return;
  if (isEdit(c) || (c->features & kControlSupportsFocus) || c->kind == kControlKindDataBrowser)
    out.push_back(c);
  for (ControlRef k : c->children) collectFocusable(k, out);
}

// Searches in preorder and returns the first match. The root is never returned, even when its ID
// matches.
ControlRef findByID(ControlRef c, const ControlID& id) {
  if (!c) return nullptr;
  if (c->id.signature == id.signature && c->id.id == id.id && c->kind != kControlKindRoot) return c;
  for (ControlRef k : c->children) {
    ControlRef f = findByID(k, id);
    if (f) return f;
  }
  return nullptr;
}

// Rewrites the owning window of the control and every descendant, so a subtree moved into another
// window stays consistent.
void setOwner(ControlRef c, WindowRef w) {
  c->window = w;
  for (ControlRef k : c->children) setOwner(k, w);
}

// Counts c itself as its own ancestor. A null c gives false.
bool isAncestor(ControlRef maybeAncestor, ControlRef c) {
  for (ControlRef x = c; x; x = x->parent)
    if (x == maybeAncestor) return true;
  return false;
}

std::string textOf(ControlRef c) { return utf8(c->text); }

}  // namespace

namespace zkiui {

// Only the direct parent is checked. A radio button inside a group box inside a radio group has no
// group.
ControlRef radioGroupOf(ControlRef c) {
  return (c && c->parent && c->parent->kind == kControlKindRadioGroup) ? c->parent : nullptr;
}

// Walks from c up to the root. Any hidden ancestor makes c invisible. A null control gives false.
// enabledInTree and activeInTree follow the same rule.
bool visibleInTree(ControlRef c) {
  for (ControlRef x = c; x; x = x->parent)
    if (!x->visible) return false;
  return c != nullptr;
}
bool enabledInTree(ControlRef c) {
  for (ControlRef x = c; x; x = x->parent)
    if (!x->enabled) return false;
  return c != nullptr;
}
bool activeInTree(ControlRef c) {
  for (ControlRef x = c; x; x = x->parent)
    if (!x->active) return false;
  return c != nullptr;
}

// Shifts the control and all its descendants by the same delta. Used when a container's top-left
// corner moves.
void moveTree(ControlRef c, SInt16 dh, SInt16 dv) {
  OffsetRect(&c->bounds, dh, dv);
  for (ControlRef k : c->children) moveTree(k, dh, dv);
}

// Creates and registers a control of the given kind. Returns null for a dead window or null
// bounds. Kind-specific fields are left for the caller to fill in.
ControlRef newControl(WindowRef window, const Rect* bounds, OSType kind) {
  if (!liveWindow(window) || !bounds) return nullptr;
  // The root is created on demand, so the first control made in a window always has a parent. The
  // root's own creation skips this branch.
  if (!window->root && kind != kControlKindRoot) {
    ControlRef root = nullptr;
    CreateRootControl(window, &root);
  }
  ControlRef c = new OpaqueControlRef();
  c->kind = kind;
  c->window = window;
  c->bounds = *bounds;
  c->target.kind = OpaqueEventTargetRef::kControl;
  c->target.owner = c;
  // The control and its event target are both registered. disposeControlNow unregisters them in
  // the reverse order.
  registerControl(c, true);
  registerTarget(&c->target, true);
  // Every non-root control starts as the last child of the root. EmbedControl moves it elsewhere
  // afterwards.
  if (kind != kControlKindRoot) {
    c->parent = window->root;
    window->root->children.push_back(c);
  }
  return c;
}

// Disposes at once, children first. Before freeing the control it removes it from its parent and
// clears every window and mouse reference to it, so none of them is left dangling.
void disposeControlNow(ControlRef c) {
  if (!liveControl(c)) return;
  // The children are copied because each recursive call erases that child from c->children while
  // the loop is running.
  std::vector<ControlRef> kids = c->children;
  for (ControlRef k : kids) {
    k->busy = 0;
    disposeControlNow(k);
  }
  if (c->parent) {
    auto& v = c->parent->children;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    // Leaving a radio group shrinks the group's maximum to the number of buttons that remain, and
    // the group's value is clamped to it.
    if (c->parent->kind == kControlKindRadioGroup) {
      c->parent->maximum = radioCount(c->parent);
      clampValue(c->parent);
    }
  }
  WindowRef w = c->window;
  // Focus, the default button, the cancel button and the root are cleared only when they point at
  // this control itself. Descendants were handled by the recursive calls above.
  if (liveWindow(w)) {
    if (w->focus == c) w->focus = nullptr;
    if (w->defaultButton == c) w->defaultButton = nullptr;
    if (w->cancelButton == c) w->cancelButton = nullptr;
    if (w->root == c) w->root = nullptr;
  }
  // A simulated click in progress must not keep pointing at a freed control.
  if (mouse().control == c) mouse().control = nullptr;
  if (c->menu) ReleaseMenu(c->menu);
  if (c->browser) disposeBrowser(c);
  // The target's handlers are dropped before the target is unregistered.
  dropTargetHandlers(&c->target);
  registerTarget(&c->target, false);
  registerControl(c, false);
  delete c;
}

// Records a 'ctrl' op for the control and then draws its children. User-pane draw procs and data
// browsers run with the window's port current. Nothing is recorded for a hidden branch or a dead
// window.
void drawControl(ControlRef c) {
  if (!liveControl(c) || !visibleInTree(c) || !liveWindow(c->window)) return;
  GrafPtr port = c->window->port;
  GrafPtr saved = zkigfx::currentPort();
  ControlRef savedDrawing = port->drawingControl;
  // DisposeControl only marks a control whose busy count is positive, so while this guard holds, a
  // draw proc that disposes c sets pendingDispose instead of freeing it.
  BusyGuard guard(c);
  port->drawingControl = c;
  // The root records no op of its own; only its children do.
  if (c->kind != kControlKindRoot) {
    ZKIDrawOp& op = zkigfx::record(port, ZKI_FOURCC('c', 't', 'r', 'l'));
    op.rect = c->bounds;
    op.controlID = c->id;
    // The control's value travels in the op's mode field, for example the state of a check box.
    op.mode = c->value;
    controlTextFont(c, &op.size, &op.face);
    if (isText(c)) {
      // A password field records one asterisk per UTF-16 unit of its text, never the text itself.
      op.text = c->password ? std::string(c->text.size(), '*') : textOf(c);
    } else {
      op.text = utf8(c->title);
    }
  }
  if (c->kind == kControlKindUserPane && c->drawProc) {
    SetPort(port);
    c->drawProc(c, kControlEntireControl);
    SetPort(saved);
  } else if (c->kind == kControlKindDataBrowser) {
    SetPort(port);
    drawBrowser(c);
    SetPort(saved);
  }
  // Children are copied before drawing because a draw proc may embed or dispose controls. The
  // liveness check covers a control freed during its own drawing.
  if (liveControl(c)) {
    std::vector<ControlRef> kids = c->children;
    for (ControlRef k : kids) drawControl(k);
  }
  // The port may have been disposed while drawing. The saved drawing control is restored only if
  // the port still exists.
  if (zkigfx::isPort(port)) port->drawingControl = savedDrawing;
}

// Resolves the size and face used to measure a control's text. The default is 13 plain. A meta
// font picks a fixed size. A font number counts as no meta font.
void controlTextFont(ControlRef c, SInt16* size, Style* face) {
  SInt16 sz = 13;
  Style fc = normal;
  const ControlFontStyleRec& f = c->font;
  bool meta = false;
  if (f.flags & kControlUseFontMask) {
    meta = true;
    switch (f.font) {
      case kControlFontBigSystemFont: sz = 13; break;
      case kControlFontSmallSystemFont: sz = 11; break;
      case kControlFontSmallBoldSystemFont: sz = 11; fc = bold; break;
      case kControlFontViewSystemFont: sz = 12; break;
      default: meta = false;  // a font number: the metrics do not depend on it
    }
  }
  // A meta font ignores explicit size and face unless kControlAddToMetaFontMask is set. Example:
  // the small system font with UseSize and size 14 stays at 11.
  bool takesStyle = !meta || (f.flags & kControlAddToMetaFontMask);
  if (f.flags & kControlUseSizeMask) {
    // A relative size adds to whatever size was chosen so far. Example: the small system font with
    // AddFontSize and size 2 gives 13.
    if (f.flags & kControlAddFontSizeMask) sz = (SInt16)(sz + f.size);
    else if (takesStyle) sz = f.size;
  }
  if ((f.flags & kControlUseFaceMask) && takesStyle) fc = (Style)f.style;
  *size = zkigfx::effectiveSize(sz);
  *face = fc;
}

// True when the control's title or text does not fit its bounds in its own font. Each kind has its
// own insets. Kinds not listed never count as cut.
bool controlTextCut(ControlRef c) {
  SInt16 size;
  Style face;
  controlTextFont(c, &size, &face);
  SInt32 width = c->bounds.right - c->bounds.left;
  SInt32 height = c->bounds.bottom - c->bounds.top;
  SInt16 line = zkigfx::lineHeight(size, face);
  // Empty text always fits. Otherwise the text must fit the given width and one line must fit the
  // control's height.
  auto fitsLine = [&](const std::u16string& text, SInt32 room) {
    return text.empty() || (zkigfx::textWidth(text, size, face) <= room && line <= height);
  };
  switch (c->kind) {
    case kControlKindPushButton:
    case kControlKindBevelButton:
    case kControlKindGroupBox:
      // Buttons and group boxes reserve the text inset on both sides of the title.
      return !fitsLine(c->title, width - 2 * kZKIButtonTextInset);
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      return !fitsLine(c->title, width - kZKICheckBoxTextLeft);
    case kControlKindStaticText: {
      if (c->text.empty()) return false;
      // Static text is wrapped to the control's width. It counts as cut if any single line is
      // still wider, or if the lines together are taller than the bounds. Example: 3 lines of
      // height 16 in a 40-pixel-tall control need 48 and are cut.
      std::vector<std::u16string> lines = zkigfx::wrapLines(c->text, width, size, face);
      for (const std::u16string& l : lines)
        if (zkigfx::textWidth(l, size, face) > width) return true;
      return (SInt32)lines.size() * line > height;
    }
    case kControlKindPopupButton: {
      // The shown item is the menu item at the control's value. Without a menu it is an empty
      // string.
      std::u16string item = c->menu ? menuItemText(c->menu, (MenuItemIndex)c->value) : std::u16string();
      bool titled = !c->title.empty() || c->popupTitleWidth > 0;
      SInt32 titleWidth = zkigfx::textWidth(c->title, size, face);
      // The title area is popupTitleWidth when that is set, otherwise the title's own width. A
      // title wider than a fixed area counts as cut.
      SInt32 area = c->popupTitleWidth > 0 ? c->popupTitleWidth : titleWidth;
      if (titleWidth > area) return true;
      // A popup with no title and no title width gives the whole width, minus the value inset, to
      // the item. A titled one also loses the title area and the gap. The item is cut when that
      // room is less than its least shown width.
      SInt32 room = width - (titled ? area + kZKIPopupTitleGap : 0) - kZKIPopupValueInset;
      SInt32 least = zkigfx::leastShownWidth(item, size, face);
      return room < least || (titled && line > height);
    }
    default:
      return false;
  }
}

// textChanges counts only real changes. The caret is always placed at the end of the new text.
void setEditText(ControlRef c, const std::u16string& text) {
  if (c->text != text) ++c->textChanges;
  c->text = text;
  c->selStart = c->selEnd = text.size();
}

namespace {
// Counts insertText calls across every control, including calls that insert nothing.
UInt64 gInsertions = 0;
}  // namespace

// A single function-local slot for the acting control, shared by every caller.
ControlRef& Acting::control() {
  static ControlRef acting = nullptr;
  return acting;
}

UInt64 textInsertions() { return gInsertions; }

// Replaces the selection with text and leaves the caret after it. A locked field is left unchanged
// and does not count as an insertion.
void insertText(ControlRef c, const std::u16string& text) {
  if (c->locked) return;
  ++gInsertions;
  size_t n = c->text.size();
  // Selection ends beyond the text are clamped to its length, and a reversed selection is put in
  // order before replacing.
  size_t a = std::min(c->selStart, n);
  size_t b = std::min(c->selEnd, n);
  if (b < a) std::swap(a, b);
  // In place: a key typed at the end of a long text costs no copy of it.
  if (b > a || !text.empty()) ++c->textChanges;
  c->text.replace(a, b - a, text);
  c->selStart = c->selEnd = a + text.size();
}

}  // namespace zkiui

// ---------------------------------------------------------------------------
// Procedure pointers

ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
// Procedure pointers are plain function pointers here. Each New call returns its argument, and
// each Dispose call does nothing.
void DisposeControlActionUPP(ControlActionUPP) {}
ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr proc) { return proc; }
void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}
ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc) { return proc; }
void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}
ControlUserPaneHitTestUPP NewControlUserPaneHitTestUPP(ControlUserPaneHitTestProcPtr p) { return p; }
void DisposeControlUserPaneHitTestUPP(ControlUserPaneHitTestUPP) {}

// ---------------------------------------------------------------------------
// Creating

OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
  // The out pointer is cleared first, so every failure leaves it null.
  if (outControl) *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  // A window has at most one root.
  if (window->root) return errRootAlreadyExists;
  Rect r;
  // The root covers the window's port bounds.
  GetWindowPortBounds(window, &r);
  ControlRef c = newControl(window, &r, kControlKindRoot);
  c->features = kControlSupportsEmbedding;
  window->root = c;
  if (outControl) *outControl = c;
  return noErr;
}
OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!window->root) return errNoRootControl;
  if (outControl) *outControl = window->root;
  return noErr;
}

namespace {
// Passes on the new control. A null control, from a dead window or null bounds, becomes paramErr,
// with the out pointer set to null.
OSStatus finish(ControlRef c, ControlRef* out) {
  if (out) *out = c;
  return c ? noErr : paramErr;
}
}  // namespace

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                 ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindPushButton);
  if (c) c->title = u16(title);
  return finish(c, outControl);
}
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title,
                               SInt32 initialValue, Boolean autoToggle, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindCheckBox);
  if (c) {
    c->title = u16(title);
    // The maximum is first set to 2 so the initial value may be clamped to 0 to 2. It is then
    // narrowed to 1, unless the check box was created with value 2, so a mixed state is only
    // possible for a box created mixed.
    c->maximum = 2;
    c->value = initialValue;
    clampValue(c);
    c->maximum = 1;
    if (initialValue == 2) c->maximum = 2;
    c->autoToggle = autoToggle;
  }
  return finish(c, outControl);
}
OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                  SInt32 initialValue, Boolean autoToggle, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindRadioButton);
  if (c) {
    c->title = u16(title);
    // A radio button's value is 0 or 1. A group learns of it only when it is embedded there.
    c->maximum = 1;
    c->value = initialValue;
    clampValue(c);
    c->autoToggle = autoToggle;
  }
  return finish(c, outControl);
}
OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindRadioGroup);
  if (c) c->features = kControlSupportsEmbedding;
  return finish(c, outControl);
}
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                  SInt16 menuID, Boolean, SInt16 titleWidth, SInt16, Style,
                                  ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindPopupButton);
  if (c) {
    c->title = u16(title);
    // A zero or negative title width means the title's own width is used when measuring.
    c->popupTitleWidth = titleWidth > 0 ? titleWidth : 0;
    c->menuID = menuID;
    // An existing menu with that ID is shared and retained. Otherwise a new empty menu is created.
    // The control owns one reference, which disposeControlNow releases.
    MenuRef m = GetMenuHandle(menuID);
    if (m) {
      RetainMenu(m);
    } else {
      CreateNewMenu(menuID, 0, &m);
    }
    c->menu = m;
    // The range is 0 to the number of items. The first item is chosen when there is any.
    c->maximum = CountMenuItems(m);
    c->value = c->maximum > 0 ? 1 : 0;
  }
  return finish(c, outControl);
}
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindStaticText);
  if (c) {
    c->text = u16(text);
    if (style) c->font = *style;
  }
  return finish(c, outControl);
}
OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                               Boolean isPassword, Boolean useInlineInput,
                               const ControlFontStyleRec* style, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindEditText);
  if (c) {
    // The caret starts at the end of the initial text.
    setEditText(c, u16(text));
    c->password = isPassword;
    c->inlineInput = useInlineInput;
    if (style) c->font = *style;
  }
  return finish(c, outControl);
}
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                      Boolean isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindEditUnicodeText);
  if (c) {
    setEditText(c, u16(text));
    c->password = isPassword;
    if (style) c->font = *style;
  }
  return finish(c, outControl);
}
OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value,
                                   SInt32 minimum, SInt32 maximum, SInt32 increment,
                                   ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindLittleArrows);
  if (c) {
    c->minimum = minimum;
    c->maximum = maximum;
    // The initial value is clamped, and clampValue raises the maximum when it is below the
    // minimum.
    c->value = value;
    c->increment = increment;
    clampValue(c);
  }
  return finish(c, outControl);
}
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features,
                               ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindUserPane);
  if (c) c->features = features;
  return finish(c, outControl);
}
OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, Boolean,
                               ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindGroupBox);
  if (c) {
    c->title = u16(title);
    c->features = kControlSupportsEmbedding;
  }
  return finish(c, outControl);
}
OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  return finish(newControl(window, bounds, kControlKindSeparator), outControl);
}
OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindPlacard);
  if (c) c->features = kControlSupportsEmbedding;
  return finish(c, outControl);
}
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  return finish(newControl(window, bounds, kControlKindChasingArrows), outControl);
}
OSStatus CreatePictureControl(WindowRef window, const Rect* bounds,
                              const ControlButtonContentInfo* content, Boolean,
                              ControlRef* outControl) {
  ControlRef c = newControl(window, bounds, kControlKindPicture);
  if (c && content) c->content = *content;
  return finish(c, outControl);
}
ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible,
                      SInt16 value, SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon) {
  OSType kind;
  // The bits above the low four pick the kind. For push-button procs, the low four bits choose
  // check box or radio button instead. Any unknown proc becomes a user pane.
  switch (procID & ~0xF) {
    case pushButProc: kind = (procID & 0xF) == checkBoxProc ? kControlKindCheckBox
                           : (procID & 0xF) == radioButProc ? kControlKindRadioButton
                                                            : kControlKindPushButton; break;
    case kControlPlacardProc: kind = kControlKindPlacard; break;
    case kControlUserPaneProc: kind = kControlKindUserPane; break;
    case kControlStaticTextProc: kind = kControlKindStaticText; break;
    case kControlEditTextProc: kind = kControlKindEditText; break;
    case kControlPopupButtonProc: kind = kControlKindPopupButton; break;
    case kControlGroupBoxTextTitleProc: kind = kControlKindGroupBox; break;
    case kControlSeparatorLineProc: kind = kControlKindSeparator; break;
    case kControlChasingArrowsProc: kind = kControlKindChasingArrows; break;
    case kControlLittleArrowsProc: kind = kControlKindLittleArrows; break;
    case kControlPictureProc: kind = kControlKindPicture; break;
    case kControlRadioGroupProc: kind = kControlKindRadioGroup; break;
    default: kind = kControlKindUserPane;
  }
  ControlRef c = newControl(window, bounds, kind);
  if (!c) return nullptr;
  // The title is a Pascal string: a length byte, then that many bytes in the system encoding.
  if (title) c->title = u16FromUTF8(zkigfx::systemBytesToUTF8(title + 1, title[0]));
  c->visible = visible;
  c->minimum = minimum;
  c->maximum = maximum;
  c->value = value;
  clampValue(c);
  c->refCon = refCon;
  // A popup made this way gets a new empty menu with ID 0, not a menu looked up by ID.
  if (kind == kControlKindPopupButton) CreateNewMenu(0, 0, &c->menu);
  // Containers made through this call can embed, matching what the Create functions give them.
  if (kind == kControlKindPlacard || kind == kControlKindUserPane || kind == kControlKindGroupBox ||
      kind == kControlKindRadioGroup)
    c->features |= kControlSupportsEmbedding;
  return c;
}
// While the control is busy, drawing or tracking, it is only marked for disposal. Otherwise it and
// its subtree are freed at once.
void DisposeControl(ControlRef control) {
  if (!liveControl(control)) return;
  if (control->busy > 0) {
    control->pendingDispose = true;
    return;
  }
  disposeControlNow(control);
}
Boolean ZKIIsValidControl(ControlRef control) { return liveControl(control); }

// ---------------------------------------------------------------------------
// Identity, kind and embedding

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!id || !outControl) return paramErr;
  // The whole window tree is searched, nested containers included. The first match in preorder
  // wins.
  ControlRef c = findByID(window->root, *id);
  if (!c) return errControlPropertyNotFoundErr;
  *outControl = c;
  return noErr;
}
OSStatus GetControlID(ControlRef control, ControlID* outID) {
  if (!controlOf(control)) return errInvalidControl;
  if (!outID) return paramErr;
  *outID = control->id;
  return noErr;
}
OSStatus SetControlID(ControlRef control, const ControlID* id) {
  if (!controlOf(control)) return errInvalidControl;
  if (!id) return paramErr;
  control->id = *id;
  return noErr;
}
OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
  if (!controlOf(control)) return errInvalidControl;
  if (!outKind) return paramErr;
  // The signature is always the Apple one, whatever the kind.
  outKind->signature = kControlKindSignatureApple;
  outKind->kind = control->kind;
  return noErr;
}
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID) {
  if (!controlOf(control)) return errInvalidControl;
  control->command = commandID;
  return noErr;
}
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID) {
  if (!controlOf(control)) return errInvalidControl;
  if (!outCommandID) return paramErr;
  *outCommandID = control->command;
  return noErr;
}
WindowRef GetControlOwner(ControlRef control) {
  return controlOf(control) ? control->window : nullptr;
}
EventTargetRef GetControlEventTarget(ControlRef control) {
  return controlOf(control) ? &control->target : nullptr;
}

// Moves a control, with its subtree, to the end of another container's children, possibly in
// another window. Radio-group counts on both sides are kept in step.
OSStatus EmbedControl(ControlRef control, ControlRef container) {
  if (!controlOf(control) || !controlOf(container)) return errInvalidControl;
  // Refuses to embed a control into itself or into one of its own descendants, which would make a
  // cycle.
  if (control == container || isAncestor(control, container)) return errCantEmbedIntoSelf;
  if (control->kind == kControlKindRoot) return paramErr;
  // Radio groups and the root accept children whatever their feature flags say.
  if (!(container->features & kControlSupportsEmbedding) &&
      container->kind != kControlKindRadioGroup && container->kind != kControlKindRoot)
    return errControlIsNotEmbedder;
  ControlRef old = control->parent;
  if (old) {
    auto& v = old->children;
    v.erase(std::remove(v.begin(), v.end(), control), v.end());
    if (old->kind == kControlKindRadioGroup) {
      old->maximum = radioCount(old);
      clampValue(old);
    }
    WindowRef ow = control->window;
    // Only a move to another window clears the old window's focus, default and cancel references
    // into the moved subtree. A move within the same window keeps them.
    if (liveWindow(ow) && ow != container->window) {
      for (ControlRef x = ow->focus; x; x = x->parent)
        if (x == control) {
          ow->focus = nullptr;
          break;
        }
      if (isAncestor(control, ow->defaultButton)) ow->defaultButton = nullptr;
      if (isAncestor(control, ow->cancelButton)) ow->cancelButton = nullptr;
    }
  }
  // Appended last, the control is drawn after its siblings and found first by hit testing.
  control->parent = container;
  container->children.push_back(control);
  setOwner(control, container->window);
  // The group's maximum is recounted. A radio button that arrives switched on becomes the group's
  // selection, turning its siblings off.
  if (container->kind == kControlKindRadioGroup) {
    container->maximum = radioCount(container);
    if (control->kind == kControlKindRadioButton && control->value == 1) {
      SInt32 n = 0;
      for (ControlRef k : container->children)
        if (k->kind == kControlKindRadioButton) {
          ++n;
          if (k == control) setGroupValue(container, n);
        }
    }
  }
  return noErr;
}
OSStatus GetSuperControl(ControlRef control, ControlRef* outParent) {
  if (outParent) *outParent = nullptr;
  if (!controlOf(control)) return errInvalidControl;
  if (!outParent) return paramErr;
  // The root has no parent and reports errControlIsNotEmbedder.
  if (!control->parent) return errControlIsNotEmbedder;
  *outParent = control->parent;
  return noErr;
}
OSStatus CountSubControls(ControlRef control, UInt16* outCount) {
  if (outCount) *outCount = 0;
  if (!controlOf(control)) return errInvalidControl;
  if (!outCount) return paramErr;
  *outCount = (UInt16)control->children.size();
  return noErr;
}
OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub) {
  if (outSub) *outSub = nullptr;
  if (!controlOf(control)) return errInvalidControl;
  // Indices are 1-based: 1 gives the first child, and 0 or anything past the count gives paramErr.
  if (!outSub || index < 1 || index > control->children.size()) return paramErr;
  *outSub = control->children[index - 1];
  return noErr;
}

// ---------------------------------------------------------------------------
// Geometry

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  // A null bounds pointer is returned as it is. A dead control gives an empty rectangle.
  if (!bounds) return bounds;
  *bounds = controlOf(control) ? control->bounds : Rect{0, 0, 0, 0};
  return bounds;
}
void SetControlBounds(ControlRef control, const Rect* bounds) {
  if (!controlOf(control) || !bounds) return;
  // Only the shift of the top-left corner moves the children; resizing alone leaves them where
  // they are. Example: moving left from 10 to 30 shifts every descendant 20 to the right.
  SInt16 dh = (SInt16)(bounds->left - control->bounds.left);
  SInt16 dv = (SInt16)(bounds->top - control->bounds.top);
  for (ControlRef k : control->children) moveTree(k, dh, dv);
  control->bounds = *bounds;
}
void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
  if (!controlOf(control)) return;
  Rect r = control->bounds;
  // Keeps the size and moves the top-left corner to (h, v) through SetControlBounds, so children
  // follow.
  OffsetRect(&r, (SInt16)(h - r.left), (SInt16)(v - r.top));
  SetControlBounds(control, &r);
}
void SizeControl(ControlRef control, SInt16 w, SInt16 h) {
  if (!controlOf(control)) return;
  // Keeps the top-left corner. Children are not moved or resized.
  control->bounds.right = (SInt16)(control->bounds.left + w);
  control->bounds.bottom = (SInt16)(control->bounds.top + h);
}
// Suggests a size from the text width: push buttons add 28, check boxes and radio buttons add 20,
// and static text uses its width alone with height 16. Other kinds keep their current size. The
// baseline is always -3.
OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseline) {
  if (!controlOf(control)) return errInvalidControl;
  if (!outRect) return paramErr;
  Rect r = control->bounds;
  SInt16 size;
  Style face;
  controlTextFont(control, &size, &face);
  SInt32 tw = zkigfx::textWidth(isText(control) ? control->text : control->title, size, face);
  SInt32 w = r.right - r.left, h = 20;
  switch (control->kind) {
    // Example: a push button whose title measures 40 gives a 68 by 20 rectangle at the same
    // top-left.
    case kControlKindPushButton: w = tw + 28; break;
    case kControlKindCheckBox:
    case kControlKindRadioButton: w = tw + 20; break;
    case kControlKindStaticText: w = tw; h = 16; break;
    default: h = r.bottom - r.top;
  }
  r.right = (SInt16)(r.left + w);
  r.bottom = (SInt16)(r.top + h);
  *outRect = r;
  if (outBaseline) *outBaseline = -3;
  return noErr;
}

// ---------------------------------------------------------------------------
// Values

SInt16 GetControlValue(ControlRef control) { return (SInt16)GetControl32BitValue(control); }
// The 16-bit accessors truncate the 32-bit values by cast, so a value of 70000 reads back as 4464.
void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
SInt16 GetControlMinimum(ControlRef control) { return (SInt16)GetControl32BitMinimum(control); }
void SetControlMinimum(ControlRef control, SInt16 minimum) { SetControl32BitMinimum(control, minimum); }
SInt16 GetControlMaximum(ControlRef control) { return (SInt16)GetControl32BitMaximum(control); }
void SetControlMaximum(ControlRef control, SInt16 maximum) { SetControl32BitMaximum(control, maximum); }
SInt32 GetControl32BitValue(ControlRef control) { return controlOf(control) ? control->value : 0; }
void SetControl32BitValue(ControlRef control, SInt32 value) {
  // Goes through setValue, so radio buttons and their groups stay in step.
  if (controlOf(control)) setValue(control, value);
}
SInt32 GetControl32BitMinimum(ControlRef control) { return controlOf(control) ? control->minimum : 0; }
// Raising the minimum above the maximum lifts the maximum with it, and the value is clamped to the
// new range.
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
  if (!controlOf(control)) return;
  control->minimum = minimum;
  if (control->maximum < minimum) control->maximum = minimum;
  clampValue(control);
}
SInt32 GetControl32BitMaximum(ControlRef control) { return controlOf(control) ? control->maximum : 0; }
void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  if (!controlOf(control)) return;
  // Lowering the maximum below the minimum pulls the minimum down with it.
  control->maximum = maximum;
  if (control->minimum > maximum) control->minimum = maximum;
  clampValue(control);
}

// ---------------------------------------------------------------------------
// State

void ShowControl(ControlRef control) { SetControlVisibility(control, true, true); }
void HideControl(ControlRef control) { SetControlVisibility(control, false, true); }
OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw) {
  if (!controlOf(control)) return errInvalidControl;
  bool was = control->visible;
  control->visible = visible;
  // Hiding the control clears the window's focus when the focus is this control or anything inside
  // it.
  if (!visible && liveWindow(control->window)) {
    WindowRef w = control->window;
    for (ControlRef x = w->focus; x; x = x->parent)
      if (x == control) {
        w->focus = nullptr;
        break;
      }
  }
  // Drawing happens only on a change from hidden to visible with draw set. Hiding never records
  // anything.
  if (draw && visible && !was) drawControl(control);
  return noErr;
}
// Visibility counts every ancestor, while HIViewIsLatentlyVisible looks only at the control's own
// flag.
Boolean IsControlVisible(ControlRef control) { return controlOf(control) && visibleInTree(control); }
Boolean HIViewIsLatentlyVisible(ControlRef control) { return controlOf(control) && control->visible; }
OSStatus EnableControl(ControlRef control) {
  if (!controlOf(control)) return errInvalidControl;
  control->enabled = true;
  // Enabling clears a disabled hilite but keeps any other part hilite. ActivateControl does the
  // same for an inactive hilite.
  if (control->hilite == kControlDisabledPart) control->hilite = 0;
  return noErr;
}
OSStatus DisableControl(ControlRef control) {
  if (!controlOf(control)) return errInvalidControl;
  control->enabled = false;
  return noErr;
}
Boolean IsControlEnabled(ControlRef control) { return controlOf(control) && enabledInTree(control); }
OSStatus ActivateControl(ControlRef control) {
  if (!controlOf(control)) return errInvalidControl;
  control->active = true;
  if (control->hilite == kControlInactivePart) control->hilite = 0;
  return noErr;
}
OSStatus DeactivateControl(ControlRef control) {
  if (!controlOf(control)) return errInvalidControl;
  control->active = false;
  return noErr;
}
Boolean IsControlActive(ControlRef control) { return controlOf(control) && activeInTree(control); }
void HiliteControl(ControlRef control, ControlPartCode part) {
  // The part is taken through UInt8, so a negative part code wraps into 0 to 255, for example -1
  // becomes 255.
  if (controlOf(control)) control->hilite = (UInt16)(UInt8)part;
}
UInt16 GetControlHilite(ControlRef control) { return controlOf(control) ? control->hilite : 0; }

// ---------------------------------------------------------------------------
// Titles, references, fonts

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  if (!controlOf(control)) return errInvalidControl;
  control->title = u16(title);
  return noErr;
}
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
  // A null out pointer is rejected before the control is checked.
  if (!outTitle) return paramErr;
  *outTitle = nullptr;
  if (!controlOf(control)) return errInvalidControl;
  *outTitle = cfstr(control->title);
  return noErr;
}
void SetControlTitle(ControlRef control, ConstStr255Param title) {
  if (!controlOf(control) || !title) return;
  // A Pascal title in the system encoding is converted to UTF-16. A null title leaves the old one.
  control->title = u16FromUTF8(zkigfx::systemBytesToUTF8(title + 1, title[0]));
}
void GetControlTitle(ControlRef control, Str255 title) {
  if (!title) return;
  title[0] = 0;
  if (!controlOf(control)) return;
  zkigfx::utf8ToSystemPascal(utf8(control->title), title);
}
void SetControlReference(ControlRef control, SRefCon data) {
  if (controlOf(control)) control->refCon = data;
}
SRefCon GetControlReference(ControlRef control) {
  return controlOf(control) ? control->refCon : nullptr;
}
OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style) {
  if (!controlOf(control)) return errInvalidControl;
  if (!style) return paramErr;
  control->font = *style;
  return noErr;
}
OSStatus ZKIGetControlTextFont(ControlRef control, SInt16* outSize, Style* outFace) {
  if (!controlOf(control)) return errInvalidControl;
  SInt16 size;
  Style face;
  controlTextFont(control, &size, &face);
  if (outSize) *outSize = size;
  if (outFace) *outFace = face;
  return noErr;
}

// ---------------------------------------------------------------------------
// Data tags

namespace {
// The size is always reported before the buffer is checked, so a null buffer works as a size
// query. A short buffer gives errDataSizeMismatch.
template <typename T>
OSStatus putFixed(const T& v, Size bufferSize, void* buffer, Size* actualSize) {
  if (actualSize) *actualSize = (Size)sizeof(T);
  if (!buffer) return noErr;
  if (bufferSize < (Size)sizeof(T)) return errDataSizeMismatch;
  memcpy(buffer, &v, sizeof(T));
  return noErr;
}
// Needs at least sizeof(T) bytes. Any extra bytes are ignored.
template <typename T>
OSStatus getFixed(T* v, Size size, const void* data) {
  if (!data || size < (Size)sizeof(T)) return errDataSizeMismatch;
  memcpy(v, data, sizeof(T));
  return noErr;
}
}  // namespace

// Stores a tagged value on the control. The part code is ignored. Tags that do not fit the
// control's kind are still stored, except the selection tag, which needs an edit field.
OSStatus SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size,
                        const void* data) {
  ControlRef c = controlOf(control);
  if (!c) return errInvalidControl;
  // A negative size, or a non-zero size with null data, is rejected before any tag is handled.
  if (size < 0 || (size > 0 && !data)) return paramErr;
  switch (tag) {
    case kControlFontStyleTag: return getFixed(&c->font, size, data);
    case ZKI_FOURCC('t', 'e', 'x', 't'): {  // edit and static text bytes
      // Edit fields go through setEditText, which counts the change and puts the caret at the end.
      // Static text is replaced directly.
      std::string u = zkigfx::systemBytesToUTF8(data, (size_t)size);
      if (isEdit(c)) setEditText(c, u16FromUTF8(u));
      else c->text = u16FromUTF8(u);
      return noErr;
    }
    case ZKI_FOURCC('c', 'f', 's', 't'):
    // The password tag shares the CFString path and replaces the text. Masking depends only on the
    // control's password flag.
    case kControlEditTextPasswordTag: {
      CFStringRef s = nullptr;
      OSStatus r = getFixed(&s, size, data);
      if (r) return r;
      if (isEdit(c)) setEditText(c, u16(s));
      else c->text = u16(s);
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      if (!isEdit(c)) return errDataNotSupported;
      ControlEditTextSelectionRec sel;
      OSStatus r = getFixed(&sel, size, data);
      if (r) return r;
      // Beyond the text, or at the record's largest value (0 to 32767 is
      // the whole text), the selection ends at the text's end.
      size_t n = c->text.size();
      auto fit = [n](SInt16 v) { return v < 0 || v == 32767 || (size_t)v > n ? n : (size_t)v; };
      c->selStart = fit(sel.selStart);
      c->selEnd = fit(sel.selEnd);
      if (c->selEnd < c->selStart) std::swap(c->selStart, c->selEnd);
      return noErr;
    }
    case ZKI_FOURCC('f', 'l', 't', 'r'): return getFixed(&c->keyFilter, size, data);
    case kControlEditTextLockedTag: {
      Boolean b;
      OSStatus r = getFixed(&b, size, data);
      if (!r) c->locked = b;
      return r;
    }
    case kControlEditTextInlineInputTag: {
      Boolean b;
      OSStatus r = getFixed(&b, size, data);
      if (!r) c->inlineInput = b;
      return r;
    }
    case kControlUserPaneDrawProcTag: return getFixed(&c->drawProc, size, data);
    case kControlUserPaneHitTestProcTag: return getFixed(&c->hitTestProc, size, data);
    // The other user-pane procs are only stored, each in its own slot.
    case kControlUserPaneTrackingProcTag: return getFixed(&c->otherProcs[0], size, data);
    case kControlUserPaneIdleProcTag: return getFixed(&c->otherProcs[1], size, data);
    case kControlUserPaneKeyDownProcTag: return getFixed(&c->otherProcs[2], size, data);
    case kControlUserPaneActivateProcTag: return getFixed(&c->otherProcs[3], size, data);
    case kControlUserPaneFocusProcTag: return getFixed(&c->otherProcs[4], size, data);
    case kControlUserPaneBackgroundProcTag: return getFixed(&c->otherProcs[5], size, data);
    // Goes through SetControlPopupMenuHandle, so the new menu is retained and the old one
    // released.
    case ZKI_FOURCC('m', 'h', 'a', 'n'): {
      MenuRef m = nullptr;
      OSStatus r = getFixed(&m, size, data);
      if (r) return r;
      SetControlPopupMenuHandle(c, m);
      return noErr;
    }
    case kControlPopupButtonMenuIDTag: {
      SInt16 id;
      OSStatus r = getFixed(&id, size, data);
      if (r) return r;
      // The menu ID is stored even when no menu with that ID exists. The current menu is then
      // kept.
      c->menuID = id;
      MenuRef m = GetMenuHandle(id);
      if (m) SetControlPopupMenuHandle(c, m);
      return noErr;
    }
    case kControlLittleArrowsIncrementValueTag: return getFixed(&c->increment, size, data);
    case kControlChasingArrowsAnimatingTag: {
      Boolean b;
      OSStatus r = getFixed(&b, size, data);
      if (!r) c->animating = b;
      return r;
    }
    case kControlPictureHandleTag: {
      PicHandle p;
      OSStatus r = getFixed(&p, size, data);
      if (r) return r;
      // Setting a picture also switches the content type to a picture handle.
      c->content.contentType = kControlContentPictHandle;
      c->content.u.picture = p;
      return noErr;
    }
    case ZKI_FOURCC('c', 'o', 'n', 't'): return getFixed(&c->content, size, data);
    // Accepted and ignored.
    case kControlStaticTextTruncTag: return noErr;
    default: return errDataNotSupported;
  }
}

// Reads a tagged value. The part code is ignored. Most tags go through putFixed, so a null buffer
// reports the size only.
OSStatus GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize,
                        void* buffer, Size* actualSize) {
  ControlRef c = controlOf(control);
  if (!c) return errInvalidControl;
  switch (tag) {
    case kControlFontStyleTag: return putFixed(c->font, bufferSize, buffer, actualSize);
    case ZKI_FOURCC('t', 'e', 'x', 't'): {
      std::string b = zkigfx::utf8ToSystemBytes(textOf(c));
      // The full byte length is always reported. A shorter buffer gets a truncated copy without
      // any error.
      if (actualSize) *actualSize = (Size)b.size();
      if (buffer && bufferSize > 0) memcpy(buffer, b.data(), std::min<size_t>((size_t)bufferSize, b.size()));
      return noErr;
    }
    case ZKI_FOURCC('c', 'f', 's', 't'):
    case kControlEditTextPasswordTag: {
      if (actualSize) *actualSize = (Size)sizeof(CFStringRef);
      if (!buffer) return noErr;
      if (bufferSize < (Size)sizeof(CFStringRef)) return errDataSizeMismatch;
      // Each call builds a new CFString from the current text.
      CFStringRef s = cfstr(c->text);
      memcpy(buffer, &s, sizeof s);
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      if (!isEdit(c)) return errDataNotSupported;
      // Selection offsets above 32767 are reported as 32767 because the record holds SInt16
      // values.
      ControlEditTextSelectionRec sel{(SInt16)std::min<size_t>(c->selStart, 32767),
                                      (SInt16)std::min<size_t>(c->selEnd, 32767)};
      return putFixed(sel, bufferSize, buffer, actualSize);
    }
    case ZKI_FOURCC('f', 'l', 't', 'r'): return putFixed(c->keyFilter, bufferSize, buffer, actualSize);
    case kControlEditTextLockedTag: return putFixed((Boolean)c->locked, bufferSize, buffer, actualSize);
    case kControlEditTextInlineInputTag:
      return putFixed((Boolean)c->inlineInput, bufferSize, buffer, actualSize);
    case kControlUserPaneDrawProcTag: return putFixed(c->drawProc, bufferSize, buffer, actualSize);
    case kControlUserPaneHitTestProcTag:
      return putFixed(c->hitTestProc, bufferSize, buffer, actualSize);
    case ZKI_FOURCC('m', 'h', 'a', 'n'): return putFixed(c->menu, bufferSize, buffer, actualSize);
    case kControlPopupButtonMenuIDTag: return putFixed(c->menuID, bufferSize, buffer, actualSize);
    case kControlLittleArrowsIncrementValueTag:
      return putFixed(c->increment, bufferSize, buffer, actualSize);
    case kControlChasingArrowsAnimatingTag:
      return putFixed((Boolean)c->animating, bufferSize, buffer, actualSize);
    case kControlPictureHandleTag:
      // Null unless the content is a picture handle.
      return putFixed(c->content.contentType == kControlContentPictHandle ? c->content.u.picture
                                                                          : (PicHandle) nullptr,
                      bufferSize, buffer, actualSize);
    case ZKI_FOURCC('c', 'o', 'n', 't'): return putFixed(c->content, bufferSize, buffer, actualSize);
    default: return errDataNotSupported;
  }
}
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tag, Size* maxSize) {
  if (!maxSize) return paramErr;
  *maxSize = 0;
  // Works because every tag reports its size before looking at the null buffer. An unsupported tag
  // leaves 0.
  return GetControlData(control, part, tag, 0, nullptr, maxSize);
}

void SetControlAction(ControlRef control, ControlActionUPP action) {
  if (controlOf(control)) control->action = action;
}
ControlActionUPP GetControlAction(ControlRef control) {
  return controlOf(control) ? control->action : nullptr;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  return controlOf(control) ? control->menu : nullptr;
}
MenuRef GetControlPopupMenuRef(ControlRef control) { return GetControlPopupMenuHandle(control); }
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu) {
  // A dead menu is ignored. Null detaches the current menu. Giving the same menu again does
  // nothing, so its reference count is unchanged.
  if (!controlOf(control) || (menu && !liveMenu(menu))) return;
  if (menu == control->menu) return;
  // The new menu is retained before the old one is released, so handing over menus this way never
  // frees one that is still in use.
  if (menu) RetainMenu(menu);
  if (control->menu) ReleaseMenu(control->menu);
  control->menu = menu;
}
void SetControlPopupMenuRef(ControlRef control, MenuRef menu) { SetControlPopupMenuHandle(control, menu); }

// ---------------------------------------------------------------------------
// Drawing

void Draw1Control(ControlRef control) { drawControl(controlOf(control)); }
void DrawOneControl(ControlRef control) { drawControl(controlOf(control)); }
// The region is ignored; the whole window is redrawn.
void UpdateControls(WindowRef window, RgnHandle) { drawWindow(window); }
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay) {
  if (!controlOf(view)) return errInvalidControl;
  // Only marks the window. Passing false does not clear the flag.
  if (needsDisplay && liveWindow(view->window)) view->window->needsDraw = true;
  return noErr;
}

// ---------------------------------------------------------------------------
// Keyboard focus

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  // Moves the focus to a control in the same window. A null control or kControlFocusNoPart clears
  // it. Each change tells the old control that it has lost focus with a set-focus-part event, and
  // tells the new control which part now has it.
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (control && !controlOf(control)) return errInvalidControl;
  if (control && control->window != window) return paramErr;
  if (part == kControlFocusNoPart || !control) return ClearKeyboardFocus(window);
  if (window->focus == control) return noErr;
  ControlRef old = window->focus;
  window->focus = nullptr;
  // The focus is cleared before the old control is told. A handler may dispose controls or the
  // window, so both are checked again before the new focus is set.
  if (liveControl(old)) sendControlEvent(old, kEventControlSetFocusPart, kControlFocusNoPart, 0);
  if (!liveControl(control) || !liveWindow(window)) return noErr;
  window->focus = control;
  if (isEdit(control)) {
    // An edit field gains focus with its whole text selected.
    control->selStart = 0;
    control->selEnd = control->text.size();
  }
  // A negative part is replaced by the edit-text part for edit fields and by 1 for other controls.
  ControlPartCode p = part < 0 ? (isEdit(control) ? kControlEditTextPart : 1) : part;
  sendControlEvent(control, kEventControlSetFocusPart, p, 0);
  return noErr;
}
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  if (!liveWindow(window)) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  // Only a live focus is reported; otherwise the out pointer stays null.
  if (liveControl(window->focus)) *outControl = window->focus;
  return noErr;
}
OSStatus ClearKeyboardFocus(WindowRef window) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  ControlRef old = window->focus;
  window->focus = nullptr;
  if (liveControl(old)) sendControlEvent(old, kEventControlSetFocusPart, kControlFocusNoPart, 0);
  return noErr;
}
namespace {
// Moves the focus to the next or previous focusable control in preorder, wrapping around. With no
// current focus it starts from the first, or from the last when going backwards. No focusable
// control means no change.
OSStatus stepFocus(WindowRef window, int dir) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  std::vector<ControlRef> v;
  collectFocusable(window->root, v);
  if (v.empty()) return noErr;
  auto it = std::find(v.begin(), v.end(), window->focus);
  size_t i;
  if (it == v.end()) {
    i = dir > 0 ? 0 : v.size() - 1;
  } else {
    size_t at = (size_t)(it - v.begin());
    // Adds 1 to go forward or size-1 to go back, both taken modulo the size. Example: 4 controls
    // with focus at 0 going back gives (0+4+3)%4 = 3, the last one.
    i = (at + v.size() + (size_t)(dir > 0 ? 1 : v.size() - 1)) % v.size();
  }
  return SetKeyboardFocus(window, v[i], kControlFocusNextPart);
}
}  // namespace
OSStatus AdvanceKeyboardFocus(WindowRef window) { return stepFocus(window, 1); }
OSStatus ReverseKeyboardFocus(WindowRef window) { return stepFocus(window, -1); }

// ---------------------------------------------------------------------------
// Tracking and the standard behaviour

namespace zkiui {
// One shared simulated mouse. clickControl fills it for the duration of a click, and TrackControl,
// StillDown and GetMouse read it.
Mouse& mouse() {
  static Mouse m;
  return m;
}
}  // namespace zkiui

namespace {
// The part a control reports when hit without a more specific part.
ControlPartCode usualPart(ControlRef c) {
  switch (c->kind) {
    case kControlKindCheckBox: return kControlCheckBoxPart;
    case kControlKindRadioButton: return kControlRadioButtonPart;
    case kControlKindPopupButton: return kControlMenuPart;
    case kControlKindEditText:
    case kControlKindEditUnicodeText: return kControlEditTextPart;
    case kControlKindLittleArrows: return kControlUpButtonPart;
    case kControlKindPicture: return kControlPicturePart;
    case kControlKindUserPane:
    case kControlKindDataBrowser: return kControlIndicatorPart;
    default: return kControlButtonPart;
  }
}
}  // namespace

// Tracks a simulated press. It hilites the part and calls the action proc once, and once more per
// hold tick. It then applies the kind's outcome: auto-toggling, radio selection or the popup
// choice. Returns kControlNoPart for a release outside or a control disposed meanwhile.
ControlPartCode TrackControl(ControlRef control, Point, ControlActionUPP actionProc) {
  ControlRef c = controlOf(control);
  if (!c) return kControlNoPart;
  Mouse& m = mouse();
  // A part set by the current simulated click wins. Otherwise the kind's usual part is used.
  ControlPartCode part = (m.control == c && m.part) ? m.part : usualPart(c);
  ControlActionUPP action = actionProc ? actionProc : c->action;
  BusyGuard guard(c);
  c->hilite = (UInt16)part;
  if (action) action(c, part);
  if (m.control == c) {
    EventTime start = GetCurrentEventTime();
    UInt32 ticks = m.holdTicks;
    // Each tick takes one from the hold count and moves the clock to start + k/60 s, so tick k
    // lands at a fixed offset from the start however long the action took.
    for (UInt32 k = 1; k <= ticks && liveControl(c); ++k) {
      --m.holdTicks;
      advanceClockSeconds(start + k / 60.0 - GetCurrentEventTime());
      if (action && liveControl(c)) action(c, part);
    }
  }
  if (!liveControl(c)) return kControlNoPart;
  // The hilite is reset only if the action proc did not change it.
  if (c->hilite == (UInt16)part) c->hilite = 0;
  bool outside = m.control == c && m.releaseOutside;
  m.down = false;
  if (outside) return kControlNoPart;
  switch (c->kind) {
    case kControlKindCheckBox:
      // An auto check box toggles between 0 and 1. A mixed box (2) becomes 1.
      if (c->autoToggle) setValue(c, c->value == 1 ? 0 : 1);
      break;
    case kControlKindRadioButton:
      if (c->autoToggle) setValue(c, 1);
      break;
    case kControlKindPopupButton:
      // The popup takes the simulated item choice. Zero or no choice leaves its value unchanged.
      if (m.control == c && m.chooseItem > 0) setValue(c, m.chooseItem);
      break;
    default:
      break;
  }
  return part;
}
ControlPartCode HandleControlClick(ControlRef control, Point startPoint, EventModifiers,
                                   ControlActionUPP actionProc) {
  return TrackControl(control, startPoint, actionProc);
}
// A hidden, disabled or inactive control, or one in such a branch, reports no part. A user pane
// with a hit-test proc decides for itself.
ControlPartCode TestControl(ControlRef control, Point testPoint) {
  ControlRef c = controlOf(control);
  if (!c || !visibleInTree(c) || !PtInRect(testPoint, &c->bounds)) return kControlNoPart;
  if (!enabledInTree(c) || !activeInTree(c)) return kControlNoPart;
  if (c->kind == kControlKindUserPane && c->hitTestProc) return c->hitTestProc(c, testPoint);
  return usualPart(c);
}
namespace {
// Children are searched from last to first, so the most recently embedded control wins where
// controls overlap. A hidden container hides its children. The root itself is never returned.
ControlRef deepest(ControlRef c, Point pt) {
  if (!c || !c->visible || !PtInRect(pt, &c->bounds)) return nullptr;
  for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) {
    ControlRef f = deepest(*it, pt);
    if (f) return f;
  }
  return c->kind == kControlKindRoot ? nullptr : c;
}
}  // namespace
// The control found is returned even when TestControl gives it no part, for example when it is
// disabled.
ControlPartCode FindControl(Point testPoint, WindowRef window, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  if (!liveWindow(window) || !window->root) return kControlNoPart;
  ControlRef c = deepest(window->root, testPoint);
  if (outControl) *outControl = c;
  return c ? TestControl(c, testPoint) : (ControlPartCode)kControlNoPart;
}

Boolean Button(void) { return mouse().down; }
// Each call while held uses up one hold tick and advances the clock by one sixtieth of a second.
// When the ticks run out the button is released. For a release outside, the mouse is moved 100
// pixels above and to the left of the control, vertical first.
Boolean StillDown(void) {
  Mouse& m = mouse();
  if (!m.down) return false;
  if (m.holdTicks == 0) {
    m.down = false;
    if (m.releaseOutside && m.control) m.where = Point{(SInt16)(m.control->bounds.top - 100),
                                                        (SInt16)(m.control->bounds.left - 100)};
    return false;
  }
  --m.holdTicks;
  advanceClockSeconds(1.0 / 60.0);
  return true;
}
// False only when the button is up and the release happened outside. True while held and after a
// release inside.
Boolean WaitMouseUp(void) {
  Boolean down = StillDown();
  if (!down && mouse().releaseOutside) return false;
  return down || !mouse().releaseOutside;
}
void GetMouse(Point* mouseLoc) {
  if (mouseLoc) *mouseLoc = mouse().where;
}

namespace zkiui {

// The default handling of a control click. A data browser handles its row click. An edit field
// only takes focus. Any other control is tracked, then gets kEventControlHit, and then its command
// is sent unless the hit was handled.
OSStatus standardClick(ControlRef c, EventRef event) {
  if (!liveControl(c)) return eventNotHandledErr;
  EventModifiers mods = 0;
  UInt32 m32 = 0;
  // Modifiers are optional; an event without them uses 0.
  if (getParam(event, kEventParamKeyModifiers, typeUInt32, &m32, sizeof m32)) mods = (EventModifiers)m32;
  if (c->kind == kControlKindDataBrowser && mouse().control == c && mouse().browserRow > 0) {
    return clickBrowserRow(c, mouse().browserRow, mouse().browserProperty, mouse().clickCount > 1);
  }
  if (isEdit(c)) {
    if (liveWindow(c->window) && c->window->focus != c)
      SetKeyboardFocus(c->window, c, kControlEditTextPart);
    return noErr;
  }
  BusyGuard guard(c);
  ControlPartCode part = TrackControl(c, mouse().where, nullptr);
  if (part == kControlNoPart || !liveControl(c)) return noErr;
  OSStatus hit = sendControlEvent(c, kEventControlHit, part, mods);
  if (hit == noErr || !liveControl(c)) return noErr;
  UInt32 cmd = c->command;
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  // A popup without its own command uses the chosen item's command ID and carries the menu and
  // item with the command.
  if (c->kind == kControlKindPopupButton) {
    menu = c->menu;
    item = (MenuItemIndex)c->value;
    MenuCommand mc = 0;
    if (!cmd && GetMenuItemCommandID(menu, item, &mc) == noErr) cmd = mc;
  }
  // A radio button without a command uses its group's command.
  if (!cmd && c->kind == kControlKindRadioButton && radioGroupOf(c)) cmd = radioGroupOf(c)->command;
  if (cmd) sendCommand(&c->target, cmd, kHICommandFromControl, c, menu, item);
  return noErr;
}

// Simulates a click on a control's center by filling the shared mouse and sending
// kEventControlClick. The previous mouse state is restored afterwards with the button forced up.
// The handlers' result is discarded, so any live control gives noErr.
OSStatus clickControl(ControlRef c, const ZKIClickOptions& o, SInt32 chooseItem, UInt32 browserRow,
                      DataBrowserPropertyID browserProperty) {
  if (!liveControl(c)) return kZKIDriverNoControlErr;
  noteModalClick(c);
  Acting acting(c);
  Mouse saved = mouse();
  Mouse& m = mouse();
  m.down = true;
  m.where = Point{(SInt16)((c->bounds.top + c->bounds.bottom) / 2),
                  (SInt16)((c->bounds.left + c->bounds.right) / 2)};
  // Milliseconds are rounded up to whole sixtieths of a second. Example: 100 ms gives
  // (6000+999)/1000 = 6 ticks, 10 ms gives 1, and 0 gives none.
  m.holdTicks = (UInt32)((o.holdMilliseconds * 60 + 999) / 1000);
  m.releaseOutside = o.releaseOutside;
  m.control = c;
  m.part = o.part ? o.part : usualPart(c);
  m.chooseItem = chooseItem;
  m.clickCount = o.doubleClick ? 2 : 1;
  m.browserRow = browserRow;
  m.browserProperty = browserProperty;
  OSStatus r = sendControlEvent(c, kEventControlClick, m.part, o.modifiers);
  mouse() = saved;
  mouse().down = false;
  (void)r;
  return noErr;
}

// Applies up to 64 UTF-16 units of typed text to an edit field, one unit at a time through the key
// filter. Tab, Return, Enter and Escape end the batch, so any units after them are dropped.
OSStatus standardText(ControlRef c, EventRef event) {
  if (!liveControl(c) || !isEdit(c)) return eventNotHandledErr;
  UniChar chars[64];
  ByteCount size = 0;
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr,
                        sizeof chars, &size, chars) != noErr)
    return eventNotHandledErr;
  UInt32 mods = 0;
  EventRef raw = nullptr;
  // Modifiers come from the raw keyboard event inside the text event, when it has one; Shift-Tab
  // moves the focus backwards.
  if (getParam(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &raw, sizeof raw) && raw)
    getParam(raw, kEventParamKeyModifiers, typeUInt32, &mods, sizeof mods);
  size_t n = std::min<size_t>(size / sizeof(UniChar), 64);
  BusyGuard guard(c);
  for (size_t i = 0; i < n && liveControl(c); ++i) {
    UniChar ch = chars[i];
    if (c->keyFilter) {
      SInt16 keyCode = 0, charCode = (SInt16)ch;
      EventModifiers em = (EventModifiers)mods;
      // A filter can block a unit or rewrite it. The key code it sees is always 0.
      if (c->keyFilter(c, &keyCode, &charCode, &em) == kControlKeyFilterBlockKey) continue;
      ch = (UniChar)charCode;
    }
    if (!liveControl(c)) break;
    WindowRef w = c->window;
    size_t len = c->text.size();
    switch (ch) {
      case kTabCharCode:
        if (mods & shiftKey) ReverseKeyboardFocus(w);
        else AdvanceKeyboardFocus(w);
        return noErr;
      case kReturnCharCode:
      case kEnterCharCode:
        // Return and Enter press the default button only if it is live and clickable; either way
        // the key is consumed.
        if (liveWindow(w) && liveControl(w->defaultButton) && ZKIIsControlClickable(w->defaultButton))
          clickControl(w->defaultButton, ZKIClickOptions());
        return noErr;
      case kEscapeCharCode:
        if (liveWindow(w) && liveControl(w->cancelButton) && ZKIIsControlClickable(w->cancelButton))
          clickControl(w->cancelButton, ZKIClickOptions());
        return noErr;
      case kBackspaceCharCode:
        if (c->locked) break;
        // With an empty selection, Backspace first extends the selection one unit back and then
        // deletes it. Delete does the same one unit forward. Both do nothing at the start or end
        // of the text, and in a locked field.
        if (c->selStart == c->selEnd && c->selStart > 0) c->selStart--;
        insertText(c, u"");
        break;
      case kDeleteCharCode:
        if (c->locked) break;
        if (c->selStart == c->selEnd && c->selEnd < len) c->selEnd++;
        insertText(c, u"");
        break;
      case kLeftArrowCharCode:
        // The arrows collapse the selection. Left and right move an empty selection by one unit,
        // otherwise the caret lands on the matching end. Up and down jump to the start or end.
        c->selStart = c->selEnd = c->selStart == c->selEnd && c->selStart > 0 ? c->selStart - 1 : c->selStart;
        break;
      case kRightArrowCharCode:
        c->selStart = c->selEnd = c->selStart == c->selEnd && c->selEnd < len ? c->selEnd + 1 : c->selEnd;
        break;
      case kUpArrowCharCode:
        c->selStart = c->selEnd = 0;
        break;
      case kDownArrowCharCode:
        c->selStart = c->selEnd = len;
        break;
      default:
        // Control characters other than line feed are ignored.
        if (ch < 32 && ch != kLineFeedCharCode) break;
        insertText(c, std::u16string(1, (char16_t)ch));
    }
  }
  return noErr;
}

// Replaces the edit field's selection with the scrap's text flavor, converted from system bytes.
// An empty or missing flavor changes nothing but still counts as handled.
OSStatus standardPaste(ControlRef c) {
  if (!liveControl(c) || !isEdit(c)) return eventNotHandledErr;
  ScrapRef scrap = nullptr;
  if (GetCurrentScrap(&scrap) != noErr) return noErr;
  Size n = 0;
  // The size is read first so the buffer holds exactly the stored bytes.
  if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &n) != noErr || n <= 0) return noErr;
  std::string bytes((size_t)n, '\0');
  GetScrapFlavorData(scrap, kScrapFlavorTypeText, &n, &bytes[0]);
  insertText(c, u16FromUTF8(zkigfx::systemBytesToUTF8(bytes.data(), (size_t)n)));
  return noErr;
}

// Runs the default behaviour at the end of an unhandled control chain. Only control clicks,
// Unicode text input and the paste command are handled. Every other event, and any target that is
// not a live control, gives eventNotHandledErr.
OSStatus standardBehaviour(EventRef e, EventTargetRef target) {
  if (!target || target->kind != OpaqueEventTargetRef::kControl) return eventNotHandledErr;
  ControlRef c = (ControlRef)target->owner;
  if (!liveControl(c)) return eventNotHandledErr;
  if (e->eventClass == kEventClassControl && e->eventKind == kEventControlClick)
    return standardClick(c, e);
  if (e->eventClass == kEventClassTextInput && e->eventKind == kEventTextInputUnicodeForKeyEvent)
    return standardText(c, e);
  if (e->eventClass == kEventClassCommand && e->eventKind == kEventCommandProcess) {
    HICommand cmd = {};
    if (getParam(e, kEventParamDirectObject, typeHICommand, &cmd, sizeof cmd) &&
        cmd.commandID == kHICommandPaste)
      return standardPaste(c);
  }
  return eventNotHandledErr;
}

}  // namespace zkiui
