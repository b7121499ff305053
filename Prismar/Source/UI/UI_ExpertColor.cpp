/*
 * Runs the expert color dialog. It binds each item with index 1 to 18 of an expert list (PPD or
 * two-way) to nib controls found by that index, draws the color flow diagram in user panes, and
 * applies the rules that tie options to each other. setExpertColorItemsList builds the window,
 * reads the PPD's special options and option keyword spellings, then binds and refreshes the
 * controls. show snapshots the list, applies the states that depend on the PPD, and fills the
 * output-profile choice group. A click remembers the control and its item, and the command that
 * follows writes the control's value to the item. Cancel restores the snapshot. The two-way
 * profile choice lives in process-wide globals.
 */
#include "UI_ExpertColor.h"

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/HIToolbox.h"
#include "PDEBundle.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXSpecialOption.h"
#include "PrismarBIDIItem.h"
#include "PrismarErrorCodes.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "UI_CustomRGBDialog.h"
#include "UI_PrismarControls.h"
#include "UI_ZKIAlert.h"
#include "ZKIPPD.h"

namespace {

// Positions in the expert keyword table that the rules act on. kExpertItemLimit is the highest
// index bound to a control.
enum {
  kIdxRGBOverride = 1,
  kIdxSimulation = 3,
  kIdxOutProfile = 4,
  kIdxRGBSep = 5,
  kIdxSimSpeed = 6,
  kIdxSpotColors = 7,
  kIdxPureBlack = 8,
  kIdxBlkOvpStyle = 9,
  kIdxBlkOverprint = 10,
  kIdxPaperSim = 11,
  kIdxBlkOvpCtrl = 12,
  kIdxRGBOtherGamma = 14,
  kIdxRGBOtherPhos = 16,
  kIdxKOnlyGrayRGB = 17,
  kIdxKOnlyGrayCMYK = 18,
  kExpertItemLimit = 18
};

CFStringRef Localized(CFStringRef key) { return PDEBundle::GetLocalizedCFString(key); }

void SetTitleFromKey(ControlRef control, CFStringRef key, CFStringRef table = nullptr) {
  if (!control) return;
  CFStringRef text = table ? PDEBundle::GetLocalizedCFStringFromFile(key, table) : Localized(key);
  if (text) {
    ControlUtils::SetControlTitle(control, text);
    CFRelease(text);
  }
}

// A null keyword, a boolean off value and "NONE" all count as off.
bool IsOffValue(char const* keyword) {
  return !keyword || UI_PrismarDialogBase::checkForBooleanValue(keyword, false) || strcmp(keyword, "NONE") == 0;
}

void Enable(ControlRef control, bool enable) {
  if (!control) return;
  if (enable) EnableControl(control);
  else DisableControl(control);
}

// The events of the dialog window: commands, clicks (which remember the
// control for the command that follows) and activation (the diagram is
// drawn again).
EventTypeSpec const kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                       {kEventClassControl, kEventControlClick},
                                       {kEventClassWindow, kEventWindowActivated},
                                       {kEventClassWindow, kEventWindowDeactivated}};

}  // namespace

UI_ExpertColor::UI_ExpertColor(WindowRef parent, UI_PrismarControls* paneControls)
    : UI_PrismarDialogBase(parent),
      mCustomRGB(nullptr),
      mNib(nullptr),
      mList(nullptr),
      mFeatures(nullptr),
      mPaneControls(paneControls),
      mBidi(false),
      mFeaturesSet(false),
      mCustomHidden(false),
      mValid(true),
      mProfileChoiceInUse(false),
      mCustomMoved(false),
      mBlkOvpRestricted(false),
      mOptionKeywords(),
      mLastControl(nullptr),
      mLastItem(nullptr),
      mLineBounds() {}

// The custom dialog was made from this nib with this window as parent, so it is deleted before the
// window and the nib go.
UI_ExpertColor::~UI_ExpertColor() {
  delete mCustomRGB;
  mCustomRGB = nullptr;
  removeEventHandler();
  disposeWindow();
  if (mNib) DisposeNibReference(mNib);
  mNib = nullptr;
}

// The result is null unless the list is a PrismarPPDItemList.
ZKIPPD* UI_ExpertColor::model() const {
  PrismarPPDItemList* list = dynamic_cast<PrismarPPDItemList*>(mList);
  return list ? list->getPPD() : nullptr;
}

// A linear search that returns the first item carrying the index.
PrismarItem* UI_ExpertColor::itemOfIndex(int index) const {
  if (!mList) return nullptr;
  for (PrismarItem* item = mList->firstItem(); item; item = PrismarItemList::nextItem(item))
    if (item->getIndex() == index) return item;
  return nullptr;
}

ControlRef UI_ExpertColor::valueControl(int index) const {
  // Control IDs are the item index plus kExpertValueOffset. In two-way mode a two-way control with
  // that ID wins over the PPD one.
  ControlRef control = mBidi ? getControlByID(kExpertBidiSignature, index + kExpertValueOffset) : nullptr;
  return control ? control : getControlByID(kExpertValueSignature, index + kExpertValueOffset);
}

ControlRef UI_ExpertColor::titleControl(int index) const {
  // A two-way check box carries its option's name itself (setCheckbox);
  // every other option is headed by its title text, the two-way radio
  // group and popups as the PPD's controls are.
  if (mBidi) {
    ControlRef control = getControlByID(kExpertBidiSignature, index + kExpertValueOffset);
    ControlKind kind = {0, 0};
    if (control && GetControlKind(control, &kind) == noErr && kind.kind == kControlKindCheckBox) return control;
  }
  return getControlByID(kExpertValueSignature, index + kExpertTitleOffset);
}

unsigned long UI_ExpertColor::initializeUI() {
  // The window is built only once. When it exists, or when no list is set, nothing happens; after
  // disposeWindow the next call builds it again.
  if (mWindow) return kPrismarNoErr;
  if (!mList) return kPrismarNoErr;
  CFBundleRef bundle = PDEBundle::GetBundle();
  if (!bundle) return kPrismarNoBundleErr;
  // The nib reference is kept across rebuilds of the window.
  if (!mNib && CreateNibReferenceWithCFBundle(bundle, CFSTR("Prismar"), &mNib) != noErr) {
    mNib = nullptr;
    return kPrismarNIBErr;
  }
  CFStringRef name = CFSTR("PrismarUI");
  ZKIPPD* ppd = model();
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  PPDXSpecialOption* special = controls ? controls->FindSpecialOption("*Prismar", true) : nullptr;
  CString* value = special ? special->GetValue() : nullptr;
  // The special option's value "CTP" selects the "PrismarUICTP" window instead of "PrismarUI".
  if (value && value->c_str() && strcmp(value->c_str(), "CTP") == 0) name = CFSTR("PrismarUICTP");
  if (CreateWindowFromNib(mNib, name, &mWindow) != noErr || !mWindow) {
    mWindow = nullptr;
    return kPrismarWindowErr;
  }
  setStandardButtonTitles();
  installLineProcs();
  installWindowHandler();
  return kPrismarNoErr;
}

