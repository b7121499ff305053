/*
 * Builds the Carbon windows of the mixed-media pane: a base view controller that loads a nib
 * window, installs one event handler on it and lays out one popup per option of an entry model, a
 * main window whose data-browser table lists the entries, and editor windows for page ranges,
 * blank pages and covers. The main window opens each editor, keeps it in its list and deletes it
 * only when the editor posts an editor-closed event back, so no editor deletes itself. Editors
 * copy popup values into their model only on save, and a new or duplicated entry goes to the
 * controller through AddRange, which takes ownership. Popups end with a document-default item,
 * except the cover option's, read back as kQBDocumentDefault.
 */
#include "QBViewControllers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CarbonCore/Gestalt.h"
#include "ControlUtils.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "PPDItemWrappers.h"
#include "PPDMenuUtils.h"
#include "PPDXBooleanControl.h"
#include "PPDXPopupControl.h"
#include "QBMainEntryController.h"
#include "UI_ZKIAlert.h"
#include "ZKIPPD.h"

namespace {

// The starting title width; createMenu's title area grows from here to the widest option name and
// is capped at half the popup width.
const SInt16 kPopupTitleWidth = 110;  // the least title area
// Distance from one popup's top to the next; each popup is 20 tall, leaving 10 between rows.
const SInt16 kPopupRowHeight = 30;
// Up to five popups go in one column; a sixth starts the second column back at the first row.
const SInt16 kPopupsPerColumn = 5;
// The popups' left and right edges: one column, or the first and the
// second of two.
const SInt16 kPopupLeft = 30, kPopupRight = 620;
// With two columns each popup is 280 wide (310 - 30); with one it is 590 (620 - 30).
const SInt16 kFirstColumnRight = 310, kSecondColumnLeft = 340;
// Lengths passed to QBLimit when the chapters field, the blank page field and the page list field
// are read.
const size_t kChaptersFieldLimit = 498;
const size_t kBlankPageLimit = 63;
const size_t kPageListLimit = 4096;
// GetTextWidth measures no more than this many characters of a column title.
const CFIndex kMeasuredCharacters = 500;
// The option whose popup has no document-default item and starts at its
// second item.
const char kCoverOptionKeyword[] = "*ZKQBCover";
// Popups whose last item is the document-default item carry this reference.
char gDefaultItemMark = 0;
// The address of gDefaultItemMark is unique, so a popup whose reference equals it was given a
// default item by createMenu; any other reference, 0 included, means the popup has none.
const SRefCon kHasDefaultItem = &gDefaultItemMark;

// Each caller in this file releases the string it gets back whenever it is not null.
CFStringRef CF(std::string const& text) { return QBCreateCFString(text); }

// The option keyword and selection of a popup's current item for the
// constraint check.
QBField FieldOf(PPDXControl* option, SInt32 value) {
  QBField field;
  // A null option gives a default-constructed field, which the constraint check still receives.
  if (!option) return field;
  field.key = option->Keyword() ? option->Keyword() : "";
  // The value passed may be kQBDocumentDefault when the default item is selected;
  // QBSelectionKeyword turns it into the field's value.
  field.value = QBSelectionKeyword(option, value);
  return field;
}

// Looks up controls by the pane's own signature and the given id; null when the window has no such
// control.
ControlRef FindIn(WindowRef window, SInt32 id) { return FindControlInWindow(window, kQBControlSignature, id); }

// Walks up the super-control chain for at most 8 steps, so a control nested deeper than that under
// the container counts as outside; a failed GetSuperControl also ends with false. Example: a radio
// button embedded in a group matches the group at depth 1.
bool IsOrInside(ControlRef control, ControlRef container) {
  for (int depth = 0; control && depth < 8; ++depth) {
    if (control == container) return true;
    ControlRef super = nullptr;
    if (GetSuperControl(control, &super) != noErr) return false;
    control = super;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// QBViewController

QBViewController::QBViewController(QBMainEntryController* controller, QBMainViewController* parent)
    : mController(controller),
      mParent(parent),
      mHandler(nullptr),
      mHandlerUPP(nullptr),
      mModel(nullptr),
      mWindow(nullptr),
      mPopupOffset(0),
      mNib(nullptr),
      mTitleWidth(kPopupTitleWidth) {}

// Popups are disposed while the window still holds them, and the event handler is removed before
// its UPP is freed since the UPP is what the handler calls through.
QBViewController::~QBViewController() {
  DisposePopups(mPopups);
  if (mHandler) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
  if (mWindow && ZKIIsValidWindow(mWindow)) DisposeWindow(mWindow);
  mWindow = nullptr;
  if (mNib) DisposeNibReference(mNib);
  mNib = nullptr;
  // Reports the end of the constraint set that the editor created for its model when it opened; a
  // subclass that already did so clears mModel first.
  if (mController && mModel) mController->DeleteConstraintSet(mModel);
}

// Skips null slots and controls no longer valid, then empties the vector so a second call does
// nothing.
void QBViewController::DisposePopups(std::vector<ControlRef>& popups) {
  for (ControlRef popup : popups)
    if (popup && ZKIIsValidControl(popup)) DisposeControl(popup);
  popups.clear();
}

// Without a bundle argument the controller's bundle is used; paramErr when neither is present. A
// window-creation call that succeeds yet yields no window is reported as memFullErr. The handler
// gets this object as its user data, which the static EventHandler casts back. On failure the nib
// reference already made is left for the destructor to release.
OSStatus QBViewController::OpenNibWindow(CFStringRef nibName, CFStringRef windowName, EventTypeSpec const* events,
                                         ItemCount count, CFBundleRef bundle) {
  if (!bundle && mController) bundle = mController->GetBundleRef();
  if (!bundle) return paramErr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, nibName, &mNib);
  if (status != noErr) return status;
  status = CreateWindowFromNib(mNib, windowName, &mWindow);
  if (status != noErr || !mWindow) return status != noErr ? status : OSStatus(memFullErr);
  mHandlerUPP = NewEventHandlerUPP(EventHandler);
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerUPP, count, events, this, &mHandler);
}

// Null when the window is missing or holds no control with that id.
ControlRef QBViewController::Find(SInt32 id) const { return FindIn(mWindow, id); }

// Empty when the field is missing or its text cannot be read; the copied CFString is released
// after conversion and the UTF-8 text is cut by QBLimit to the given limit.
std::string QBViewController::FieldText(SInt32 id, size_t limit) const {
  ControlRef field = Find(id);
  if (!field) return std::string();
  CFStringRef text = nullptr;
  if (GetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr)
    return std::string();
  std::string utf8 = QBUTF8(text);
  if (text) CFRelease(text);
  return QBLimit(utf8, limit);
}

// A text that yields no CFString leaves the field as it was.
void QBViewController::SetFieldText(SInt32 id, std::string const& text) {
  ControlRef field = Find(id);
  if (!field) return;
  CFStringRef string = CF(text);
  if (string) {
    SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof string, &string);
    CFRelease(string);
  }
}

// 0 means the popup has no document-default item; otherwise the item is the popup's maximum,
// because createMenu appends it last and sets the maximum to the item count. Example: three
// choices plus the default item give a maximum of 4, so item 4 is the default.
MenuItemIndex QBViewController::DefaultItem(ControlRef popup) {
  if (!popup || GetControlReference(popup) != kHasDefaultItem) return 0;
  return static_cast<MenuItemIndex>(GetControl32BitMaximum(popup));
}

// Menu item indices pass through unchanged except the default item, which becomes
// kQBDocumentDefault. Example: in a four-item popup with a default item, item 4 reads as
// kQBDocumentDefault and item 2 as 2.
SInt32 QBViewController::PopupValue(ControlRef popup) {
  SInt32 item = GetControl32BitValue(popup);
  MenuItemIndex byDefault = DefaultItem(popup);
  return (byDefault && item == byDefault) ? kQBDocumentDefault : item;
}