void UI_ExpertColor::installWindowHandler() {
  installHandler(EventHandler, GetEventTypeCount(kWindowEvents), kWindowEvents);
}

namespace {

// Maps pane IDs to mLineBounds slots: 1 to 25 become 0 to 24, and 101 and 102 become 25 and 26.
// For example, 102 maps to slot 26. Any other ID gives -1.
int LineSlot(SInt32 n) {
  if (n >= 1 && n <= 25) return n - 1;
  if (n == 101 || n == 102) return 25 + (n - 101);
  return -1;
}

// The flow paths: RGB output, the path without RGB source, RGB and CMYK
// simulation, and the spot-color, pure-black and black-overprint arrows.
bool IsFlowLine(SInt32 n) {
  return (n >= 1 && n <= 13) || n == 22 || n == 23 || n == 25 || n == 101 || n == 102;
}
bool IsFlowArrow(SInt32 n) { return n >= 14 && n <= 21; }

void PaintTriangle(Point a, Point b, Point tip) {
  PolyHandle poly = OpenPoly();
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
  LineTo(tip.h, tip.v);
  LineTo(a.h, a.v);
  ClosePoly();
  PaintPoly(poly);
  KillPoly(poly);
}

// An arrow along the pane, down when it is at least as high as wide, else
// to the right: a 5-pixel shaft and a 7-pixel head at most 15 pixels wide.
void PaintArrow(Rect const& r) {
  SInt16 width = static_cast<SInt16>(r.right - r.left), height = static_cast<SInt16>(r.bottom - r.top);
  bool down = height >= width;
  SInt16 head = 7;
  // Worked example: a 10-wide, 40-high rect points down. wide is 10, the shaft runs from the top
  // to bottom - 7 over mid - 2 to mid + 3, and the head spans mid - 5 to mid + 5 with its tip at
  // the bottom centre.
  SInt16 wide = static_cast<SInt16>(down ? (width < 15 ? width : 15) : (height < 15 ? height : 15));
  if (down) {
    SInt16 mid = static_cast<SInt16>((r.left + r.right) / 2);
    SInt16 base = static_cast<SInt16>(r.bottom - head);
    Rect shaft = {r.top, static_cast<SInt16>(mid - 2), base, static_cast<SInt16>(mid + 3)};
    PaintRect(&shaft);
    PaintTriangle({base, static_cast<SInt16>(mid - wide / 2)}, {base, static_cast<SInt16>(mid + wide / 2)},
                  {r.bottom, mid});
  } else {
    SInt16 mid = static_cast<SInt16>((r.top + r.bottom) / 2);
    SInt16 base = static_cast<SInt16>(r.right - head);
    Rect shaft = {static_cast<SInt16>(mid - 2), r.left, static_cast<SInt16>(mid + 3), base};
    PaintRect(&shaft);
    PaintTriangle({static_cast<SInt16>(mid - wide / 2), base}, {static_cast<SInt16>(mid + wide / 2), base},
                  {mid, r.right});
  }
}

}  // namespace

void UI_ExpertColor::installLineProcs() {
  ControlUserPaneDrawUPP proc = NewControlUserPaneDrawUPP(DrawLineProc);
  // The step jumps from 25 to 101, so the loop visits 1 to 25, then 101 and 102, and stops when n
  // reaches 103.
  for (SInt32 n = 1; n <= 102; n = (n == 25 ? 101 : n + 1)) {
    ControlRef pane = getControlByID(kExpertLineSignature, n);
    int slot = LineSlot(n);
    if (!pane || slot < 0) continue;
    // Each pane's bounds are recorded for lineBounds before its drawing proc is set.
    GetControlBounds(pane, &mLineBounds[slot]);
    SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof proc, &proc);
  }
}

Rect UI_ExpertColor::lineBounds(SInt32 n) const {
  int slot = LineSlot(n);
  return slot < 0 ? Rect{0, 0, 0, 0} : mLineBounds[slot];
}

void UI_ExpertColor::setDrawingPen(bool flow) { SetThemePen(flow ? 19 : -4, 16, true); }

void UI_ExpertColor::DrawLineProc(ControlRef control, SInt16) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr) return;
  WindowRef window = GetControlOwner(control);
  if (!window) return;
  GrafPtr saved = nullptr;
  // The current port is saved and restored, because the drawing goes to the window's port.
  GetPort(&saved);
  SetPortWindowPort(window);
  Rect r;
  GetControlBounds(control, &r);
  if (IsFlowArrow(id.id)) {
    setDrawingPen(true);
    PaintArrow(r);
  } else if (IsFlowLine(id.id)) {
    setDrawingPen(true);
    // A 5-pixel line along the pane, centred.
    if (r.bottom - r.top >= r.right - r.left) {
      SInt16 mid = static_cast<SInt16>((r.left + r.right) / 2);
      r.left = static_cast<SInt16>(mid - 2);
      r.right = static_cast<SInt16>(mid + 3);
    } else {
      SInt16 mid = static_cast<SInt16>((r.top + r.bottom) / 2);
      r.top = static_cast<SInt16>(mid - 2);
      r.bottom = static_cast<SInt16>(mid + 3);
    }
    PaintRect(&r);
  } else {
    // Panes that are neither flow lines nor arrows are filled whole with the other pen.
    setDrawingPen(false);
    PaintRect(&r);
  }
  if (saved) SetPort(saved);
}

void UI_ExpertColor::redrawLines() {
  // Nothing is drawn while the window is missing or hidden.
  if (!mWindow || !IsWindowVisible(mWindow)) return;
  for (SInt32 n = 1; n <= 102; n = (n == 25 ? 101 : n + 1)) {
    ControlRef pane = getControlByID(kExpertLineSignature, n);
    if (pane && IsControlVisible(pane)) Draw1Control(pane);
  }
}

void UI_ExpertColor::ShowUIArrow(SInt32 n) {
  if (ControlRef pane = getControlByID(kExpertLineSignature, n)) {
    SetControlVisibility(pane, true, false);
    Draw1Control(pane);
  }
}

void UI_ExpertColor::HideUIArrow(SInt32 n) {
  if (ControlRef pane = getControlByID(kExpertLineSignature, n)) SetControlVisibility(pane, false, true);
}

unsigned long UI_ExpertColor::setExpertColorFeatures(ExpertColorFeatures* features) {
  mFeatures = features;
  // A null features object clears the pointer and succeeds without touching the list.
  if (!features) return kPrismarNoErr;
  PrismarItemList* list = features->getExpertColorFeatures();
  if (!list) return kPrismarItemsNotInitialized;
  unsigned long result = setExpertColorItemsList(list);
  // In two-way mode with device links, the Custom button makes room for the
  // link labels once.
  if (result == kPrismarNoErr && mBidi && features->DeviceLinkIsAvailable() && !mCustomMoved) {
    if (ControlRef custom = getControlByID(kExpertCustomSignature, 0)) {
      Rect bounds;
      GetControlBounds(custom, &bounds);
      OffsetRect(&bounds, 0, 12);
      SetControlBounds(custom, &bounds);
      mCustomMoved = true;
    }
  }
  return result;
}

unsigned long UI_ExpertColor::setExpertColorItemsList(PrismarItemList* list) {
  // The two-way type is tested first, so a two-way list always sets two-way mode. Any other list
  // type is refused and the state is left unchanged.
  if (dynamic_cast<PrismarBIDIItemList*>(list)) mBidi = true;
  else if (dynamic_cast<PrismarPPDItemList*>(list)) mBidi = false;
  else return kPrismarInvalidItemsListErr;
  // The same list keeps its window. A different list tears down the custom dialog, the handler and
  // the window, so that initializeUI builds fresh ones.
  if (list != mList) {
    // The window was filled for another list: it is built anew.
    delete mCustomRGB;
    mCustomRGB = nullptr;
    removeEventHandler();
    disposeWindow();
  }
  mList = list;
  // show refuses to run until InitializeUIFromPPD succeeds and sets this flag again.
  mFeaturesSet = false;
  mBlkOvpRestricted = false;
  unsigned long result = initializeUI();
  if (result != kPrismarNoErr) return result;
  // The option keyword spellings must be found before InitializeUIFromPPD, whose rules compare
  // values against them.
  checkSpecialOptions();
  findOptionKeywords();
  setWindowTexts();
  return InitializeUIFromPPD();
}

void UI_ExpertColor::resetExpertColorItemsList() {
  mFeaturesSet = false;
  mLastControl = nullptr;
  mLastItem = nullptr;
  // The items go with the list: no control may point at them any more.
  resetControls();
  delete mCustomRGB;
  mCustomRGB = nullptr;
  mList = nullptr;
}

void UI_ExpertColor::checkSpecialOptions() {
  ZKIPPD* ppd = model();
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  PPDXSpecialOption* hide = controls ? controls->FindSpecialOption("*ZKHideClrCstm", true) : nullptr;
  CString* value = hide ? hide->GetValue() : nullptr;
  char const* text = value ? value->c_str() : nullptr;
  // Only the exact values "True" and "true" hide the Custom button.
  mCustomHidden = text && (strcmp(text, "True") == 0 || strcmp(text, "true") == 0);
  if (ControlRef custom = getControlByID(kExpertCustomSignature, 0))
    SetControlVisibility(custom, !mCustomHidden, true);
}

void UI_ExpertColor::setWindowTexts() {
  if (!mWindow) return;
  CFStringRef title = Localized(CFSTR("ExpertColor"));
  if (title) {
    SetWindowTitleWithCFString(mWindow, title);
    CFRelease(title);
  }
  CFStringRef const captions[] = {CFSTR("RGB"), CFSTR("CMYK"), CFSTR("SPOT"), CFSTR("BLACK")};
  // The four section captions sit on value-signature IDs 501 to 504.
  for (int i = 0; i < 4; ++i) SetTitleFromKey(getControlByID(kExpertValueSignature, 501 + i), captions[i]);
  if (ControlRef custom = getControlByID(kExpertCustomSignature, 0)) {
    SetTitleFromKey(custom, CFSTR("CustomSetup"));
    ControlUtils::SizeControl(custom, mWindow, true);
  }
  SetTitleFromKey(getControlByID(kExpertDefaultsSignature, 0), CFSTR("Defaults"), CFSTR("Dialogs"));
  if (ControlRef update = getControlByID(kExpertUpdateSignature, 0)) {
    SetTitleFromKey(update, CFSTR("Update"), CFSTR("Dialogs"));
    // The Update button is shown only in two-way mode.
    SetControlVisibility(update, mBidi, true);
  }
  setStandardButtonTitles();
}

void UI_ExpertColor::setStandardButtonTitles() { UI_PrismarDialogBase::setStandardButtonTitles(); }

void UI_ExpertColor::resetControls() {
  if (!mWindow) return;
  auto unbind = [](ControlRef control) {
    SetControlReference(control, nullptr);
    SetControlVisibility(control, false, false);
  };
  // ('PZSE', 201), ('PZSE', 202), ... and ('PZSE', 101), ... up to the
  // first id the window lacks.
  for (SInt32 base : {kExpertValueOffset, kExpertTitleOffset}) {
    // The walk starts at 1 and stops at the first missing ID, so a gap in the IDs ends it early.
    for (SInt32 i = 1;; ++i) {
      ControlRef control = getControlByID(kExpertValueSignature, base + i);
      if (!control) break;
      unbind(control);
    }
  }
  // Two-way controls with IDs 203 to 212 are unbound too.
  for (SInt32 id = 203; id <= 212; ++id)
    if (ControlRef control = getControlByID(kExpertBidiSignature, id)) unbind(control);
}

void UI_ExpertColor::InitializeRadioGroups(PrismarItem* item, ControlRef control) { fillRadioGroup(item, control); }

unsigned long UI_ExpertColor::InitializeUIFromPPD() {
  if (!mWindow || !mList) return kPrismarItemsNotInitialized;
  resetControls();
  bool any = false;
  for (PrismarItem* item = mList->firstItem(); item; item = PrismarItemList::nextItem(item)) {
    int index = item->getIndex();
    // Items outside 1 to 18, such as pane items with index -1, get no controls.
    if (index < 1 || index > kExpertItemLimit) continue;
    any = true;
    bindItemControls(item);
  }
  // A list with no expert items leaves the window unbound and reports not supported.
  if (!any) return kPrismarNotSupportedErr;
  // The rules run only once every item is bound, so a rule that looks up another item's control
  // finds it.
  updateAllControls();
  mFeaturesSet = true;
  return kPrismarNoErr;
}

void UI_ExpertColor::bindItemControls(PrismarItem* item) {
  int index = item->getIndex();
  ControlRef value = valueControl(index);
  ControlRef title = titleControl(index);
  ControlKind kind = {0, 0};
  if (value) GetControlKind(value, &kind);
  // A check box is titled with the name when it is set (setCheckbox).
  if (title && title != value)
    setOptionTitle(title, item->getFeatureDisplayName(), kind.kind == kControlKindPopupButton, value);
  if (!value) return;
  SetControlReference(value, reinterpret_cast<SRefCon>(item));
  if (kind.kind == kControlKindPopupButton) fillPopup(item, value);
  else if (kind.kind == kControlKindRadioGroup) InitializeRadioGroups(item, value);
  else if (kind.kind == kControlKindCheckBox) setCheckbox(item, value, static_cast<int>(item->getValue()));
  Enable(value, item->featureIsEnabled());
  SetControlVisibility(value, true, true);
}