// The inverse direction: kQBDocumentDefault selects the last item, and any other stored value is
// turned into an item index by QBOptionPosition.
void QBViewController::ShowValue(ControlRef popup, SInt32 value) {
  if (value == kQBDocumentDefault)
    value = GetControl32BitMaximum(popup);
  else
    value = QBOptionPosition(value);
  SetControl32BitValue(popup, value);
}

// Builds the popups of the editor's own model inside the pane, then shows the values the model
// already holds.
void QBViewController::populateControlsPane(ControlRef pane) {
  populateControlsPaneWithModel(pane, mModel, mPopups);
  updateMenuSettings(mModel, mPopups);
}

// Moves each direct subcontrol of the root whose top is at or below `below` by delta, except those
// in keep; embedded controls move with their container. The content region then grows by delta.
// Example: pane bottom 200, delta 100: a button whose top is 210 moves to 310 and the window gets
// 100 taller.
void QBViewController::GrowBelow(SInt16 below, SInt16 delta, std::vector<ControlRef> const& keep) {
  if (!mWindow || delta == 0) return;
  ControlRef root = nullptr;
  UInt16 count = 0;
  if (GetRootControl(mWindow, &root) != noErr || CountSubControls(root, &count) != noErr) return;
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef control = nullptr;
    if (GetIndexedSubControl(root, i, &control) != noErr || !control) continue;
    if (std::find(keep.begin(), keep.end(), control) != keep.end()) continue;
    Rect bounds;
    GetControlBounds(control, &bounds);
    if (bounds.top < below) continue;
    OffsetRect(&bounds, 0, delta);
    SetControlBounds(control, &bounds);
  }
  Rect content;
  if (GetWindowBounds(mWindow, kWindowContentRgn, &content) == noErr) {
    content.bottom = static_cast<SInt16>(content.bottom + delta);
    SetWindowBounds(mWindow, kWindowContentRgn, &content);
  }
}

SInt16 QBViewController::populateControlsPaneWithModel(ControlRef pane, QBDataModel* model,
                                                       std::vector<ControlRef>& popups) {
  DisposePopups(popups);
  if (!pane || !model) return 0;
  SInt32 n = model->GetNumPPDControls();
  Rect paneBounds;
  GetControlBounds(pane, &paneBounds);
  // Example: 1 option gives 0, 3 give 100, 0 give -50, and five or more give 150.
  SInt16 delta = static_cast<SInt16>(n < 5 ? 50 * n - 50 : 150);
  // A pane never shrinks below nothing.
  SInt16 height = static_cast<SInt16>(paneBounds.bottom - paneBounds.top);
  // Example: a pane 40 tall with no options would get -50, clamped to -40 so the pane ends with
  // zero height.
  if (delta < -height) delta = static_cast<SInt16>(-height);
  // The pane itself is kept out of the move because it is resized in place just below.
  GrowBelow(paneBounds.bottom, delta, {pane});
  paneBounds.bottom = static_cast<SInt16>(paneBounds.bottom + delta);
  SetControlBounds(pane, &paneBounds);

  // More than kPopupsPerColumn options switch to two narrower columns.
  bool twoColumns = n > kPopupsPerColumn;
  SInt16 popupWidth = static_cast<SInt16>(twoColumns ? kFirstColumnRight - kPopupLeft : kPopupRight - kPopupLeft);
  // The titles are drawn in the system font, the pane's.
  mTitleWidth = kPopupTitleWidth;
  for (SInt32 i = 0; i < n; ++i) {
    PPDXControl* option = model->GetPPDControl(i);
    CFStringRef name = option ? option->CFStringUserName() : nullptr;
    if (name) mTitleWidth = std::max(mTitleWidth, ControlTextWidth(pane, name));
  }
  // Example: two columns give a 280-wide popup, so the title area is at most 140 even if a name
  // measures wider.
  mTitleWidth = std::min(mTitleWidth, static_cast<SInt16>(popupWidth / 2));

  // The first row starts 30 below the pane's top plus any offset an editor set beforehand, such as
  // the page-range editor's 50.
  SInt16 firstTop = static_cast<SInt16>(paneBounds.top + mPopupOffset + 30);
  for (SInt32 i = 0; i < n; ++i) {
    // Example: option 6 (i = 6) is row 1 of the second column, its top at firstTop + 30, its left
    // at 340.
    SInt32 row = i < kPopupsPerColumn ? i : (i - kPopupsPerColumn);
    bool second = i >= kPopupsPerColumn;
    Rect rect;
    rect.top = static_cast<SInt16>(firstTop + kPopupRowHeight * row);
    rect.bottom = static_cast<SInt16>(rect.top + 20);
    rect.left = second ? kSecondColumnLeft : kPopupLeft;
    rect.right = static_cast<SInt16>(rect.left + popupWidth);
    ControlRef popup = createMenu(model->GetPPDControl(i), rect, pane);
    if (popup) {
      // Every pane numbers its popups from kQBFirstPopupID, which is why the cover sheet renumbers
      // its back pane afterwards.
      ControlID id = {kQBControlSignature, kQBFirstPopupID + i};
      SetControlID(popup, &id);
    }
    // A failed popup is still pushed as null so that popup i always lines up with option i of the
    // model, which ReadPopups and updateMenuSettings rely on.
    popups.push_back(popup);
  }
  return delta;
}

// Output format 2 gives the main bundle's "Preserve Document Setting" text; every other format
// gives the localized "Document Default".
std::string QBViewController::DocumentDefaultText() const {
  if (mController && mController->GetOutputFormat() == kQBOutputPreserve)
    return QBMainBundleText("Preserve Document Setting", std::string::npos);
  return QBLocalized("Document Default");
}

// Popup options take their choices from SetupMenuFromPPDControl; a boolean option gets two items,
// false first and true second, so item 1 is false and item 2 true. Other option types get no
// items.
void QBViewController::AppendOptionItems(MenuRef menu, PPDXControl* option) {
  if (!menu || !option) return;
  if (option->Type() == kPopupControl) {
    SetupMenuFromPPDControl(*static_cast<PPDXPopupControl*>(option), menu);
  } else if (option->Type() == kBooleanControl) {
    PPDXBooleanControl* boolean = static_cast<PPDXBooleanControl*>(option);
    for (char const* text : {boolean->FalseDisplayText(), boolean->TrueDisplayText()}) {
      CFStringRef item = CF(QBPPDText(text));
      AppendMenuItemTextWithCFString(menu, item ? item : CFSTR(""), 0, 0, nullptr);
      if (item) CFRelease(item);
    }
  }
}

// Null without an option or a window. The menu is filled first, the default item appended last,
// and only then are the limits and initial value set, so the maximum always matches the final item
// count.
ControlRef QBViewController::createMenu(PPDXControl* option, Rect const& rect, ControlRef pane) {
  if (!option || !mWindow) return nullptr;
  ControlRef popup = nullptr;
  if (CreatePopupButtonControl(mWindow, &rect, option->CFStringUserName(), -12345, false, mTitleWidth,
                               teFlushLeft, normal, &popup) != noErr ||
      !popup)
    return nullptr;
  MenuRef menu = GetControlPopupMenuHandle(popup);
  AppendOptionItems(menu, option);
  bool coverOption = option->Keyword() && strcmp(option->Keyword(), kCoverOptionKeyword) == 0;
  // The cover option, and any popup without a menu, gets no default item, so DefaultItem returns 0
  // for it.
  if (menu && !coverOption) {
    CFStringRef item = CF(DocumentDefaultText());
    AppendMenuItemTextWithCFString(menu, item, 0, 0, nullptr);
    if (item) CFRelease(item);
    SetControlReference(popup, kHasDefaultItem);
  }
  SInt32 count = menu ? CountMenuItems(menu) : 0;
  // An empty menu gets the range 0 to 0.
  SetControl32BitMinimum(popup, count > 0 ? 1 : 0);
  SetControl32BitMaximum(popup, count);
  // An option nobody touched stays at the document default and is not sent;
  // the entry's own values, when it has any, are shown afterwards.
  SInt32 initial = 1;
  // Example: a cover option with three items starts at item 2; with fewer than two items it stays
  // at item 1.
  if (coverOption && count >= 2)
    initial = 2;
  else if (DefaultItem(popup))
    initial = count;
  SetControl32BitValue(popup, initial);
  // A name longer than the title's area ends with an ellipsis.
  if (CFStringRef name = option->CFStringUserName()) SetPopupTitleFitting(popup, name, mTitleWidth);
  // Embedding happens after sizing so the popup sits inside the pane the caller passed.
  if (pane) EmbedControl(popup, pane);
  return popup;
}

// A model without saved values keeps the initial items createMenu chose. Popup i shows option i of
// the model; kQBNoValue leaves that popup at its initial item.
void QBViewController::updateMenuSettings(QBDataModel* model, std::vector<ControlRef>& popups) {
  if (!model || model->GetNumSavedValues() == 0) return;
  for (size_t i = 0; i < popups.size(); ++i) {
    ControlRef popup = popups[i];
    if (!popup) continue;
    SInt32 value = model->GetControlValue(static_cast<SInt32>(i));
    if (value != kQBNoValue) ShowValue(popup, value);
  }
}

// Same as updateMenuSettings.
void QBViewController::UpdateTheseControls(QBDataModel* model, std::vector<ControlRef>& popups) {
  updateMenuSettings(model, popups);
}

// Only the editor's own model has its popups here; any other model gives null, which makes
// ProcessMenuHit decline the hit.
std::vector<ControlRef>* QBViewController::GetControlArrayForModel(QBDataModel* model) {
  return model == mModel ? &mPopups : nullptr;
}

// Each popup's value goes to the option of the same index; a null slot leaves that option's stored
// value untouched.
void QBViewController::ReadPopups(QBDataModel* model, std::vector<ControlRef>& popups) {
  if (!model) return;
  for (size_t i = 0; i < popups.size(); ++i) {
    ControlRef popup = popups[i];
    if (popup) model->SetControlValue(static_cast<SInt32>(i), PopupValue(popup));
  }
}

// Uses the popup list of the current model only; other models are handled by the cover sheet's own
// override.
OSStatus QBViewController::ProcessMenuHit(ControlRef popup) {
  std::vector<ControlRef>* popups = GetControlArrayForModel(mModel);
  return popups ? CheckPopupChoice(mModel, *popups, popup) : OSStatus(eventNotHandledErr);
}

OSStatus QBViewController::CheckPopupChoice(QBDataModel* model, std::vector<ControlRef> const& popups,
                                            ControlRef popup) {
  // The value reaches the entry when the editor saves it, so that an entry
  // closed without saving, or saved as a copy, stays as it was.
  if (!model) return eventNotHandledErr;
  // A popup outside the given list returns eventNotHandledErr, which lets the cover sheet try the
  // front list and then the back one.
  auto it = std::find(popups.begin(), popups.end(), popup);
  if (it == popups.end()) return eventNotHandledErr;
  SInt32 index = static_cast<SInt32>(it - popups.begin());
  // The check gets a single field, the option's keyword and its chosen value, and this editor as
  // the view; its result is not used here.
  if (mController) mController->CheckPPDChoice({FieldOf(model->GetPPDControl(index), PopupValue(popup))}, this);
  return noErr;
}

// Null for the main window itself, which has no parent, or when the parent has no window.
EventTargetRef QBViewController::GetMainWindowTarget() const {
  WindowRef main = mParent ? mParent->Window() : nullptr;
  return main ? GetWindowEventTarget(main) : nullptr;
}

// Posts rather than sends, so the editor's own handler returns before the main window deletes the
// editor. The event is aimed at the main window through kEventParamPostTarget; the queue keeps its
// own reference, so releasing it after posting is fine.
void QBViewController::sendParentCloseEvent() {
  EventTargetRef target = GetMainWindowTarget();
  if (!target) return;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kQBEventClassEditor, kQBEventEditorClosed, GetCurrentEventTime(), kEventAttributeNone,
                  &event) != noErr)
    return;
  QBViewController* self = this;
  // The editor travels as a whole pointer.
  SetEventParameter(event, kQBEventParamEditor, typeSInt32, sizeof self, &self);
  SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  ReleaseEvent(event);
}

// The static trampoline the toolbox calls; HandleEvent is virtual, so the main window can
// intercept its own event class before the base handling.
OSStatus QBViewController::EventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  QBViewController* view = static_cast<QBViewController*>(userData);
  return view ? view->HandleEvent(event) : OSStatus(eventNotHandledErr);
}

// Command events go to ProcessCommand with their command ID and control hits to ProcessControlHit;
// anything else, or a parameter that cannot be read, returns eventNotHandledErr so the standard
// handlers get it.
OSStatus QBViewController::HandleEvent(EventRef event) {
  if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    return ProcessCommand(command.commandID);
  }
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef control = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                          &control) != noErr)
      return eventNotHandledErr;
    return ProcessControlHit(control);
  }
  return eventNotHandledErr;
}

// The base controller handles no commands.
OSStatus QBViewController::ProcessCommand(UInt32) { return eventNotHandledErr; }

// Hits on this window's option popups go to the constraint check; other hits are left to
// subclasses or the standard handler.
OSStatus QBViewController::ProcessControlHit(ControlRef control) {
  if (std::find(mPopups.begin(), mPopups.end(), control) != mPopups.end()) return ProcessMenuHit(control);
  return eventNotHandledErr;
}

// Lets through digits, '.', ',', '-' and character code 8 (backspace); every other key, arrow keys
// among them, is blocked, as is a call without a character code.
ControlKeyFilterResult QBPageKeyFilter(ControlRef, SInt16*, SInt16* charCode, EventModifiers*) {
  if (!charCode) return kControlKeyFilterBlockKey;
  SInt16 c = *charCode;
  if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == 8) return kControlKeyFilterPassKey;
  return kControlKeyFilterBlockKey;
}

// ---------------------------------------------------------------------------
// QBMainViewController

QBMainViewController::QBMainViewController(QBMainEntryController* controller, CFBundleRef bundle)
    : QBViewController(controller, nullptr),
      mBundle(bundle),
      mPlainStyle(nullptr),
      mItalicStyle(nullptr),
      mBrowser(nullptr),
      mCoverMask(0),
      mBlankMask(0),
      mRangeMask(0) {}

// Editors go first, since each refers back to this window and the controller. The browser's
// callbacks are emptied and its reference cleared so a late callback finds no view and returns.
// The base destructor later disposes the window itself.
QBMainViewController::~QBMainViewController() {
  CloseEditors();
  if (mBrowser && ZKIIsValidControl(mBrowser)) {
    DataBrowserCallbacks none;
    InitDataBrowserCallbacks(&none);
    SetDataBrowserCallbacks(mBrowser, &none);
    SetControlReference(mBrowser, 0);
  }
  if (mPlainStyle) ATSUDisposeStyle(mPlainStyle);
  if (mItalicStyle) ATSUDisposeStyle(mItalicStyle);
}

OSStatus QBMainViewController::OpenUI() {
  // The italic style is used for the first row, the plain one for the entry rows and for measuring
  // column titles.
  ATSUCreateStyle(&mPlainStyle);
  ATSUCreateStyle(&mItalicStyle);
  if (mItalicStyle) {
    Boolean italic = true;
    ATSUAttributeTag tags[] = {kATSUQDItalicTag};
    ByteCount sizes[] = {sizeof italic};
    ATSUAttributeValuePtr values[] = {&italic};
    ATSUSetAttributes(mItalicStyle, 1, tags, sizes, values);
  }
  // Without a controller there is nothing to list, and paramErr is returned before any window is
  // made.
  if (!mController) return paramErr;
  if (!mBundle) mBundle = mController->GetBundleRef();
  static const EventTypeSpec events[] = {{kEventClassCommand, kEventCommandProcess},
                                         {kEventClassControl, kEventControlHit},
                                         {kQBEventClassEditor, kQBEventEditorClosed}};
  OSStatus status = OpenNibWindow(CFSTR("QBMainWindow"), CFSTR("Quilbo"), events, GetEventTypeCount(events), mBundle);
  if (status != noErr) return status;

  mBrowser = Find(kQBEntryTable);
  if (mBrowser) {
    // Set before the callbacks are installed, because each static callback reads the view back
    // from this reference.
    SetControlReference(mBrowser, reinterpret_cast<SRefCon>(this));
    // Removes the nib's column with that property id before the real columns are added.
    RemoveDataBrowserTableViewColumn(mBrowser, ZKI_FOURCC('d', 'u', 'm', 'y'));
    InstallDataBrowserCallbacks();
    SetupBrowserColumns();
    DataBrowserItemID first = kQBFirstRowID;
    // The first row shows the body's defaults; entry rows are added later by Restore and
    // AppendRow, with ids of slot + 1.
    AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &first, kDataBrowserItemNoProperty);
  }
  UpdateCoversButton();
  ShowWindow(mWindow);
  return noErr;
}