void UI_ExpertColor::setOptionTitle(ControlRef title, char const* name, bool ofPopup, ControlRef value) {
  char text[260];
  text[0] = 0;
  if (name) snprintf(text, sizeof text, "%s", name);
  // A popup's title ends in a colon.
  size_t length = strlen(text);
  // "Gamma" becomes "Gamma:", and a name that already ends in a colon is left as it is. The colon
  // is added only while the buffer has room.
  if (ofPopup && length > 0 && text[length - 1] != ':' && length + 1 < sizeof text) strcat(text, ":");
  ControlUtils::setControlFontInfo(title, -1, 11, -1, -1);
  ControlUtils::SetControlTitle(title, text);
  SetControlVisibility(title, true, true);
  ControlUtils::SizeControl(title, mWindow, true);
  // The title stays within its column (as wide as the option's control
  // below it) and the window: a longer name ends with an ellipsis.
  Rect bounds;
  GetControlBounds(title, &bounds);
  SInt16 right = bounds.right;
  Rect column;
  // The column limits the title only when the value control's right edge lies past the title's
  // left edge.
  if (value && GetControlBounds(value, &column) && column.right > bounds.left) right = std::min(right, column.right);
  Rect content;
  if (mWindow && GetWindowPortBounds(mWindow, &content)) right = std::min(right, content.right);
  // The title is only ever narrowed, never widened.
  if (right < bounds.right) {
    bounds.right = right;
    SetControlBounds(title, &bounds);
  }
  SetControlTextFitting(title, text);
}

void UI_ExpertColor::updateAllControls() {
  if (!mList) return;
  for (PrismarItem* item = mList->firstItem(); item; item = PrismarItemList::nextItem(item)) {
    ControlRef control = valueControl(item->getIndex());
    // Controls bound to another item, for example the check box of a swapped control, are skipped.
    if (!control || ItemOfControl(control) != item) continue;
    refreshValueControl(item);
    // The rules run with each control's current value, so all dependent states follow the items.
    updateUIControl(item, control, GetControl32BitValue(control));
  }
}

void UI_ExpertColor::findOptionKeywords() {
  struct Lookup {
    int index;
    OptionKeyword which;
    char const* first;
    char const* second;
  };
  // For each option, the first spelling is tried and then the second, and the one the item offers
  // is stored under which. If item 6 offers "Quick" but not "FAST", kSpeedQuick holds "Quick".
  static Lookup const lookups[] = {{kIdxRGBSep, kSepOutput, "SEPOUT", "Output"},
                                   {kIdxRGBSep, kSepSimulation, "SEPSIM", "Simulation"},
                                   {kIdxSimSpeed, kSpeedQuick, "FAST", "Quick"},
                                   {kIdxSimSpeed, kSpeedFullSource, "BETR", "FullSource"},
                                   {kIdxSimSpeed, kSpeedFullOutput, "S4X4", "FullOutput"},
                                   {kIdxBlkOvpCtrl, kOvpTextOnly, "TEXTONLY", "TextOnly"},
                                   {kIdxBlkOvpCtrl, kOvpTextGraphics, "TEXTGRAPHICS", "TextGraphics"}};
  // Entries start empty. An option with neither spelling stays empty, and KeywordIs then never
  // matches it.
  for (auto& keyword : mOptionKeywords) keyword[0] = 0;
  for (Lookup const& lookup : lookups) {
    PrismarItem* item = itemOfIndex(lookup.index);
    if (!item) continue;
    char const* found = item->getValueByKeyword(lookup.first) ? lookup.first
                        : item->getValueByKeyword(lookup.second) ? lookup.second
                                                                  : nullptr;
    if (found) snprintf(mOptionKeywords[lookup.which], sizeof mOptionKeywords[lookup.which], "%s", found);
  }
}

bool UI_ExpertColor::separationsOn() const {
  ZKIPPD* ppd = model();
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  PPDXBooleanControl* separations = controls ? controls->FindBoolean("*ZKSeparations", true) : nullptr;
  return separations && separations->IsTrue();
}

void UI_ExpertColor::refreshValueControl(PrismarItem* item) {
  ControlRef control = item ? valueControl(item->getIndex()) : nullptr;
  if (!control || ItemOfControl(control) != item) return;
  ControlKind kind = {0, 0};
  GetControlKind(control, &kind);
  if (kind.kind == kControlKindCheckBox) {
    char const* chosen = item->getValueKeyword();
    // A check box is on when the chosen keyword is a boolean on value, and off otherwise,
    // including when there is no keyword.
    SetControl32BitValue(control, chosen && checkForBooleanValue(chosen, true) ? 1 : 0);
  } else if (kind.kind == kControlKindRadioGroup) {
    fillRadioGroup(item, control);
  } else {
    SetControl32BitValue(control, static_cast<SInt32>(item->getValue()));
  }
}

namespace {

bool KeywordIs(char const* keyword, char const* wanted) {
  // An empty or null wanted keyword never matches.
  return keyword && wanted && wanted[0] && strcmp(keyword, wanted) == 0;
}

}  // namespace

// Pure blacks (and combined separations) leave the black overprint control
// its off value only; lifting the restriction offers every choice again.
void UI_ExpertColor::restrictBlackOverprintControl(bool restrict) {
  PrismarItem* item = itemOfIndex(kIdxBlkOvpCtrl);
  if (!item) return;
  ControlRef control = valueControl(kIdxBlkOvpCtrl);
  // A control bound to another item is treated as no control, so no menu is changed.
  if (control && ItemOfControl(control) != item) control = nullptr;
  MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
  if (restrict) {
    // While restricted, the value is forced off, and only the menu entries whose keywords are off
    // values stay enabled.
    setPPDControlOnOff(item, false);
    int count = item->itemCount();
    for (int i = 1; i <= count; ++i) {
      char const* keyword = item->getNthKeyword(i);
      bool off = keyword && checkForBooleanValue(keyword, false);
      // Menu entry i stands for the item's keyword i. Keywords past the menu's length are skipped.
      if (menu && i <= CountMenuItems(menu)) {
        if (off) EnableMenuItem(menu, static_cast<MenuItemIndex>(i));
        else DisableMenuItem(menu, static_cast<MenuItemIndex>(i));
      }
    }
    mBlkOvpRestricted = true;
  } else if (mBlkOvpRestricted) {
    mBlkOvpRestricted = false;
    if (menu)
      for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) EnableMenuItem(menu, i);
    char const* keyword = item->getValueKeyword();
    if (!KeywordIs(keyword, "ZKBlkOvpCtrlDEF") && !KeywordIs(keyword, "OFF")) {
      item->setDefaultValue();
      mChanged = true;
    }
  } else {
    // With no restriction to set or lift, nothing is refreshed.
    return;
  }
  refreshValueControl(item);
  // Without a control, the item's own value is passed to the rules.
  updateUIControl(item, control, control ? GetControl32BitValue(control) : static_cast<int>(item->getValue()));
}

void UI_ExpertColor::updateUIControl(PrismarItem* item, ControlRef /*control*/, int value) {
  if (!item) return;
  char const* option = item->getValueKeyword();
  int index = item->getIndex();
  switch (index) {
    case kIdxRGBOverride:
      applyRGBSourceRule(option);
      break;
    case kIdxSimulation:
      applySimulationRule(option);
      break;
    case kIdxRGBSep:
      applyRGBSeparationRule(option);
      break;
    case kIdxSimSpeed:
      applySimulationSpeedRule(option);
      break;
    case kIdxPureBlack:
      // Pure blacks (and combined separations) restrict the black overprint
      // control.
      restrictBlackOverprintControl(KeywordIs(option, "BLACKRICHON") || KeywordIs(option, "BLACKNORMAL") ||
                                    separationsOn());
      break;
    case kIdxBlkOvpStyle:
      applyOverprintStyle(item, value);
      break;
    case kIdxSpotColors:
      applySpotColorsRule(item, option);
      break;
    case kIdxBlkOverprint:
    case kIdxBlkOvpCtrl:
      applyBlackOverprintRule(item, option);
      break;
    default:
      break;
  }
  // In two-way mode with device links, a change to the RGB source, the simulation or the output
  // profile checks the links again.
  if (mBidi && mFeatures && mFeatures->DeviceLinkIsAvailable() &&
      (index == kIdxRGBOverride || index == kIdxSimulation || index == kIdxOutProfile))
    CheckForDeviceLink(item);
}

// RGB source "OTHER" opens the custom RGB settings; "NONE" draws the path
// around the RGB source instead of the RGB output path.
void UI_ExpertColor::applyRGBSourceRule(char const* option) {
  bool other = KeywordIs(option, "OTHER");
  showRGBSourcePath(!KeywordIs(option, "NONE"));
  Enable(getControlByID(kExpertCustomSignature, 0), other);
  // Items 14 to 16 and their controls are enabled only while the RGB source is "OTHER".
  for (int i = kIdxRGBOtherGamma; i <= kIdxRGBOtherPhos; ++i) {
    if (PrismarItem* custom = itemOfIndex(i)) {
      if (other) custom->setFeatureEnabled();
      else custom->setFeatureDisabled();
    }
    Enable(valueControl(i), other);
  }
}

void UI_ExpertColor::showRGBSourcePath(bool withSource) {
  // The first set of panes draws the path with an RGB source, and the second set draws the path
  // around it; exactly one set is visible at a time.
  for (SInt32 n : {1, 2, 3, 4, 23}) {
    if (withSource) ShowUIArrow(n);
    else HideUIArrow(n);
  }
  for (SInt32 n : {5, 6, 7, 101, 102}) {
    if (withSource) HideUIArrow(n);
    else ShowUIArrow(n);
  }
}

// Without a simulation the simulation speed goes back to its default and
// cannot be chosen.
void UI_ExpertColor::applySimulationRule(char const* option) {
  bool none = KeywordIs(option, "MATCHCOPY") || KeywordIs(option, "NONE");
  PrismarItem* speed = itemOfIndex(kIdxSimSpeed);
  // The speed is reset only when there is no simulation; the control is disabled as well.
  if (none && speed) {
    speed->setDefaultValue();
    refreshValueControl(speed);
  }
  Enable(valueControl(kIdxSimSpeed), !none);
}

// RGB separation through the simulation leaves no room for RGB gray as
// black.
void UI_ExpertColor::applyRGBSeparationRule(char const* option) {
  // This holds "SEPSIM" or "Simulation", or it is empty and never matches when the item offers
  // neither.
  bool simulation = KeywordIs(option, mOptionKeywords[kSepSimulation]);
  PrismarItem* gray = itemOfIndex(kIdxKOnlyGrayRGB);
  // Only PPD mode resets gray as black to its default, and only when it is not already "OFF".
  // Two-way mode just disables the control.
  if (simulation && gray && !mBidi && !KeywordIs(gray->getValueKeyword(), "OFF")) {
    gray->setDefaultValue();
    mChanged = true;
    refreshValueControl(gray);
  }
  Enable(valueControl(kIdxKOnlyGrayRGB), !simulation);
}

// Paper simulation needs the full output method.
void UI_ExpertColor::applySimulationSpeedRule(char const* option) {
  // Quick or full-source speed switches paper simulation off and disables it.
  bool partial = KeywordIs(option, mOptionKeywords[kSpeedQuick]) || KeywordIs(option, mOptionKeywords[kSpeedFullSource]);
  PrismarItem* paper = itemOfIndex(kIdxPaperSim);
  if (partial && paper) {
    setPPDControlOnOff(paper, false);
    refreshValueControl(paper);
  }
  Enable(valueControl(kIdxPaperSim), !partial);
}

// The overprint style is a radio group: the button chosen is the item's
// value.
void UI_ExpertColor::applyOverprintStyle(PrismarItem* item, int value) {
  // Values out of range, such as 0, and unchanged values are ignored, so mChanged is set only on a
  // real change.
  if (value >= 1 && value <= item->itemCount() && static_cast<unsigned long>(value) != item->getValue()) {
    item->setValue(static_cast<unsigned long>(value));
    mChanged = true;
  }
}

// Combined separations need spot colors: switched off, they leave the pane's
// separations check box disabled.
void UI_ExpertColor::applySpotColorsRule(PrismarItem* item, char const* option) {
  // In two-way mode the value 1 means on. In PPD mode any keyword but an off value means on.
  bool on = mBidi ? item->getValue() == 1 : !IsOffValue(option);
  if (mPaneControls) mPaneControls->DisablePrismarControl("*ZKSeparations", !on);
}

// Black overprint on (for its control: any choice but an off value) offers
// the overprint style. Black overprint switched on or chosen for text or
// graphics cannot go with combined separations.
void UI_ExpertColor::applyBlackOverprintRule(PrismarItem* item, char const* option) {
  bool control = item->getIndex() == kIdxBlkOvpCtrl;
  bool on = (mBidi && !control) ? item->getValue() == 1 : !IsOffValue(option);
  Enable(valueControl(kIdxBlkOvpStyle), on);
  if (!mPaneControls) return;
  // For the control item, null, "ZKBlkOvpCtrlDEF" and "OFF" count as plain. For the black
  // overprint item, off counts as plain. Anything else disables the pane's separations.
  bool plain = control ? !option || strcmp(option, "ZKBlkOvpCtrlDEF") == 0 || strcmp(option, "OFF") == 0 : !on;
  mPaneControls->DisablePrismarControl("*ZKSeparations", !plain);
}