// ItemData supplies cell text, Notification turns a double click into an edit, and DrawItem draws
// every column, since all columns are of the custom type.
void QBMainViewController::InstallDataBrowserCallbacks() {
  if (!mBrowser) return;
  DataBrowserCallbacks callbacks;
  InitDataBrowserCallbacks(&callbacks);
  callbacks.u.v1.itemDataCallback = ItemData;
  callbacks.u.v1.itemNotificationCallback = Notification;
  SetDataBrowserCallbacks(mBrowser, &callbacks);
  DataBrowserCustomCallbacks custom;
  InitDataBrowserCustomCallbacks(&custom);
  custom.u.v1.drawItemCallback = DrawItem;
  SetDataBrowserCustomCallbacks(mBrowser, &custom);
}

// Lays out at most 500 characters as one run in the given style and returns the width (after minus
// before) converted from Fixed; 0 for a null or empty string or a failed layout.
SInt16 QBMainViewController::GetTextWidth(CFStringRef text, ATSUStyle style) const {
  if (!text) return 0;
  CFIndex length = std::min(CFStringGetLength(text), kMeasuredCharacters);
  if (length <= 0) return 0;
  std::vector<UniChar> chars(static_cast<size_t>(length));
  CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
  ATSUTextLayout layout = nullptr;
  UniCharCount run = static_cast<UniCharCount>(length);
  ATSUStyle styles[] = {style};
  if (ATSUCreateTextLayoutWithTextPtr(chars.data(), 0, run, run, 1, &run, styles, &layout) != noErr) return 0;
  ATSUTextMeasurement before = 0, after = 0, ascent = 0, descent = 0;
  ATSUGetUnjustifiedBounds(layout, 0, run, &before, &after, &ascent, &descent);
  ATSUDisposeTextLayout(layout);
  return static_cast<SInt16>(ZKIFixedToInt(after - before));
}

// For a popup, the localized name of its default keyword, or empty when it has none; for any other
// option, the option's user name.
std::string QBMainViewController::GetDefaultValue(PPDXControl* option) const {
  if (!option) return std::string();
  if (option->Type() == kPopupControl) {
    PPDXPopupControl* popup = static_cast<PPDXPopupControl*>(option);
    char const* keyword = popup->GetDefaultKeyword();
    CFStringRef name = keyword ? popup->GetKeywordCFLocalName(keyword) : nullptr;
    return name ? QBUTF8(name) : std::string();
  }
  return QBUTF8(option->CFStringUserName());
}

void QBMainViewController::SetupBrowserColumns() {
  if (!mBrowser || !mController) return;
  SetDataBrowserSelectionFlags(mBrowser, 15);
  ZKIPPD* ppd = mController->GetPPDManager();
  mFirstRow.clear();
  // Each column gets a fixed width, the title's width plus 20, with minimum and maximum equal so
  // the column cannot be resized; columns are appended in the order added.
  auto addColumn = [&](DataBrowserPropertyID property, CFStringRef title) {
    DataBrowserListViewColumnDesc column;
    memset(&column, 0, sizeof column);
    column.propertyDesc.propertyID = property;
    column.propertyDesc.propertyType = kDataBrowserCustomType;
    column.propertyDesc.propertyFlags = kDataBrowserDefaultPropertyFlags;
    column.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    UInt16 width = static_cast<UInt16>(GetTextWidth(title, mPlainStyle) + 20);
    column.headerBtnDesc.minimumWidth = width;
    column.headerBtnDesc.maximumWidth = width;
    column.headerBtnDesc.titleString = title;
    AddDataBrowserListViewColumn(mBrowser, &column, 0xFFFFFFFFu);
    SetDataBrowserTableViewNamedColumnWidth(mBrowser, property, width);
  };
  CFStringRef pageTitle = CF(QBLocalized("Page Range"));
  addColumn(kQBPageColumn, pageTitle);
  if (pageTitle) CFRelease(pageTitle);
  // mFirstRow is indexed by property minus kQBPageColumn, so its first entry belongs to the page
  // column.
  mFirstRow.push_back(QBLocalized("Body"));

  std::vector<PPDXControl*> columns = QBMainEntryController::OptionColumns(ppd);
  for (size_t i = 0; i < columns.size(); ++i) {
    // Option column i has property kQBPageColumn + 1 + i, and its first-row text is the option's
    // default.
    addColumn(kQBPageColumn + 1 + static_cast<UInt32>(i), columns[i]->CFStringUserName());
    mFirstRow.push_back(GetDefaultValue(columns[i]));
  }
  // Each kind's mask of the option columns is cached here so GetControlMap needs no PPD access.
  mCoverMask = QBMainEntryController::ColumnMask(ppd, kQBCoverModelType);
  mBlankMask = QBMainEntryController::ColumnMask(ppd, kQBBlankModelType);
  mRangeMask = QBMainEntryController::ColumnMask(ppd, kQBPageRangeModelType);
}

// An unknown kind gets 0, meaning no option columns apply to it.
UInt32 QBMainViewController::GetControlMap(QBDataModelType type) const {
  switch (type) {
    case kQBCoverModelType:
      return mCoverMask;
    case kQBBlankModelType:
      return mBlankMask;
    case kQBPageRangeModelType:
      return mRangeMask;
    default:
      return 0;
  }
}

// Adds a row for each live slot among the first n; emptied slots are skipped, so ids stay slot +
// 1. Example: slots [A, empty, B] give rows 1 and 3. The finish box is checked only when the flag
// is exactly 1.
void QBMainViewController::Restore(SInt32 n) {
  if (!mController) return;
  if (mBrowser) {
    for (SInt32 i = 0; i < n; ++i) {
      if (!mController->GetNthRange(i)) continue;
      DataBrowserItemID id = static_cast<DataBrowserItemID>(i) + 1;
      AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &id, kDataBrowserItemNoProperty);
    }
  }
  SetFieldText(kQBChaptersField, mController->GetChaptersString());
  if (ControlRef finish = Find(kQBFinishCheck))
    SetControl32BitValue(finish, mController->GetFinishingSeperate() == 1 ? 1 : 0);
  UpdateCoversButton();
}

void QBMainViewController::AppendRow(UInt32 id) {
  if (!mBrowser || !mController) return;
  ItemCount rows = 0;
  GetDataBrowserItemCount(mBrowser, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &rows);
  // The row count includes the first row, so a row is added only while the table is not ahead of
  // the live entries. Example: two live entries with the first row and one entry row shown give 2,
  // which is not above 2, so the row is added.
  if (rows > static_cast<ItemCount>(mController->GetNumRanges())) return;
  DataBrowserItemID item = id;
  AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty);
  UpdateCoversButton();
}

// Redraws the row of the entry's slot; nothing when GetItemIndex gives a negative slot.
void QBMainViewController::UpdateRow(QBDataModel* model) {
  if (!mBrowser || !mController) return;
  SInt32 slot = mController->GetItemIndex(model);
  if (slot < 0) return;
  DataBrowserItemID id = static_cast<DataBrowserItemID>(slot) + 1;
  UpdateDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &id, kDataBrowserItemNoProperty,
                         kDataBrowserItemNoProperty);
}