void UI_ExpertColor::CheckForDeviceLink(PrismarItem* /*item*/) {
  ControlRef rgbLabel = getControlByID(kExpertDeviceLinkRGBSignature, 0);
  ControlRef cmykLabel = getControlByID(kExpertDeviceLinkCMYKSignature, 0);
  for (ControlRef label : {rgbLabel, cmykLabel})
    if (label) ControlUtils::SetControlTitle(label, "");
  if (!mFeatures || !mFeatures->DeviceLinkIsAvailable()) {
    for (ControlRef label : {rgbLabel, cmykLabel})
      if (label) SetControlVisibility(label, false, true);
    return;
  }
  PrismarItem* out = itemOfIndex(kIdxOutProfile);
  PrismarItem* sim = itemOfIndex(kIdxSimulation);
  PrismarItem* rgb = itemOfIndex(kIdxRGBOverride);
  // Both links are looked at whatever changed: both labels were cleared
  // above, and a label left empty would stand for controls kept hidden.
  char const* rgbLink = mFeatures->RGBSeparationDeviceLinkExists(rgb, out);
  showDeviceLink(rgbLabel, rgbLink, {kIdxRGBSep, 2, kIdxKOnlyGrayRGB});
  if (ControlRef custom = getControlByID(kExpertCustomSignature, 0))
    SetControlVisibility(custom, rgbLink == nullptr && !mCustomHidden, true);
  char const* cmykLink = mFeatures->CYMKSimulationDeviceLinkExists(sim, out);
  showDeviceLink(cmykLabel, cmykLink, {kIdxSimSpeed, kIdxKOnlyGrayCMYK, kIdxPaperSim});
  redrawLines();
}

namespace {

// The localized "DevLinkInUse" with its one %s filled with the link's name.
void DeviceLinkText(char const* name, char* text, size_t size) {
  CFStringRef format = Localized(CFSTR("DevLinkInUse"));
  // The fallback format "%s" makes the text the link name alone when the localized string is
  // missing.
  char formatText[256] = "%s";
  if (format) {
    CFStringGetCString(format, formatText, sizeof formatText, CFStringGetSystemEncoding());
    CFRelease(format);
  }
  char const* at = strstr(formatText, "%s");
  // Only the first %s is replaced, and the text around it is passed through %s, so other percent
  // signs print as they are. For example, "Using %s link" with the name "X" gives "Using X link".
  if (at) snprintf(text, size, "%.*s%s%s", static_cast<int>(at - formatText), formatText, name, at + 2);
  else snprintf(text, size, "%s", formatText);
}

}  // namespace

void UI_ExpertColor::showDeviceLink(ControlRef label, char const* name, std::initializer_list<int> replaced) {
  if (label && name) {
    char text[512];
    DeviceLinkText(name, text, sizeof text);
    SetControlTextFitting(label, text);
    SetControlVisibility(label, true, true);
  } else if (label) {
    SetControlVisibility(label, false, true);
  }
  // A link in use stands for the controls it replaces.
  for (int i : replaced) {
    // While a link is in use, the controls it replaces stay hidden. They come back only when a
    // control is bound to an item and a title has an item.
    if (ControlRef c = valueControl(i)) SetControlVisibility(c, name == nullptr && ItemOfControl(c), true);
    if (ControlRef t = titleControl(i)) SetControlVisibility(t, name == nullptr && itemOfIndex(i), true);
  }
}

namespace {

// The output-profile choice of two-way mode, kept for the process: the
// chosen button (0 before the first choice) and the output-profile value
// saved for it.
SInt32 gProfileChoice = 0;
unsigned long gProfileChoiceValue = 0;

bool PopupHasOption(PPDXPopupControl* popup, char const* option) {
  // The popup's own item cursor drives this walk.
  for (_PopupItem* item = popup ? popup->FirstItem() : nullptr; item; item = popup->NextItem())
    if (item->keyword && item->keyword->c_str() && strcmp(item->keyword->c_str(), option) == 0) return true;
  return false;
}

}  // namespace

void UI_ExpertColor::resetProfileChoice() {
  gProfileChoice = 0;
  gProfileChoiceValue = 0;
}

SInt32 UI_ExpertColor::savedProfileChoice() { return gProfileChoice; }

PPDXPopupControl* UI_ExpertColor::outputProfilePopup() const {
  ZKIPPD* ppd = model();
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  return controls ? controls->FindPopup("*ZKOutProfile", true) : nullptr;
}

void UI_ExpertColor::initializeMediaDefinedProfiles(bool onShow) {
  ControlRef group = getControlByID(kExpertProfileChoiceSignature, kExpertProfileChoiceID);
  mProfileChoiceInUse = false;
  if (!group) return;
  PPDXPopupControl* popup = outputProfilePopup();
  PrismarItem* item = itemOfIndex(kIdxOutProfile);
  // The choice group shows only when the output-profile popup offers both "DEFAULT_MEDIA" and
  // "ZKOutProfileDEF".
  if (!popup || !item || !PopupHasOption(popup, "DEFAULT_MEDIA") || !PopupHasOption(popup, "ZKOutProfileDEF")) {
    SetControlVisibility(group, false, true);
    return;
  }
  mProfileChoiceInUse = true;
  ControlRef control = valueControl(kIdxOutProfile);
  if (control && ItemOfControl(control) != item) control = nullptr;
  // The layout runs only when the dialog is shown, not after Defaults.
  if (onShow && control) layOutProfileChoice(group, control, item);
  if (mBidi) showTwoWayProfileChoice(group, control, popup, item->getValue());
  else showProfileChoice(group, control, item->getValue());
  SetControlVisibility(group, true, true);
}

void UI_ExpertColor::layOutProfileChoice(ControlRef group, ControlRef control, PrismarItem* item) {
  // Outside two-way mode the control lists the output profiles only: its
  // first two options are the two choices of the group.
  MenuRef menu = mBidi ? nullptr : GetControlPopupMenuHandle(control);
  // The two entries are deleted only while the menu still matches the item's count, so a second
  // layout does not delete two more. For example, 6 options leave 4 entries, and the maximum
  // becomes 4.
  if (menu && CountMenuItems(menu) == item->itemCount()) {
    DeleteMenuItem(menu, 1);
    DeleteMenuItem(menu, 1);
    SetControl32BitMaximum(control, CountMenuItems(menu));
  }
  CFStringRef const titles[] = {CFSTR("Use Media Defined Profile"), CFSTR("Use Server's Default"),
                                CFSTR("Use Output Profile")};
  for (UInt16 i = 1; i <= 3; ++i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(group, i, &button) == noErr && button) SetTitleFromKey(button, titles[i - 1]);
  }
  // The option's title heads the group, 18 pixels above it.
  ControlRef title = titleControl(kIdxOutProfile);
  if (title && title != control) {
    Rect groupBounds, titleBounds;
    GetControlBounds(group, &groupBounds);
    GetControlBounds(title, &titleBounds);
    // The title is moved vertically so that its top sits 18 pixels above the group's top.
    OffsetRect(&titleBounds, 0, static_cast<SInt16>(groupBounds.top - 18 - titleBounds.top));
    SetControlBounds(title, &titleBounds);
  }
}

// Outside two-way mode the item's first two options are the media-defined
// profile and the server's default; the control shows the profiles after
// them.
void UI_ExpertColor::showProfileChoice(ControlRef group, ControlRef control, unsigned long value) {
  // Worked example: value 5 selects group button 3 and shows control entry 3, enabled. Value 1
  // selects button 1 with the control disabled. Value 0 selects button 3 with entry 1.
  bool profile = value != 1 && value != 2;
  SetControl32BitValue(group, profile ? 3 : static_cast<SInt32>(value));
  if (!control) return;
  SetControl32BitValue(control, profile ? static_cast<SInt32>(value > 2 ? value - 2 : 1) : 1);
  Enable(control, profile);
}

// The server's list has no media or server-default entries: the choice is
// the PPD's and is kept between dialogs.
void UI_ExpertColor::showTwoWayProfileChoice(ControlRef group, ControlRef control, PPDXPopupControl* popup,
                                             unsigned long value) {
  // The first use in the process starts on "output profile", with the item's current value saved.
  if (gProfileChoice == 0) {
    gProfileChoice = 3;
    gProfileChoiceValue = value;
  }
  bool profile = gProfileChoice >= 3;
  SetControl32BitValue(group, profile ? 3 : gProfileChoice);
  if (profile) popup->SetValue(gProfileChoice);
  if (!control) return;
  // With a profile chosen the control shows the item's value; otherwise it shows the value saved
  // with the choice.
  SetControl32BitValue(control, static_cast<SInt32>(profile ? value : gProfileChoiceValue));
  Enable(control, profile);
}

void UI_ExpertColor::onProfileChoice() {
  ControlRef group = getControlByID(kExpertProfileChoiceSignature, kExpertProfileChoiceID);
  PrismarItem* item = itemOfIndex(kIdxOutProfile);
  ControlRef control = valueControl(kIdxOutProfile);
  if (!group || !item) return;
  PPDXPopupControl* popup = mBidi ? outputProfilePopup() : nullptr;
  SInt32 v = GetControl32BitValue(group);
  // Buttons 1 and 2 (media-defined, server default) become the item value directly.
  if (v == 1 || v == 2) {
    if (control) DisableControl(control);
    item->setValue(static_cast<unsigned long>(v));
    if (popup) popup->SetValue(v);
  } else {
    if (control) EnableControl(control);
    // The control's position is clamped to at least 1.
    SInt32 shown = control ? GetControl32BitValue(control) : 1;
    if (shown < 1) shown = 1;
    if (mBidi) {
      if (popup) popup->SetValue(3);
      item->setValue(static_cast<unsigned long>(shown));
    } else {
      // Outside two-way mode the menu lacks the first two options. Shown entry 3 therefore becomes
      // item value 5, which matches the +2 in HandleCommand.
      item->setValue(static_cast<unsigned long>(shown + 2));
    }
  }
  if (mBidi) {
    // In two-way mode the choice and the resulting value are kept for the next time the dialog
    // opens.
    gProfileChoice = v == 1 || v == 2 ? v : 3;
    gProfileChoiceValue = item->getValue();
  }
  mChanged = true;
}

void UI_ExpertColor::setExpertColorDefaults() {
  // Defaults are refused until the controls have been bound.
  if (!mList || !mFeaturesSet) return;
  mList->setToDefaults();
  mChanged = true;
  // The custom dialog's saved values follow the defaults too, so its Cancel does not bring the old
  // values back.
  if (mCustomRGB) mCustomRGB->restoreDefaults();
  updateAllControls();
  initializeMediaDefinedProfiles(false);
}

void UI_ExpertColor::onRevert() { setExpertColorDefaults(); }

namespace {

void EnableMenuItems(ControlRef popup, bool const* enable, int count) {
  MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
  if (!menu) return;
  for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    // A null array enables every entry, and so do entries past count. Entry i follows enable[i -
    // 1].
    if (!enable || i > count || enable[i - 1]) EnableMenuItem(menu, i);
    else DisableMenuItem(menu, i);
  }
}

}  // namespace

// The states that depend on the PPD as it is when the dialog opens.
void UI_ExpertColor::setShowStates() {
  showGrayAsBlackControls();
  swapPaperSimulationControl();
  applySeparationsLimits();
}

// Gray as black only for the popups the PPD has.
void UI_ExpertColor::showGrayAsBlackControls() {
  ZKIPPD* ppd = model();
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  for (int index : {kIdxKOnlyGrayRGB, kIdxKOnlyGrayCMYK}) {
    bool has = controls && controls->FindPopup(gPrismarKeywords[index], true) && itemOfIndex(index);
    if (ControlRef value = valueControl(index)) SetControlVisibility(value, has, true);
    if (ControlRef title = titleControl(index)) SetControlVisibility(title, has, true);
  }
}

// Paper simulation with an absolute choice needs a popup, not a check box:
// the alternative control takes the check box's ID and its item.
void UI_ExpertColor::swapPaperSimulationControl() {
  PrismarItem* paper = itemOfIndex(kIdxPaperSim);
  ControlRef check = getControlByID(kExpertValueSignature, kIdxPaperSim + kExpertValueOffset);
  // The alternative popup, looked up by its own ID.
  ControlRef alternative = getControlByID(kExpertValueSignature, 2111);
  if (!paper) {
    if (check) SetControlVisibility(check, false, true);
    if (alternative) SetControlVisibility(alternative, false, true);
    return;
  }
  ControlKind kind = {0, 0};
  if (check) GetControlKind(check, &kind);
  // The swap happens only when the item offers "ABSOLUTE" and the value ID still names the check
  // box bound to the item. After one swap that ID names the popup, so later calls stop here.
  if (!paper->getValueByKeyword("ABSOLUTE") || !check || !alternative || kind.kind != kControlKindCheckBox ||
      ItemOfControl(check) != paper)
    return;
  ControlID gone = {ZKI_FOURCC('b', 'y', 'e', '1'), 0};
  ControlID id = {kExpertValueSignature, kIdxPaperSim + kExpertValueOffset};
  SetControlReference(check, nullptr);
  SetControlVisibility(check, false, true);
  // The check box is given an unused ID, so every lookup by the value ID now finds the alternative
  // popup.
  SetControlID(check, &gone);
  SetControlID(alternative, &id);
  SetControlReference(alternative, reinterpret_cast<SRefCon>(paper));
  fillPopup(paper, alternative);
  SetControl32BitValue(alternative, static_cast<SInt32>(paper->getValue()));
  Enable(alternative, paper->featureIsEnabled());
  SetControlVisibility(alternative, true, true);
}