void QBMainViewController::RemoveAll() {
  if (!mBrowser) return;
  // A count of 0 with no items removes every row; the first row is then put back, so the table
  // keeps it at all times.
  RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
  DataBrowserItemID first = kQBFirstRowID;
  AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &first, kDataBrowserItemNoProperty);
}

void QBMainViewController::EnableNewCovers(bool enable) {
  if (ControlRef button = Find(kQBNewCoverButton)) {
    if (enable)
      EnableControl(button);
    else
      DisableControl(button);
  }
}

// Scans every slot, emptied ones included, and enables the new-cover button only when no cover
// entry exists.
void QBMainViewController::UpdateCoversButton() {
  bool anyCover = false;
  if (mController)
    for (SInt32 i = 0; i < mController->GetQBArraySize(); ++i) {
      QBDataModel* model = mController->GetNthRange(i);
      if (model && model->GetDataType() == kQBCoverModelType) anyCover = true;
    }
  EnableNewCovers(!anyCover);
}

// -1 for no selection or the first row; otherwise the item id less 1, the controller's slot. Only
// the anchor's first item counts when several rows are selected.
SInt32 QBMainViewController::SelectedSlot() const {
  if (!mBrowser) return -1;
  DataBrowserItemID first = 0, last = 0;
  if (GetDataBrowserSelectionAnchor(mBrowser, &first, &last) != noErr) return -1;
  if (first == kDataBrowserNoItem || first == kQBFirstRowID) return -1;
  return static_cast<SInt32>(first - 1);
}

void QBMainViewController::EditSelected() {
  SInt32 slot = SelectedSlot();
  // The -1 of no selection also goes to GetNthRange; editing continues only when it returns an
  // entry.
  QBDataModel* model = mController ? mController->GetNthRange(slot) : nullptr;
  if (!model) return;
  switch (model->GetDataType()) {
    case kQBPageRangeModelType:
      EditPageRange(static_cast<QBPageRangeModel*>(model));
      break;
    case kQBBlankModelType:
      EditBlank(static_cast<QBBlankModel*>(model));
      break;
    // Front and back covers are edited together: the first other cover in the list becomes the
    // partner, placed as front or back by isFrontCover. A missing partner is passed as null, so
    // the cover editor makes that side new.
    case kQBCoverModelType: {
      QBCoverModel* chosen = static_cast<QBCoverModel*>(model);
      QBCoverModel* other = nullptr;
      for (SInt32 i = 0; i < mController->GetQBArraySize() && !other; ++i) {
        QBDataModel* entry = mController->GetNthRange(i);
        if (entry && entry != model && entry->GetDataType() == kQBCoverModelType)
          other = static_cast<QBCoverModel*>(entry);
      }
      if (chosen->isFrontCover())
        EditCover(chosen, other);
      else
        EditCover(other, chosen);
      break;
    }
    default:
      break;
  }
}

void QBMainViewController::RemoveSelected() {
  SInt32 slot = SelectedSlot();
  // The row goes only when the controller reports that it deleted the entry; the emptied slot
  // keeps the other rows' ids valid.
  if (slot >= 0 && mController && mController->RemoveRange(slot) == 1 && mBrowser) {
    DataBrowserItemID id = static_cast<DataBrowserItemID>(slot) + 1;
    RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &id, kDataBrowserItemNoProperty);
  }
  UpdateCoversButton();
}

// Added to the list before OpenUI so that a failed open can be undone through DeleteEditor; a null
// editor from the non-throwing new is ignored.
void QBMainViewController::OpenEditor(QBViewController* editor) {
  if (!editor) return;
  mEditors.push_back(editor);
  if (editor->OpenUI() != noErr) DeleteEditor(editor);
}

// A null model makes the editor create a new blank entry of its own.
void QBMainViewController::EditBlank(QBBlankModel* model) {
  OpenEditor(new (std::nothrow) QBBlankViewController(mController, this, model));
}

void QBMainViewController::EditCover(QBCoverModel* front, QBCoverModel* back) {
  OpenEditor(new (std::nothrow) QBCoverViewController(mController, this, front, back));
}

void QBMainViewController::EditPageRange(QBPageRangeModel* model) {
  OpenEditor(new (std::nothrow) QBPageRangeViewController(mController, this, model));
}

// false for an editor not in the list, so a pointer read from an event that does not name one of
// this window's editors is never deleted.
bool QBMainViewController::DeleteEditor(QBViewController* editor) {
  auto it = std::find(mEditors.begin(), mEditors.end(), editor);
  if (it == mEditors.end()) return false;
  mEditors.erase(it);
  delete editor;
  return true;
}

// Swapping first leaves mEditors empty while the editors are deleted.
void QBMainViewController::CloseEditors() {
  std::vector<QBViewController*> editors;
  editors.swap(mEditors);
  for (QBViewController* editor : editors) delete editor;
}

// Iterates a copy because DeleteEditor erases from mEditors while the loop runs.
void QBMainViewController::CloseEditorsOf(QBDataModel* model) {
  std::vector<QBViewController*> editors = mEditors;
  for (QBViewController* editor : editors)
    if (editor->Edits(model)) DeleteEditor(editor);
}

// Properties below kQBPageColumn give no text; the first row reads mFirstRow, and every other row
// asks the controller for slot item - 1.
std::string QBMainViewController::CellText(DataBrowserItemID item, DataBrowserPropertyID property) const {
  if (property < kQBPageColumn) return std::string();
  size_t column = property - kQBPageColumn;
  if (item == kQBFirstRowID) return column < mFirstRow.size() ? mFirstRow[column] : std::string();
  if (!mController || item == kDataBrowserNoItem) return std::string();
  return mController->GetCellString(static_cast<SInt32>(item - 1), static_cast<SInt32>(property) - 2002);
}

OSStatus QBMainViewController::ItemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                        DataBrowserItemDataRef itemData, Boolean setValue) {
  // The table only reads: set requests and properties below 2000 are declined. A cell whose text
  // cannot be made stays empty but still returns noErr.
  if (setValue || property < 2000) return errDataBrowserPropertyNotSupported;
  QBMainViewController* view = reinterpret_cast<QBMainViewController*>(GetControlReference(browser));
  if (!view) return errDataBrowserPropertyNotSupported;
  CFStringRef text = CF(view->CellText(item, property));
  if (text) {
    SetDataBrowserItemDataText(itemData, text);
    CFRelease(text);
  }
  return noErr;
}

void QBMainViewController::Notification(ControlRef browser, DataBrowserItemID, DataBrowserItemNotification message) {
  QBMainViewController* view = reinterpret_cast<QBMainViewController*>(GetControlReference(browser));
  // Edits whatever row is selected, not the item passed, which the double click has already
  // selected.
  if (view && message == kDataBrowserItemDoubleClicked) view->EditSelected();
}

void QBMainViewController::DrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                    DataBrowserItemState state, Rect const* rect, SInt16 depth, Boolean colorDevice) {
  QBMainViewController* view = reinterpret_cast<QBMainViewController*>(GetControlReference(browser));
  if (!view || !rect) return;
  // Selected cells are painted with a highlight brush first; which brush is chosen depends on
  // whether the browser is active and on the Gestalt system version value.
  if (state & kDataBrowserItemIsSelected) {
    SInt32 version = 0;
    Gestalt(gestaltSystemVersion, &version);
    bool inactive = !IsControlActive(browser);
    SetThemePen(inactive && version > 0x102F ? kThemeBrushSecondaryHighlightColor : kThemeBrushPrimaryHighlightColor,
                depth, colorDevice);
    PaintRect(rect);
  }
  CFStringRef text = CF(view->CellText(item, property));
  if (!text) return;
  CFMutableStringRef shown = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
  CFRelease(text);
  if (!shown) return;
  // The text is cut to the cell's width less 4 with an ellipsis at its end, then drawn in italics
  // for the first row and plain for the others.
  TruncateThemeText(shown, kThemeSmallSystemFont, kThemeStateActive, static_cast<SInt16>(rect->right - rect->left - 4),
                    truncEnd, nullptr);
  TXNDrawCFStringTextBox(shown, rect, item == kQBFirstRowID ? view->mItalicStyle : view->mPlainStyle, nullptr);
  CFRelease(shown);
}

OSStatus QBMainViewController::HandleEvent(EventRef event) {
  // The editor pointer comes back out of the event that sendParentCloseEvent posted; the event
  // counts as handled even when the parameter cannot be read.
  if (GetEventClass(event) == kQBEventClassEditor && GetEventKind(event) == kQBEventEditorClosed) {
    QBViewController* editor = nullptr;
    if (GetEventParameter(event, kQBEventParamEditor, typeSInt32, nullptr, sizeof editor, nullptr, &editor) == noErr)
      DeleteEditor(editor);  // only one of this window's editors
    return noErr;
  }
  return QBViewController::HandleEvent(event);
}

OSStatus QBMainViewController::ProcessCommand(UInt32 command) {
  switch (command) {
    // The chapters field, cut at 498, is stored before the completion runs.
    case kHICommandOK:
      if (mController) {
        mController->SetChaptersString(FieldText(kQBChaptersField, kChaptersFieldLimit));
        // The completion may close this window: nothing of it is used after.
        mController->CallCompletionRoutine(kQBResultOK);
      }
      return noErr;
    case kHICommandCancel:
      // Cancel leaves the stored chapters string as it was.
      if (mController) mController->CallCompletionRoutine(kQBResultCancel);
      return noErr;
    case kHICommandPaste:
      return noErr;  // nothing is pasted
    default:
      return eventNotHandledErr;
  }
}