// Combined separations: the black overprint control at its default, spot
// colors only their default and on values (all values otherwise).
void UI_ExpertColor::applySeparationsLimits() {
  bool separations = separationsOn();
  if (separations) {
    // With combined separations the black overprint control goes back to its default.
    if (PrismarItem* overprint = itemOfIndex(kIdxBlkOvpCtrl)) {
      overprint->setDefaultValue();
      refreshValueControl(overprint);
    }
  }
  PrismarItem* spot = itemOfIndex(kIdxSpotColors);
  ControlRef control = spot ? valueControl(kIdxSpotColors) : nullptr;
  if (!control || ItemOfControl(control) != spot) return;
  enum { kMaxChoices = 64 };
  bool enable[kMaxChoices];
  int count = spot->itemCount();
  // At most 64 choices are judged. Later menu entries fall past count and stay enabled.
  if (count > kMaxChoices) count = kMaxChoices;
  unsigned long byDefault = spot->getDefaultValue();
  for (int i = 1; i <= count; ++i) {
    char const* keyword = spot->getNthKeyword(i);
    // Without separations every choice is enabled. With them, only the default and boolean on
    // values are enabled.
    enable[i - 1] = !separations || static_cast<unsigned long>(i) == byDefault ||
                    (keyword && checkForBooleanValue(keyword, true));
  }
  EnableMenuItems(control, enable, count);
}

void UI_ExpertColor::show() {
  if (!mFeaturesSet || !mList) return;
  // A new snapshot is taken on every show. Cancel restores exactly this snapshot.
  mList->saveSettings();
  if (!mWindow) {
    // After a list change has disposed of the window, show builds and binds it again, and stops on
    // any failure.
    if (initializeUI() != kPrismarNoErr) return;
    if (InitializeUIFromPPD() != kPrismarNoErr) return;
  }
  if (!mHandler) installWindowHandler();
  setStandardButtonTitles();
  setShowStates();
  updateAllControls();
  initializeMediaDefinedProfiles(true);
  UI_PrismarDialogBase::show();
}

void UI_ExpertColor::showmodal() {
  if (!mFeaturesSet || !mList) return;
  show();
  // The modal loop runs only when the window actually became visible.
  if (mWindow && IsWindowVisible(mWindow)) runModal();
}

void UI_ExpertColor::onOK() {
  UI_PrismarDialogBase::onOK();
  hide();
}

void UI_ExpertColor::onCancel() {
  UI_PrismarDialogBase::onCancel();
  // Settings are restored first, then the custom values, and the controls are refreshed last, so
  // they show the restored values.
  if (mList) mList->restoreSettings();
  if (mCustomRGB) mCustomRGB->revertUserSettings();
  updateAllControls();
  hide();
}

void UI_ExpertColor::ShowCustomRGBDialog() {
  // The custom dialog is made on first use and kept until the list changes.
  if (!mCustomRGB) mCustomRGB = new (std::nothrow) UI_CustomRGBDialog(mNib, this, mWindow);
  if (!mCustomRGB || !mCustomRGB->isInitialized()) return;
  mCustomRGB->show();
  // Only OK marks the expert dialog changed.
  if (mCustomRGB->getResult() == 1) {
    mChanged = true;
    // This dialog's own gamma and white-point controls show the new choice.
    refreshValueControl(mCustomRGB->gammaItem());
    refreshValueControl(mCustomRGB->whitePointItem());
  }
}

int UI_ExpertColor::handlePrismarError(unsigned long code) {
  // The result is 0 for no error and 1 otherwise, even when the code has no text to show.
  if (code == kPrismarNoErr) return 0;
  CFStringRef text = PrismarErrors::PrismarErrorString(code);
  if (!text) return 1;
  CFStringRef first = PrismarErrors::PrismarErrorString(static_cast<unsigned long>(kPrismarServerErr));
  // The alert owns its lines.
  UI_ZKIAlert::TellUser(first ? first : CFStringCreateCopy(kCFAllocatorDefault, text), text,
                        kAlertHideCancel | kAlertLine2Small, mParent, nullptr, nullptr);
  return 1;
}

void UI_ExpertColor::showPrismarError(unsigned long code) { PrismarErrors::ReportPrismarError(code, mParent); }

OSStatus UI_ExpertColor::EventHandler(EventHandlerCallRef, EventRef event, void* self) {
  UI_ExpertColor* dialog = static_cast<UI_ExpertColor*>(self);
  if (!dialog) return eventNotHandledErr;
  UInt32 eventClass = GetEventClass(event);
  UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlClick) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    dialog->rememberClickedControl(control);
    return eventNotHandledErr;
  }
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command = {0, 0, {nullptr, 0}};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    return dialog->HandleCommand(command.commandID);
  }
  if (eventClass == kEventClassWindow && (kind == kEventWindowActivated || kind == kEventWindowDeactivated)) {
    // The diagram is drawn by the dialog, not by the toolbox: it follows the
    // window's state. The standard handling goes on.
    dialog->redrawLines();
    return eventNotHandledErr;
  }
  return eventNotHandledErr;
}

void UI_ExpertColor::rememberClickedControl(ControlRef control) {
  // A radio button carries its option's index, not an item: the group it
  // belongs to is the control of the item.
  ControlKind kind = {0, 0};
  ControlRef group = nullptr;
  // A click on a radio button inside a radio group is recorded as a click on the group, which
  // holds the item.
  if (control && GetControlKind(control, &kind) == noErr && kind.kind == kControlKindRadioButton &&
      GetSuperControl(control, &group) == noErr && group) {
    ControlKind groupKind = {0, 0};
    if (GetControlKind(group, &groupKind) == noErr && groupKind.kind == kControlKindRadioGroup) control = group;
  }
  mLastControl = control;
  mLastItem = ItemOfControl(control);
}

OSStatus UI_ExpertColor::HandleCommand(UInt32 command) {
  switch (command) {
    case kExpertOKCommand:
      onOK();
      return noErr;
    case kExpertCancelCommand:
      onCancel();
      return noErr;
    case kExpertRevertCommand:
      onRevert();
      return noErr;
    case kExpertUpdateCommand:
      // Never on this thread: the server may take its time.
      if (mBidi && mUpdateRequest)
        mUpdateRequest();
      else
        onRevert();
      return noErr;
    case kExpertCustomCommand:
      ShowCustomRGBDialog();
      return noErr;
    case kExpertProfileChoiceCommand:
      onProfileChoice();
      return noErr;
    default:
      break;
  }
  ControlRef control = mLastControl;
  PrismarItem* item = mLastItem;
  // A command is dropped when the remembered control no longer holds the remembered item, for
  // example after resetControls.
  if (!control || !item || ItemOfControl(control) != item) return eventNotHandledErr;
  if (command == kExpertSimulationCommand) {
    // The simulation command passes 0 instead of the control's value.
    setPPDFromControl(control, item, 0);
    return noErr;
  }
  long value = GetControl32BitValue(control);
  // The output-profile control lists the profiles only while the choice
  // group is in use.
  if (item->getIndex() == kIdxOutProfile && mProfileChoiceInUse && !mBidi) value += 2;
  setPPDFromControl(control, item, value);
  return noErr;
}