// Only controls carrying the pane's signature are handled; any other hit returns
// eventNotHandledErr.
OSStatus QBMainViewController::ProcessControlHit(ControlRef control) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kQBControlSignature)
    return eventNotHandledErr;
  switch (id.id) {
    case kQBFinishCheck:
      // The controller stores 1 for a checked box and 0 otherwise.
      if (mController) mController->SetFinishingSeperate(GetControl32BitValue(control) != 0 ? 1 : 0);
      return noErr;
    case kQBNewCoverButton:
      // A new cover always starts with both sides new; the button itself is disabled once a cover
      // exists.
      EditCover(nullptr, nullptr);
      return noErr;
    case kQBNewRangeButton:
      EditPageRange(nullptr);
      return noErr;
    case kQBNewBlankButton:
      EditBlank(nullptr);
      return noErr;
    case kQBEditButton:
      EditSelected();
      return noErr;
    case kQBRemoveButton:
      RemoveSelected();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// ---------------------------------------------------------------------------
// QBEntryEditor

QBEntryEditor::QBEntryEditor(QBMainEntryController* controller, QBMainViewController* parent, QBDataModel* model)
    : QBViewController(controller, parent), mKeyFilter(nullptr), mNew(model == nullptr) {
  // A null model is replaced by each subclass's constructor, since only it knows which kind of
  // entry to make.
  mModel = model;
}

QBEntryEditor::~QBEntryEditor() {
  // The key filter UPP is kept from OpenEditorWindow so it can be freed here.
  if (mKeyFilter) DisposeControlKeyFilterUPP(mKeyFilter);
  if (mNew) {
    // Never handed to the controller: the editor's own.
    if (mController) mController->DeleteConstraintSet(mModel);
    // mModel is cleared so the base destructor does not report this constraint set a second time.
    delete mModel;
    mModel = nullptr;
  }
}

// Entry editors handle commands and control hits only; the constraint set is created once the
// window exists, and the page field gets the key filter so only page-list characters can be typed.
OSStatus QBEntryEditor::OpenEditorWindow(CFStringRef nibName, CFStringRef windowName, SInt32 pageField) {
  static const EventTypeSpec events[] = {{kEventClassCommand, kEventCommandProcess},
                                         {kEventClassControl, kEventControlHit}};
  OSStatus status = OpenNibWindow(nibName, windowName, events, GetEventTypeCount(events));
  if (status != noErr) return status;
  if (mController) mController->CreateNewConstraintSet(mModel);
  if (ControlRef field = Find(pageField)) {
    mKeyFilter = NewControlKeyFilterUPP(QBPageKeyFilter);
    SetControlData(field, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof mKeyFilter, &mKeyFilter);
  }
  return noErr;
}

OSStatus QBEntryEditor::ProcessCommand(UInt32 command) {
  switch (command) {
    // Save and Modify both go through SaveEdits with the command, so the subclass can tell which
    // was chosen.
    case kQBCommandSave:
    case kQBCommandModify:
      SaveEdits(command);
      return noErr;
    case kQBCommandClose:
    // The window stays until the main window handles the posted event and deletes this editor.
    case kHICommandCancel:
      sendParentCloseEvent();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// false stops the save. Modify of an entry not yet in the list is refused; an incomplete entry
// shows the localized alert for missingKey. Save of an entry that came from the list swaps in a
// duplicate that is new, so the listed entry keeps its values and the copy is added beside it.
// Example: Save on a listed range "1-3" adds a second entry.
bool QBEntryEditor::BeginSave(UInt32 command, bool complete, CFStringRef missingKey) {
  if (!mModel || !mController) return false;
  if (command == kQBCommandModify && mNew) return false;  // nothing in the list to change yet
  // An entry the job could not place stays as it was.
  if (!complete) {
    UI_ZKIAlert::TellUser(mController->GetPluginLocalizedString(missingKey), kAlertHideCancel, mWindow, nullptr);
    return false;
  }
  if (command == kQBCommandSave && !mNew) {
    // The original stays owned by the controller; from here the editor works on the copy and owns
    // it.
    QBDataModel* copy = mModel->Duplicate();
    if (!copy) return false;
    mModel = copy;
    mNew = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// QBPageRangeViewController

QBPageRangeViewController::QBPageRangeViewController(QBMainEntryController* controller, QBMainViewController* parent,
                                                     QBPageRangeModel* model)
    : QBEntryEditor(controller, parent, model) {
  // Without a controller the model stays null and the save paths return early.
  if (!mModel && controller) mModel = new QBPageRangeModel(controller->GetPPDManager());
}

QBPageRangeViewController::~QBPageRangeViewController() {}

OSStatus QBPageRangeViewController::OpenUI() {
  OSStatus status = OpenEditorWindow(CFSTR("QBPageRange"), CFSTR("Page Range"), kQBRangeField);
  if (status != noErr) return status;
  // Set before the pane is filled so the popups start 80 below its top.
  setPopupOffset(50);
  if (mNew) {
    if (ControlRef modify = Find(kQBRangeModifyButton)) DisableControl(modify);
  } else if (QBPageRangeModel* model = static_cast<QBPageRangeModel*>(mModel)) {
    // Remembering the shown text lets HasPages and SaveRangeInfo skip parsing when the field is
    // unchanged.
    mLastParsed = model->GetOuputText();
    SetFieldText(kQBRangeField, mLastParsed);
  }
  populateControlsPane(Find(kQBRangePane));
  ShowWindow(mWindow);
  return noErr;
}

// An unchanged field relies on the model's stored pages; changed text is parsed fresh. Example:
// "5" gives one page and true; an empty field or ", ," gives none and false.
bool QBPageRangeViewController::HasPages() const {
  QBPageRangeModel* model = static_cast<QBPageRangeModel*>(mModel);
  std::string text = FieldText(kQBRangeField, kPageListLimit);
  if (text == mLastParsed) return model && !model->Pages().empty();
  return !QBParsePageList(text).empty();
}

void QBPageRangeViewController::SaveCurrentRange(UInt32 command) {
  // A range without pages would reach the job as a range of nothing.
  if (!BeginSave(command, HasPages(), CFSTR("No Pages"))) return;
  // BeginSave may have swapped in a copy, so the popups and the pages go into the model now held,
  // never the listed one it replaced.
  ReadPopups(mModel, mPopups);
  SaveRangeInfo();
  if (ControlRef modify = Find(kQBRangeModifyButton)) EnableControl(modify);
  if (command == kQBCommandSave) {
    // AddRange takes ownership, so mNew is cleared and the destructor will not delete the entry.
    mController->AddRange(mModel);
    mNew = false;
  } else if (mParent) {
    mParent->UpdateRow(mModel);
  }
}

// Unchanged text keeps the stored pages; otherwise every page is cleared and the parsed ones
// appended, and the text is remembered as parsed.
void QBPageRangeViewController::SaveRangeInfo() {
  QBPageRangeModel* model = static_cast<QBPageRangeModel*>(mModel);
  if (!model) return;
  std::string text = FieldText(kQBRangeField, kPageListLimit);
  if (text == mLastParsed) return;
  model->ClearAllPages();
  for (QBPageData const& page : QBParsePageList(text)) model->AppendPageRange(page.Start(), page.End());
  mLastParsed = text;
}

// Splits at commas and trims spaces and tabs from each piece. A dash after the first character
// makes a range, and anything else is a single page with kQBSinglePage as its end. Example: "1-3,
// 7" gives (1, 3) and (7, kQBSinglePage); "-5" gives the single page -5 because the dash at
// position 0 is not a separator.
std::vector<QBPageData> QBParsePageList(std::string const& text) {
  std::vector<QBPageData> pages;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t first = piece.find_first_not_of(" \t");
    size_t last = piece.find_last_not_of(" \t");
    // ",," and a comma at either end leave nothing: no page 0.
    if (first != std::string::npos) {
      piece = piece.substr(first, last - first + 1);
      size_t dash = piece.find('-', 1);
      if (piece[0] != '-' && dash != std::string::npos)
        pages.emplace_back(static_cast<SInt32>(atoi(piece.substr(0, dash).c_str())),
                           static_cast<SInt32>(atoi(piece.substr(dash + 1).c_str())));
      else
        pages.emplace_back(static_cast<SInt32>(atoi(piece.c_str())), kQBSinglePage);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pages;
}

// ---------------------------------------------------------------------------
// QBBlankViewController

QBBlankViewController::QBBlankViewController(QBMainEntryController* controller, QBMainViewController* parent,
                                             QBBlankModel* model)
    : QBEntryEditor(controller, parent, model) {
  // Without a controller the model stays null and the save paths return early.
  if (!mModel && controller) mModel = new QBBlankModel(controller->GetPPDManager());
}

QBBlankViewController::~QBBlankViewController() {}

OSStatus QBBlankViewController::OpenUI() {
  OSStatus status = OpenEditorWindow(CFSTR("QBBlank"), CFSTR("Insert Blank"), kQBBlankPageField);
  if (status != noErr) return status;
  QBBlankModel* model = static_cast<QBBlankModel*>(mModel);
  SInt32 which = kQBWhichTyped;
  SInt32 where = kQBBlankBefore;
  if (mNew) {
    if (ControlRef modify = Find(kQBBlankModifyButton)) DisableControl(modify);
  } else if (model) {
    std::string page = model->BlankPageNum();
    // A saved "1" selects first, "-1" selects last, and any other page text selects typed and
    // refills the field.
    which = page == "1" ? kQBWhichFirst : page == "-1" ? kQBWhichLast : kQBWhichTyped;
    where = model->BlankPageLocation() == kQBBlankBefore ? kQBBlankBefore : kQBBlankAfter;
    if (which == kQBWhichTyped) SetFieldText(kQBBlankPageField, page);
  }
  if (ControlRef group = Find(kQBBlankWhichGroup)) SetControl32BitValue(group, which);
  if (ControlRef group = Find(kQBBlankWhereGroup)) SetControl32BitValue(group, where);
  // Runs after the group is set so the field's state matches the restored choice.
  UpdatePageField();
  populateControlsPane(Find(kQBBlankPane));
  ShowWindow(mWindow);
  return noErr;
}

// Typed enables the field and gives it the focus; first and last clear and disable it.
void QBBlankViewController::UpdatePageField() {
  ControlRef group = Find(kQBBlankWhichGroup);
  ControlRef field = Find(kQBBlankPageField);
  if (!group || !field) return;
  if (GetControl32BitValue(group) == kQBWhichTyped) {
    EnableControl(field);
    SetKeyboardFocus(mWindow, field, kControlFocusNextPart);
  } else {
    SetFieldText(kQBBlankPageField, "");
    DisableControl(field);
  }
}

OSStatus QBBlankViewController::ProcessControlHit(ControlRef control) {
  // A hit on the which-group or on any control inside it re-evaluates the page field; other hits
  // fall to the popup handling.
  if (IsOrInside(control, Find(kQBBlankWhichGroup))) {
    UpdatePageField();
    return noErr;
  }
  return QBViewController::ProcessControlHit(control);
}

void QBBlankViewController::SaveCurrentBlank(UInt32 command) {
  ControlRef which = Find(kQBBlankWhichGroup);
  SInt32 choice = which ? GetControl32BitValue(which) : kQBWhichTyped;
  // First gives "1", last "-1", typed the field text cut at 63.
  std::string page = "1";
  if (choice == kQBWhichTyped)
    page = FieldText(kQBBlankPageField, kBlankPageLimit);
  else if (choice == kQBWhichLast)
    page = "-1";
  // A typed page left empty would put the blank page nowhere.
  if (!BeginSave(command, QBBlankModel::NamesPage(page), CFSTR("No Page Number"))) return;
  // Any copy made by BeginSave is already in mModel, so the settings below change only that model.
  QBBlankModel* model = static_cast<QBBlankModel*>(mModel);
  model->SetBlankPageNum(page);
  ControlRef where = Find(kQBBlankWhereGroup);
  // A where-group value of 1 means before; any other value means after.
  model->SetWhereBlankPage(where && GetControl32BitValue(where) == 1 ? kQBBlankBefore : kQBBlankAfter);
  ReadPopups(mModel, mPopups);
  if (command == kQBCommandSave) {
    mController->AddRange(mModel);
    mNew = false;
  }
  if (ControlRef modify = Find(kQBBlankModifyButton)) EnableControl(modify);
  // Runs after both commands, so a just-added entry's row is refreshed as well.
  if (mParent) mParent->UpdateRow(mModel);
}

// ---------------------------------------------------------------------------
// QBCoverViewController

QBCoverViewController::QBCoverViewController(QBMainEntryController* controller, QBMainViewController* parent,
                                             QBCoverModel* front, QBCoverModel* back)
    : QBViewController(controller, parent),
      mFront(front),
      mBack(back),
      mFrontNew(front == nullptr),
      mBackNew(back == nullptr) {
  // Without a controller new sides are built with a null PPD manager.
  ZKIPPD* ppd = controller ? controller->GetPPDManager() : nullptr;
  if (!mFront) {
    mFront = new QBCoverModel(ppd);
    mFront->MakeFront();
  }
  if (!mBack) {
    mBack = new QBCoverModel(ppd);
    mBack->MakeBack();
  }
  // The front doubles as the base's model, so the base popup list and constraint set refer to it.
  mModel = mFront;
}

// The back's constraint set is always reported here; the back is deleted only when the editor made
// it. A new front is reported and deleted here, while a listed front is reported by the base
// destructor through mModel.
QBCoverViewController::~QBCoverViewController() {
  DisposePopups(mFrontPopups);
  DisposePopups(mBackPopups);
  if (mController) {
    mController->DeleteConstraintSet(mBack);
  }
  if (mBackNew) delete mBack;
  mBack = nullptr;
  if (mFrontNew) {
    if (mController) mController->DeleteConstraintSet(mFront);
    delete mFront;
    mModel = nullptr;  // the base does not report it again
  }
  mFront = nullptr;
}

// A null model keeps the current front; mModel follows the front either way.
void QBCoverViewController::SetFrontDataModel(QBCoverModel* model) {
  if (model) mFront = model;
  mModel = mFront;
}

void QBCoverViewController::SetBackDataModel(QBCoverModel* model) {
  if (model) mBack = model;
}

// Matches either side, so CloseEditorsOf finds this editor for its front or its back.
bool QBCoverViewController::Edits(QBDataModel* model) const { return model && (model == mFront || model == mBack); }

OSStatus QBCoverViewController::OpenUI() {
  static const EventTypeSpec events[] = {{kEventClassCommand, kEventCommandProcess},
                                         {kEventClassControl, kEventControlHit}};
  OSStatus status = OpenNibWindow(CFSTR("QBCoverSheet"), CFSTR("Cover Media"), events, GetEventTypeCount(events));
  if (status != noErr) return status;
  // One constraint set per side, both ended again by the destructor.
  if (mController) {
    mController->CreateNewConstraintSet(mFront);
    mController->CreateNewConstraintSet(mBack);
  }
  // Each pane call may grow the window and push down the controls beneath it, the back pane among
  // them when it lies lower.
  populateControlsPaneWithModel(Find(kQBCoverFrontPane), mFront, mFrontPopups);
  updateMenuSettings(mFront, mFrontPopups);
  populateControlsPaneWithModel(Find(kQBCoverBackPane), mBack, mBackPopups);
  updateMenuSettings(mBack, mBackPopups);
  // Both panes numbered their popups from kQBFirstPopupID, so the back ones are renumbered from
  // kQBFirstBackPopupID to keep the ids distinct.
  for (size_t i = 0; i < mBackPopups.size(); ++i) {
    ControlID id = {kQBControlSignature, kQBFirstBackPopupID + static_cast<SInt32>(i)};
    if (mBackPopups[i]) SetControlID(mBackPopups[i], &id);
  }
  // A side that is already in the list starts checked; a new side starts unchecked.
  if (ControlRef check = Find(kQBCoverFrontCheck)) SetControl32BitValue(check, mFrontNew ? 0 : 1);
  if (ControlRef check = Find(kQBCoverBackCheck)) SetControl32BitValue(check, mBackNew ? 0 : 1);
  if (ControlRef same = Find(kQBCoverSameCheck)) SetControl32BitValue(same, 0);
  // With both sides listed, the save button becomes "Modify".
  if (!mFrontNew && !mBackNew) {
    if (ControlRef save = Find(kQBCoverSaveButton)) {
      CFStringRef title = CF(QBLocalized("Modify"));
      if (title) {
        SetControlTitleWithCFString(save, title);
        CFRelease(title);
      }
    }
  }
  ActivateCoverControls();
  ShowWindow(mWindow);
  return noErr;
}

// The popups of an unchecked side are disabled, those of a checked side enabled.
void QBCoverViewController::ActivateCoverControls() {
  ControlRef front = Find(kQBCoverFrontCheck);
  ControlRef back = Find(kQBCoverBackCheck);
  bool frontOn = front && GetControl32BitValue(front) != 0;
  bool backOn = back && GetControl32BitValue(back) != 0;
  for (ControlRef popup : mFrontPopups)
    if (popup) frontOn ? EnableControl(popup) : DisableControl(popup);
  for (ControlRef popup : mBackPopups)
    if (popup) backOn ? EnableControl(popup) : DisableControl(popup);
}

void QBCoverViewController::AlignFrontBackControls() {
  ControlRef front = Find(kQBCoverFrontCheck);
  ControlRef back = Find(kQBCoverBackCheck);
  bool frontOn = front && GetControl32BitValue(front) != 0;
  bool backOn = back && GetControl32BitValue(back) != 0;
  // Copies from the front when the front is checked or neither side is, and from the back only
  // when the back alone is checked; popups pair by index up to the shorter list.
  bool fromFront = frontOn || !backOn;
  std::vector<ControlRef>& source = fromFront ? mFrontPopups : mBackPopups;
  std::vector<ControlRef>& target = fromFront ? mBackPopups : mFrontPopups;
  for (size_t i = 0; i < source.size() && i < target.size(); ++i)
    if (source[i] && target[i]) SetControl32BitValue(target[i], GetControl32BitValue(source[i]));
}

// Sets the same-index popup of the other side to this popup's item; a popup in neither list
// changes nothing.
void QBCoverViewController::MakeOtherCoverControlMatch(ControlRef popup) {
  auto front = std::find(mFrontPopups.begin(), mFrontPopups.end(), popup);
  if (front != mFrontPopups.end()) {
    size_t i = static_cast<size_t>(front - mFrontPopups.begin());
    if (i < mBackPopups.size() && mBackPopups[i]) SetControl32BitValue(mBackPopups[i], GetControl32BitValue(popup));
    return;
  }
  auto back = std::find(mBackPopups.begin(), mBackPopups.end(), popup);
  if (back != mBackPopups.end()) {
    size_t i = static_cast<size_t>(back - mBackPopups.begin());
    if (i < mFrontPopups.size() && mFrontPopups[i]) SetControl32BitValue(mFrontPopups[i], GetControl32BitValue(popup));
  }
}

// true means the hit was one of the three check boxes. With same on, checking or unchecking one
// side does the same to the other; turning same on copies values across and checks both sides,
// while turning it off changes nothing.
bool QBCoverViewController::ProcessCheckBoxHit(ControlRef control, bool same) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kQBControlSignature) return false;
  if (id.id == kQBCoverFrontCheck || id.id == kQBCoverBackCheck) {
    if (same) {
      ControlRef other = Find(id.id == kQBCoverFrontCheck ? kQBCoverBackCheck : kQBCoverFrontCheck);
      if (other) SetControl32BitValue(other, GetControl32BitValue(control));
    }
    ActivateCoverControls();
    return true;
  }
  if (id.id == kQBCoverSameCheck) {
    if (same) {
      AlignFrontBackControls();
      if (ControlRef f = Find(kQBCoverFrontCheck)) SetControl32BitValue(f, 1);
      if (ControlRef b = Find(kQBCoverBackCheck)) SetControl32BitValue(b, 1);
      ActivateCoverControls();
    }
    return true;
  }
  return false;
}

OSStatus QBCoverViewController::ProcessControlHit(ControlRef control) {
  bool same = false;
  // The same box is read as the hit finds it, and that state decides both check-box and popup
  // handling.
  if (ControlRef sameCheck = Find(kQBCoverSameCheck)) same = GetControl32BitValue(sameCheck) != 0;
  if (ProcessCheckBoxHit(control, same)) return noErr;
  // Tries the front popups and then the back ones; a control in neither is not handled.
  if (CheckPopupChoice(mFront, mFrontPopups, control) != noErr &&
      CheckPopupChoice(mBack, mBackPopups, control) != noErr)
    return eventNotHandledErr;
  if (same) MakeOtherCoverControlMatch(control);
  return noErr;
}

OSStatus QBCoverViewController::ProcessCommand(UInt32 command) {
  switch (command) {
    case kQBCommandSave:
      // Saving closes the sheet at once; the cover sheet has no separate Modify command.
      SaveCurrentSettings();
      sendParentCloseEvent();
      return noErr;
    case kHICommandCancel:
    case kQBCommandClose:
      sendParentCloseEvent();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

void QBCoverViewController::SaveCurrentSettings() {
  // Unlike entry editors, covers are changed in place: there is no duplicate and no incomplete
  // check.
  if (!mController) return;
  ControlRef frontCheck = Find(kQBCoverFrontCheck);
  ControlRef backCheck = Find(kQBCoverBackCheck);
  struct Side {
    bool on;
    QBCoverModel* model;
    std::vector<ControlRef>* popups;
    bool* isNew;
  } sides[] = {{frontCheck && GetControl32BitValue(frontCheck) != 0, mFront, &mFrontPopups, &mFrontNew},
               {backCheck && GetControl32BitValue(backCheck) != 0, mBack, &mBackPopups, &mBackNew}};
  for (Side& side : sides) {
    // An unchecked side is not saved; a listed one stays unchanged and a new one is deleted by the
    // destructor.
    if (!side.on || !side.model) continue;
    ReadPopups(side.model, *side.popups);
    if (*side.isNew) {
      // The controller takes ownership, so the flag is cleared and the destructor will not delete
      // this side.
      mController->AddRange(side.model);
      *side.isNew = false;
    }
    if (mParent) mParent->UpdateRow(side.model);
  }
  // Disables the new-cover button once a cover is in the list.
  if (mParent) mParent->UpdateCoversButton();
}
