/*
 * Builds and runs the Glidex panel. It moves the controls of the nib's window into the dialog's
 * user pane and keeps a reference to each by control ID. It shows and takes the four offsets
 * (front and back, X and Y) and the four range labels held by a GlidexData. Typed entries are
 * filtered by key and taken on losing focus, tab or return, clamped to the data's limits; arrows,
 * direction buttons and a repeating timer step them. With alignment on, each offset is mirrored to
 * the same axis of the other side, X negated and Y copied. Show installs the event handlers and
 * draws the page pictures; Hide validates the entries and removes the handlers, without which
 * Dispatch does nothing.
 */
#include "UI_Panel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ControlUtils.h"
#include "GlidexData.h"
#include "PDEBundle.h"

namespace {

// Integer nearest to x, halves away from zero (as a double, so that no
// entry can overflow an integer type).
double Nearest(double x) { return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

// Rounded value in hundredths, used to compare values as the two-decimal display shows them:
// 72.004 and 72 both give 7200.
double Hundredths(double x) { return Nearest(x * 100.0); }

// Clamps to the SInt32 range and drops the fraction toward zero, for control values; NaN and
// infinities give 0. Example: -3.7 gives -3, 1e12 gives 2147483647.
SInt32 Truncated(double x) {
  if (!std::isfinite(x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return (SInt32)-2147483647 - 1;
  return (SInt32)x;
}

// Copies the text out as UTF-8; the buffer holds the worst-case encoded size plus one byte for the
// terminator. A null string or a failed conversion gives an empty string.
std::string Utf8(CFStringRef text) {
  if (!text) return std::string();
  CFIndex length = CFStringGetLength(text);
  std::vector<char> buffer((size_t)CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1);
  if (!CFStringGetCString(text, buffer.data(), (CFIndex)buffer.size(), kCFStringEncodingUTF8)) return std::string();
  return buffer.data();
}

// The caller owns the result and releases it; it is null if the bytes cannot be converted.
CFStringRef MakeString(char const* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Titles of the panel's controls by id (4201-4229); null: no title.
CFStringRef TitleKey(SInt32 id) {
  // The returned strings are lookup keys into the bundle's localized strings; each pair of range
  // labels shares one key.
  switch (id) {
    case kGlidexAlignCheckBoxID:
      return CFSTR("Align front and back images");
    case kGlidexFrontLabelID:
      return CFSTR("Front");
    case kGlidexBackLabelID:
      return CFSTR("Back");
    case kGlidexDefaultsButtonID:
      return CFSTR("Defaults");
    case kGlidexEnableCheckBoxID:
      return CFSTR("Enable Glidex");
    case kGlidexFrontMinLabelID:
    case kGlidexFrontMinLabelID + 1:
      return CFSTR("FrontRange");
    case kGlidexFrontMinLabelID + 2:
    case kGlidexFrontMinLabelID + 3:
      return CFSTR("BackRange");
    default:
      return nullptr;
  }
}

// A second alert is not shown while one is up.
bool gAlertShowing = false;

// One list serves both the window handler and every per-control handler; Dispatch tells them apart
// only by its fromWindow flag.
const EventTypeSpec kPanelEvents[] = {{kEventClassControl, kEventControlHit},
                                      {kEventClassControl, kEventControlClick},
                                      {kEventClassControl, kEventControlSetFocusPart},
                                      {kEventClassCommand, kEventCommandProcess}};

}  // namespace

// State of one press-and-hold on a direction button: its side, step direction, offset index, field
// and repeating timer. It lives on the stack of ProcessControlClick, and fTimer points at it only
// while that click is being tracked.
struct UI_Panel::StepTimer {
  UI_Panel* panel;
  int side;
  int direction;
  int index;
  ControlRef field;
  EventLoopTimerRef timer;
};

// Creates the action and key-filter UPPs before BuildUI, which installs both on the controls it
// caches. The window comes from the parent pane; with no pane, fWindow stays null.
UI_Panel::UI_Panel(IBNibRef nib, ControlRef parentUserPane, GlidexData* data, CFBundleRef bundle)
    : fData(data),
      fWindow(nullptr),
      fEventHandlerUPP(nullptr),
      fActionUPP(nullptr),
      fWindowHandler(nullptr),
      fKeyFilterUPP(nullptr),
      fParentUserPane(parentUserPane),
      fEnableCheckBox(nullptr),
      fAlignCheckBox(nullptr),
      fUnitsRadioGroup(nullptr),
      fFrontLabel(nullptr),
      fBackLabel(nullptr),
      fDefaultsButton(nullptr),
      fUnitsText(nullptr),
      fDefaultButton(nullptr),
      fPasteTarget(nullptr),
      fPortrait(true),
      fBuilt(false),
      fBundle(bundle),
      fLastStatus(noErr),
      fKeyFiltersInstalled(false),
      fTimer(nullptr) {
  // Every cached control starts null, so a control missing from the nib is skipped by the null
  // checks throughout.
  for (int i = 0; i < 4; ++i) {
    fOffsetField[i] = fLittleArrows[i] = fRangeLabel[i] = nullptr;
  }
  for (int i = 0; i < 8; ++i) {
    fDirectionButton[i] = nullptr;
    fControlHandler[i] = nullptr;
  }
  fPicture[0] = fPicture[1] = nullptr;
  if (parentUserPane) fWindow = GetControlOwner(parentUserPane);
  fActionUPP = NewControlActionUPP(ArrowActionProcPtr);
  fKeyFilterUPP = NewControlKeyFilterUPP(NumericKeyFilterProcPtr);
  BuildUI(nib);
}

// Stops any step timer and removes the handlers first. Then, while the window still exists, it
// detaches the shared action UPP from every arrow and direction control still using it, so none
// calls it after it is disposed below.
UI_Panel::~UI_Panel() {
  StopTimer();
  RemoveHandlers();
  if (fWindow && ZKIIsValidWindow(fWindow)) {
    ControlRef withAction[] = {fLittleArrows[0],     fLittleArrows[1],     fLittleArrows[2],
                               fLittleArrows[3],     fDirectionButton[0], fDirectionButton[1],
                               fDirectionButton[2], fDirectionButton[3], fDirectionButton[4],
                               fDirectionButton[5], fDirectionButton[6], fDirectionButton[7]};
    for (ControlRef control : withAction) {
      if (control && ZKIIsValidControl(control) && GetControlAction(control) == fActionUPP)
        SetControlAction(control, nullptr);
    }
  }
  if (fActionUPP) DisposeControlActionUPP(fActionUPP);
  if (fKeyFilterUPP) DisposeControlKeyFilterUPP(fKeyFilterUPP);
}

// ---- Building ----

bool UI_Panel::BuildUI(IBNibRef nib) {
  WindowRef nibWindow = nullptr;
  // Without a nib the status is paramErr; a creation that reports success but yields no window is
  // also turned into paramErr.
  fLastStatus = nib ? CreateWindowFromNib(nib, CFSTR("Glidex"), &nibWindow) : paramErr;
  if (!nibWindow) {
    if (fLastStatus == noErr) fLastStatus = paramErr;
    return false;
  }

  Rect unionBounds = {0, 0, 0, 0};
  // unionBounds starts as the pane's bounds and grows to cover every moved control.
  bool merged = MergeEmbedUI(nibWindow, fParentUserPane, unionBounds);
  // Without a pane to move them into, the controls go with the nib window.
  if (!merged) fLastStatus = paramErr;

  // Fields and range labels not cached during the merge are looked up by ID in the dialog window.
  for (int i = 0; i < 4; ++i) {
    if (!fOffsetField[i])
      fOffsetField[i] = FindControlInWindow(fWindow, (OSType)kGlidexControlSignature, kGlidexFrontXFieldID + i);
    if (!fRangeLabel[i])
      fRangeLabel[i] = FindControlInWindow(fWindow, (OSType)kGlidexControlSignature, kGlidexFrontMinLabelID + i);
  }

  // Installs the numeric key filter on all eight text controls; fKeyFiltersInstalled keeps
  // InstallHandlers from setting it again until RemoveHandlers clears it.
  for (int i = 0; i < 4; ++i) {
    if (fOffsetField[i])
      SetControlData(fOffsetField[i], kControlEntireControl, kControlEditTextKeyFilterTag, sizeof(fKeyFilterUPP),
                     &fKeyFilterUPP);
    if (fRangeLabel[i])
      SetControlData(fRangeLabel[i], kControlEntireControl, kControlEditTextKeyFilterTag, sizeof(fKeyFilterUPP),
                     &fKeyFilterUPP);
  }
  fKeyFiltersInstalled = true;
  // Fills limits and texts before the pane is resized and the nib window disposed.
  SetInitialValues();

  if (merged) {
    // Grows the pane 20 pixels below the lowest control.
    unionBounds.bottom += 20;
    SetControlBounds(fParentUserPane, &unionBounds);
  }
  if (fData) {
    if (fUnitsRadioGroup) SetControl32BitValue(fUnitsRadioGroup, fData->Units());
    if (fEnableCheckBox) {
      if (!fData->FlagPresent()) HideControl(fEnableCheckBox);
      SetControl32BitValue(fEnableCheckBox, fData->Enabled() ? 1 : 0);
    }
  }
  // Places the direction buttons around the pictures' nib bounds; DrawTiffImages repeats this
  // after resizing the pictures.
  ArrangeArrows();
  // Controls embedded into the pane survive this; any left in the nib window go with it.
  DisposeWindow(nibWindow);
  // fBuilt is true only if every step left fLastStatus at noErr.
  fBuilt = fLastStatus == noErr;
  return fBuilt;
}

// Moves each top-level control of the nib window into the user pane, caching it and its direct
// subcontrols. It always takes subcontrol 1 of the root, since embedding removes that control from
// the root, and it recounts after each move. The loop stops at the first failure to fetch or
// embed, so it cannot spin on a control that stays put. Returns false only when the window, pane
// or root is missing.
bool UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& unionBounds) {
  if (!nibWindow || !parentUserPane) return false;
  Rect source;
  Rect destination;
  GetWindowBounds(nibWindow, kWindowContentRgn, &source);
  GetControlBounds(parentUserPane, &destination);
  unionBounds = destination;

  ControlRef root = nullptr;
  if (GetRootControl(nibWindow, &root) != noErr || !root) return false;
  UInt16 count = 0;
  CountSubControls(root, &count);
  while (count > 0) {
    ControlRef control = nullptr;
    if (GetIndexedSubControl(root, 1, &control) != noErr || !control) break;
    AdjustSubControl(source, destination, control);
    if (EmbedControl(control, parentUserPane) != noErr) break;
    Rect bounds;
    GetControlBounds(control, &bounds);
    UnionRect(&unionBounds, &bounds, &unionBounds);
    CacheOneControl(control);
    UInt16 subCount = 0;
    CountSubControls(control, &subCount);
    // Direct subcontrols only, from last to first; deeper levels are neither cached nor added to
    // the bounds.
    for (UInt16 i = subCount; i >= 1; --i) {
      ControlRef sub = nullptr;
      if (GetIndexedSubControl(control, i, &sub) == noErr && sub) {
        GetControlBounds(sub, &bounds);
        UnionRect(&unionBounds, &bounds, &unionBounds);
        CacheOneControl(sub);
      }
    }
    CountSubControls(root, &count);
  }
  return true;
}

// Every control with a readable ID gets this panel as its reference, since the key filter and the
// arrow action find the panel through it. Only IDs with the panel's signature and within its range
// are then cached and titled.
void UI_Panel::CacheOneControl(ControlRef control) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr) return;
  SetControlReference(control, (SRefCon)this);
  if (id.signature != (OSType)kGlidexControlSignature || id.id < kGlidexFirstControlID ||
      id.id > kGlidexLastControlID)
    return;

  switch (id.id) {
    case kGlidexAlignCheckBoxID:
      fAlignCheckBox = control;
      break;
    case kGlidexUnitsRadioGroupID:
      fUnitsRadioGroup = control;
      LocalizeRadioGroup(control);
      break;
    case kGlidexFrontPictureID:
    case kGlidexBackPictureID:
      // The two picture IDs are taken as consecutive, front first.
      fPicture[id.id - kGlidexFrontPictureID] = control;
      break;
    case kGlidexFrontLabelID:
      fFrontLabel = control;
      break;
    case kGlidexBackLabelID:
      fBackLabel = control;
      break;
    case kGlidexDefaultsButtonID:
      fDefaultsButton = control;
      break;
    case kGlidexUnitsTextID: {
      fUnitsText = control;
      // The localized caption replaces the nib's static text.
      if (CFStringRef text = PDEBundle::GetLocalizedCFString(CFSTR("Units"), fBundle)) {
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text);
        CFRelease(text);
      }
      break;
    }
    case kGlidexEnableCheckBoxID:
      fEnableCheckBox = control;
      break;
    default:
      // The ID blocks map in order onto the arrays: four fields, four arrows, eight direction
      // buttons (front then back) and four range labels. Arrows and buttons also get the shared
      // action.
      if (id.id >= kGlidexFrontXFieldID && id.id <= kGlidexBackYFieldID) {
        fOffsetField[id.id - kGlidexFrontXFieldID] = control;
      } else if (id.id >= kGlidexFrontXArrowsID && id.id <= kGlidexBackYArrowsID) {
        fLittleArrows[id.id - kGlidexFrontXArrowsID] = control;
        SetControlAction(control, fActionUPP);
      } else if (id.id >= kGlidexFrontUpID && id.id < kGlidexFrontUpID + 8) {
        fDirectionButton[id.id - kGlidexFrontUpID] = control;
        SetControlAction(control, fActionUPP);
      } else if (id.id >= kGlidexFrontMinLabelID && id.id < kGlidexFrontMinLabelID + 4) {
        fRangeLabel[id.id - kGlidexFrontMinLabelID] = control;
      }
      break;
  }

  // Controls with a title key get the localized title; a null lookup leaves the nib's title.
  if (CFStringRef key = TitleKey(id.id)) {
    if (CFStringRef title = PDEBundle::GetLocalizedCFString(key, fBundle)) {
      SetControlTitleWithCFString(control, title);
      CFRelease(title);
    }
  }
}

// Titles the first three radio buttons in order with the points, inches and millimetre strings;
// any further buttons keep their nib titles.
void UI_Panel::LocalizeRadioGroup(ControlRef radioGroup) {
  static CFStringRef const kItems[] = {CFSTR("Points"), CFSTR("Inches"), CFSTR("MM")};
  UInt16 count = 0;
  CountSubControls(radioGroup, &count);
  for (UInt16 i = 1; i <= count && i <= 3; ++i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(radioGroup, i, &button) != noErr || !button) continue;
    if (CFStringRef title = PDEBundle::GetLocalizedCFString(kItems[i - 1], fBundle)) {
      SetControlTitleWithCFString(button, title);
      CFRelease(title);
    }
  }
}

// Looks the control up in the dialog window, not among the cached references.
ControlRef UI_Panel::ControlWithID(SInt32 id) const {
  return FindControlInWindow(fWindow, (OSType)kGlidexControlSignature, id);
}

// ---- Data ----

void UI_Panel::SetData(GlidexData* data) {
  // A running step timer works on the current data, so it is stopped before the data changes.
  if (data != fData) StopTimer();
  fData = data;
}

OSStatus UI_Panel::ResetUI(GlidexData* data) {
  SetData(data);
  // Unlike ResetUIFromCurrentData, this also reloads the arrows' limits.
  SetInitialValues();
  return noErr;
}

void UI_Panel::SetInitialValues() {
  if (!fData) return;
  for (int i = 0; i < 4; ++i) {
    if (!fLittleArrows[i]) continue;
    // Arrow limits come from the data's limits for the same index, truncated to whole numbers;
    // e.g. a limit of 72.5 gives 72.
    SetControl32BitMaximum(fLittleArrows[i], Truncated(fData->GetMaxAtIndex(i)));
    SetControl32BitMinimum(fLittleArrows[i], Truncated(fData->GetMinAtIndex(i)));
  }
  ResetUIFromCurrentData();
}

// Reloads every control from the data without touching the arrow limits; a null text from the data
// leaves its field as it is.
void UI_Panel::ResetUIFromCurrentData() {
  if (!fData) return;
  for (int i = 0; i < 4; ++i) {
    CFStringRef text = fData->OffsetText(i);
    SetText(fOffsetField[i], text);
    // The arrows take the whole-number part of the text, e.g. 3.50 gives 3.
    if (fLittleArrows[i] && text) SetControl32BitValue(fLittleArrows[i], CFStringGetIntValue(text));
    CFStringRef range = fData->RangeText(i);
    SetText(fRangeLabel[i], range);
    if (fRangeLabel[i] && range) SetControl32BitValue(fRangeLabel[i], CFStringGetIntValue(range));
  }

  if (fAlignCheckBox) SetControl32BitValue(fAlignCheckBox, fData->Align() ? 1 : 0);
  // Back-side controls are off when aligned, since they follow the front, or when the shift is
  // disabled; the front controls then follow the enable state below.
  if (fData->Align() || !fData->Enabled())
    DisableBackPageControls();
  else
    EnableBackPageControls();

  if (fUnitsRadioGroup) SetControl32BitValue(fUnitsRadioGroup, fData->Units());
  if (fEnableCheckBox) {
    if (fData->FlagPresent())
      ShowControl(fEnableCheckBox);
    else
      HideControl(fEnableCheckBox);
    SetControl32BitValue(fEnableCheckBox, fData->Enabled() ? 1 : 0);
  }

  if (fData->Enabled()) {
    EnableAlignUnitsDefaults();
    EnableFrontPageControls();
  } else {
    DisableAlignUnitsDefaults();
    DisableFrontPageControls();
  }
}

// Forces the focused field to lose focus first, so its typed entry is clamped and, when aligned,
// mirrored before all texts and settings are read into the data. Text that cannot be read is
// skipped and leaves the data's value as it was.
void UI_Panel::CommitUserChanges() {
  if (!fData) return;
  ControlRef focus = nullptr;
  if (fWindow && GetKeyboardFocus(fWindow, &focus) == noErr && focus) ProcessControlLoseFocus(focus);

  for (int i = 0; i < 4; ++i) {
    if (CFStringRef text = CopyText(fOffsetField[i])) {
      fData->setOffsetString(i, text);
      CFRelease(text);
    }
    if (CFStringRef text = CopyText(fRangeLabel[i])) {
      fData->setRangeString(i, text);
      CFRelease(text);
    }
  }
  if (fUnitsRadioGroup) fData->setUnitsIndex(GetControl32BitValue(fUnitsRadioGroup));
  if (fAlignCheckBox) fData->SetAlign(GetControl32BitValue(fAlignCheckBox) == 1);
  if (fEnableCheckBox) fData->SetEnabled(GetControl32BitValue(fEnableCheckBox) == 1);
}

// Only records the orientation; DrawTiffImages, called from Show, uses it.
void UI_Panel::SetIconsSEFOrLEF(bool portrait) { fPortrait = portrait; }

// ---- Text helpers ----

CFStringRef UI_Panel::CopyText(ControlRef control) const {
  // Returns the field's text for the caller to release, or null for a missing control or a failed
  // read.
  if (!control) return nullptr;
  CFStringRef text = nullptr;
  if (GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof(text), &text, nullptr) !=
      noErr)
    return nullptr;
  return text;
}

void UI_Panel::SetText(ControlRef control, CFStringRef text) {
  // A null text leaves the control unchanged.
  if (!control || !text) return;
  SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof(text), &text);
}

void UI_Panel::SetTextC(ControlRef control, char const* text) {
  CFStringRef string = MakeString(text);
  SetText(control, string);
  if (string) CFRelease(string);
}

// Index 0-3 of the control among the offset fields, or -1; range labels and other controls give
// -1.
int UI_Panel::OffsetIndexOf(ControlRef control) const {
  if (!control) return -1;
  for (int i = 0; i < 4; ++i)
    if (fOffsetField[i] == control) return i;
  return -1;
}

// Maps an event's control to the one the panel handles. A radio button inside the units group,
// which carries no panel ID, stands for the group; anything else is returned as is.
ControlRef UI_Panel::PanelControlOf(ControlRef control) const {
  ControlID id = {0, 0};
  if (control && GetControlID(control, &id) == noErr && id.signature == (OSType)kGlidexControlSignature &&
      id.id >= kGlidexFirstControlID && id.id <= kGlidexLastControlID)
    return control;
  ControlRef super = nullptr;
  if (control && fUnitsRadioGroup && GetSuperControl(control, &super) == noErr && super == fUnitsRadioGroup)
    return fUnitsRadioGroup;
  return control;
}

// Current numeric value of an offset: the data's stored value, or, while that is unset, the number
// parsed from the field, with non-finite readings counting as 0. An index without a slot gives 0.
double UI_Panel::SlotValue(int index) {
  double* slot = fData ? fData->ValueSlot(index) : nullptr;
  if (!slot) return 0.0;
  if (*slot != kGlidexUnsetValue) return *slot;
  double value = 0.0;
  if (CFStringRef text = CopyText(fOffsetField[index])) {
    value = CFStringGetDoubleValue(text);
    CFRelease(text);
  }
  return std::isfinite(value) ? value : 0.0;
}

bool UI_Panel::Aligned() const { return fAlignCheckBox && GetControl32BitValue(fAlignCheckBox) == 1; }

// Stores value into store when one is given, and shows it with two decimals padded to five
// characters, e.g. 3.5 shows " 3.50". For an offset field whose exact entry rounds to the same
// hundredths, the exact entry is shown instead. Non-finite values show as 0.00.
void UI_Panel::SetTextDoubleValue(double* store, ControlRef field, double value) {
  if (store) *store = value;
  int index = OffsetIndexOf(field);
  if (index >= 0 && fData) {
    double exact = *fData->ExactSlot(index);
    if (Hundredths(value) == Hundredths(exact)) value = exact;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f", std::isfinite(value) ? value : 0.0);
  SetTextC(field, text);
  if (field) Draw1Control(field);
}

// Rescales one field by multiplier/divisor, a zero factor counting as 1; e.g. 2 inches to points
// gives 2 × 72 = 144.00. The value comes from the store unless it is unset, otherwise from the
// field's text. A zero or non-finite value is left alone, so neither text nor store changes.
void UI_Panel::MultiplyTextField(double* store, ControlRef field, double multiplier, double divisor) {
  if (!field) return;
  double value = 0.0;
  if (store && *store != kGlidexUnsetValue) {
    value = *store;
  } else if (CFStringRef text = CopyText(field)) {
    value = CFStringGetDoubleValue(text);
    CFRelease(text);
  }
  if (value == 0.0 || !std::isfinite(value)) return;
  if (multiplier != 0.0) value *= multiplier;
  if (divisor != 0.0) value /= divisor;
  SetTextDoubleValue(store, field, value);
}

// ---- Editing ----

bool UI_Panel::MoveOffset(int side, int direction) {
  // Steps one offset by the data's increment in the given direction, clamped to the limits, and
  // mirrors it to the other side when aligned. Returns false when it could not step or when the
  // result sits on a limit, which ends a held-down repeat.
  if (!fData) return false;
  bool aligned = Aligned();
  int index;
  // Left and right move the X offset, up and down the Y offset, of the chosen side.
  if (direction == kGlidexStepLeft || direction == kGlidexStepRight)
    index = side == kGlidexSideFront ? kGlidexFrontX : kGlidexBackX;
  else if (direction == kGlidexStepUp || direction == kGlidexStepDown)
    index = side == kGlidexSideFront ? kGlidexFrontY : kGlidexBackY;
  else
    return false;
  if (side != kGlidexSideFront && side != kGlidexSideBack) return false;

  ControlRef field = fOffsetField[index];
  ControlRef arrows = fLittleArrows[index];
  int partnerIndex = index ^ 2;  // the same axis on the other side
  ControlRef partner = aligned ? fOffsetField[partnerIndex] : nullptr;
  ControlRef partnerArrows = aligned ? fLittleArrows[partnerIndex] : nullptr;

  // Focus moves to the stepped field so the typed-entry path takes it on leaving. Focus stays put
  // if it is already on that field or, when aligned, on its partner.
  if (fWindow && field) {
    ControlRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    if (focus != field && (!partner || focus != partner)) SetKeyboardFocus(fWindow, field, kControlEditTextPart);
  }

  double step = fData->GetIncrementAtIndex(index);
  double minimum = fData->GetMinAtIndex(index);
  double maximum = fData->GetMaxAtIndex(index);
  // Down and left subtract the increment.
  if (direction == kGlidexStepDown || direction == kGlidexStepLeft) step = -step;

  if (!field) return false;
  CFStringRef text = CopyText(field);
  bool empty = !text || CFStringGetLength(text) == 0;
  if (text) CFRelease(text);
  // An empty field is not stepped, so repeated clicks on it do nothing.
  if (empty) return false;

  double value = SlotValue(index) + step;
  // An overshoot is clamped silently when it rounds to the limit in hundredths; only a visible
  // overshoot alerts. With maximum 72, 72.004 becomes 72 quietly, while 72.5 becomes 72 with the
  // alert.
  if (value > maximum) {
    if (Hundredths(value) > Hundredths(maximum)) ShowOutOfRangeErr();
    value = maximum;
  } else if (value < minimum) {
    if (Hundredths(minimum) > Hundredths(value)) ShowOutOfRangeErr();
    value = minimum;
  }

  *fData->ExactSlot(index) = value;
  // The exact slot is set first, so SetTextDoubleValue finds it equal and shows this value.
  SetTextDoubleValue(fData->ValueSlot(index), field, value);

  // The partner's stored value is not passed and so is not changed here; its X is shown negated,
  // its Y copied.
  if (partner) {
    bool xAxis = index == kGlidexFrontX || index == kGlidexBackX;
    SetTextDoubleValue(nullptr, partner, xAxis ? -value : value);
  }
  if (arrows) SetControl32BitValue(arrows, Truncated(value));
  if (partnerArrows) SetControl32BitValue(partnerArrows, Truncated(value));

  // After clamping, equality holds exactly, so a step that lands on a limit also stops the repeat.
  return !(value == maximum || value == minimum);
}

// Checks and takes the typed text of offset field index. Returns false with the alert for a
// malformed entry (a minus anywhere but first, or a second point), which is reset to 0. It also
// returns false with the alert for an entry beyond a limit once rounded to hundredths, which is
// replaced by that limit. Empty or unreadable text gives false without an alert.
bool UI_Panel::ClampControlWithinLimits(double* store, ControlRef field, int index) {
  if (!fData || index < 0 || index > 3) return false;
  CFStringRef text = CopyText(field);
  if (!text) return false;
  std::string chars = Utf8(text);
  CFIndex length = CFStringGetLength(text);
  if (length == 0) {
    CFRelease(text);
    return false;
  }

  int minus = 0, dots = 0;
  bool malformed = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == '-') {
      if (i != 0 || ++minus > 1) malformed = true;
    } else if (chars[i] == '.') {
      if (++dots > 1) malformed = true;
    }
  }
  if (malformed) {
    CFRelease(text);
    SetTextC(field, "0");
    ShowOutOfRangeErr();
    return false;
  }

  // A number past the largest double is an infinity, beyond the limit.
  double t = OffsetNumber(text);
  CFRelease(text);
  // Any text read as 0 other than "0" itself is rewritten as "0".
  if (t == 0.0 && chars != "0") SetTextC(field, "0");

  // v is the stored value and e the exact entry of this offset; both refer into the data, so the
  // assignments below write to it.
  double& v = *fData->ValueSlot(index);
  double& e = *fData->ExactSlot(index);
  SInt32 units = fData->Units();
  double x;
  // For an entry last made in other units, a text that differs from the stored value both rounded
  // and truncated to hundredths is a new entry in the current units. Otherwise the text counts
  // only if its units are those recorded at the last hit, and the stored value is kept.
  if (fData->EntryUnits(index) != units) {
    if (Hundredths(t) != Hundredths(v) && std::trunc(t * 100.0) != std::trunc(v * 100.0)) {
      e = v = t;
      fData->SetEntryUnits(index, units);
      x = t;
    } else {
      x = fData->EntryUnits(index) == fData->HitUnits() ? t : v;
    }
  } else if (t != e) {
    e = v = t;
    x = t;
  } else {
    x = v;
  }

  double maximum = fData->GetMaxAtIndex(index);
  double minimum = fData->GetMinAtIndex(index);
  // Limits are compared in hundredths. With maximum 72, an x of 72.5 shows 72.00 and alerts, while
  // 72.003 passes and only sets the stored values to exactly 72.
  if (Hundredths(x) > Hundredths(maximum)) {
    SetTextDoubleValue(store, field, Hundredths(maximum) / 100.0);
    ShowOutOfRangeErr();
    return false;
  }
  if (x > maximum) e = v = maximum;
  if (Hundredths(minimum) > Hundredths(x)) {
    SetTextDoubleValue(store, field, Hundredths(minimum) / 100.0);
    ShowOutOfRangeErr();
    return false;
  }
  if (minimum > x) e = v = minimum;
  return true;
}

// Rewrites the field with the string ClampStringValue makes from its text and the limits. When
// that string differs, it also updates both slots and the arrows to the new value; an unchanged
// text is left alone.
void UI_Panel::ShowOffsetTaken(int index) {
  if (!fData || index < 0 || index > 3 || !fOffsetField[index]) return;
  ControlRef field = fOffsetField[index];
  CFStringRef text = CopyText(field);
  if (!text) return;
  // The text the sync hands the data, which keeps it for the job and the
  // summary.
  CFStringRef taken = ClampStringValue(text, fData->GetMaxAtIndex(index), fData->GetMinAtIndex(index));
  if (taken && CFStringCompare(text, taken, 0) != kCFCompareEqualTo) {
    SetText(field, taken);
    double value = CFStringGetDoubleValue(taken);
    *fData->ValueSlot(index) = value;
    *fData->ExactSlot(index) = value;
    if (fLittleArrows[index]) SetControl32BitValue(fLittleArrows[index], Truncated(value));
    Draw1Control(field);
  }
  if (taken) CFRelease(taken);
  CFRelease(text);
}

// Takes every offset field, stopping at the first that fails; only the field whose ID equals
// hitControlID gets its value slot as the store. Hide and the default button pass 0, so no field
// gets one. True when all pass or when there is no data.
bool UI_Panel::ValidateUISettings(long hitControlID) {
  if (!fData) return true;
  for (int i = 0; i < 4; ++i) {
    if (!fOffsetField[i]) continue;
    double* store = (kGlidexFrontXFieldID + i == hitControlID) ? fData->ValueSlot(i) : nullptr;
    if (!ClampControlWithinLimits(store, fOffsetField[i], i)) return false;
  }
  return true;
}

// Rescales the shown offsets from one unit to another using 72 points and 25.4 mm per inch. E.g.
// millimetres to points multiplies by 72 and divides by 25.4, so 25.4 mm shows 72.00. Unlisted
// pairs, equal units among them, keep both factors at 1.
void UI_Panel::ConvertOffsetDisplays(int fromUnits, int toUnits) {
  if (!fData) return;
  double multiplier = 1.0, divisor = 1.0;
  if (fromUnits == kGlidexUnitsInches && toUnits == kGlidexUnitsPoints) {
    multiplier = 72.0;
  } else if (fromUnits == kGlidexUnitsInches && toUnits == kGlidexUnitsMillimetres) {
    multiplier = 25.4;
  } else if (fromUnits == kGlidexUnitsMillimetres && toUnits == kGlidexUnitsPoints) {
    multiplier = 72.0;
    divisor = 25.4;
  } else if (fromUnits == kGlidexUnitsMillimetres && toUnits == kGlidexUnitsInches) {
    divisor = 25.4;
  } else if (fromUnits == kGlidexUnitsPoints && toUnits == kGlidexUnitsInches) {
    divisor = 72.0;
  } else if (fromUnits == kGlidexUnitsPoints && toUnits == kGlidexUnitsMillimetres) {
    multiplier = 25.4;
    divisor = 72.0;
  }

  static const int kOrder[] = {kGlidexFrontY, kGlidexFrontX, kGlidexBackY, kGlidexBackX};
  for (int index : kOrder) MultiplyTextField(fData->ValueSlot(index), fOffsetField[index], multiplier, divisor);

  // Range labels are rescaled too, except when going to points: then they are reloaded from each
  // side's X-axis limits, labels 0-1 as front minimum and maximum and 2-3 as back.
  if (toUnits != kGlidexUnitsPoints) {
    for (int i = 0; i < 4; ++i) MultiplyTextField(fData->RangeValueSlot(i), fRangeLabel[i], multiplier, divisor);
  } else {
    SetTextDoubleValue(fData->RangeValueSlot(kGlidexFrontMin), fRangeLabel[0], fData->GetMinAtIndex(kGlidexFrontX));
    SetTextDoubleValue(fData->RangeValueSlot(kGlidexFrontMax), fRangeLabel[1], fData->GetMaxAtIndex(kGlidexFrontX));
    SetTextDoubleValue(fData->RangeValueSlot(kGlidexBackMin), fRangeLabel[2], fData->GetMinAtIndex(kGlidexBackX));
    SetTextDoubleValue(fData->RangeValueSlot(kGlidexBackMax), fRangeLabel[3], fData->GetMaxAtIndex(kGlidexBackX));
  }
}

// On turning alignment on, makes the two sides agree. A nonzero front X sets back X to its
// negation; otherwise front X takes back X negated, and Y is copied the same way. Zero is passed
// as 0.0 rather than negated, since -0.0 would print as -0.00. E.g. front X 0 and back X 5 give
// front X -5.00.
void UI_Panel::DoInitialAlignment() {
  if (!fData) return;
  double frontX = SlotValue(kGlidexFrontX), backX = SlotValue(kGlidexBackX);
  if (frontX != 0.0)
    SetTextDoubleValue(fData->ValueSlot(kGlidexBackX), fOffsetField[kGlidexBackX], -frontX);
  else
    SetTextDoubleValue(fData->ValueSlot(kGlidexFrontX), fOffsetField[kGlidexFrontX], backX == 0.0 ? 0.0 : -backX);

  double frontY = SlotValue(kGlidexFrontY), backY = SlotValue(kGlidexBackY);
  if (frontY != 0.0)
    SetTextDoubleValue(fData->ValueSlot(kGlidexBackY), fOffsetField[kGlidexBackY], frontY);
  else
    SetTextDoubleValue(fData->ValueSlot(kGlidexFrontY), fOffsetField[kGlidexFrontY], backY);
}

// Offsets take defaults 0-3, shown as whole numbers (2.7 shows 2), and range labels take defaults
// 4-7 with two decimals. Value and exact slots are both set, so later steps start from the
// default.
void UI_Panel::SetOffsetsToDefaults() {
  if (!fData) return;
  for (int i = 0; i < 4; ++i) {
    double d = fData->GetDefaultAtIndex(i);
    *fData->ValueSlot(i) = d;
    *fData->ExactSlot(i) = d;
    char text[32];
    std::snprintf(text, sizeof text, "%d", (int)Truncated(d));
    SetTextC(fOffsetField[i], text);
    if (fLittleArrows[i]) SetControl32BitValue(fLittleArrows[i], Truncated(d));
  }
  for (int i = 0; i < 4; ++i) {
    double d = fData->GetDefaultAtIndex(4 + i);
    *fData->RangeValueSlot(i) = d;
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f", d);
    SetTextC(fRangeLabel[i], text);
    if (fRangeLabel[i]) SetControl32BitValue(fRangeLabel[i], Truncated(d));
  }
}

// ---- Events ----

void UI_Panel::InstallHandlers() {
  // The window handler and the per-control handlers are installed together, once.
  // fControlHandler[i] pairs with the i-th entry of the targets list, which HasOwnHandler rebuilds
  // in the same order, so the two lists must stay alike.
  if (!fWindow) return;
  if (!fWindowHandler) {
    fEventHandlerUPP = NewEventHandlerUPP(EventHandler);
    InstallEventHandler(GetWindowEventTarget(fWindow), fEventHandlerUPP, GetEventTypeCount(kPanelEvents),
                        kPanelEvents, this, &fWindowHandler);
    ControlRef targets[8] = {fOffsetField[0], fOffsetField[1], fOffsetField[2], fOffsetField[3],
                             fDefaultsButton, fUnitsRadioGroup, fAlignCheckBox, fEnableCheckBox};
    for (int i = 0; i < 8; ++i) {
      if (targets[i] && !fControlHandler[i])
        InstallEventHandler(GetControlEventTarget(targets[i]), ControlEventHandler,
                            GetEventTypeCount(kPanelEvents), kPanelEvents, this, &fControlHandler[i]);
    }
  }
  // Puts back the key filters that RemoveHandlers took off at the last Hide.
  if (!fKeyFiltersInstalled) {
    for (int i = 0; i < 4; ++i) {
      if (fOffsetField[i])
        SetControlData(fOffsetField[i], kControlEntireControl, kControlEditTextKeyFilterTag,
                       sizeof(fKeyFilterUPP), &fKeyFilterUPP);
      if (fRangeLabel[i])
        SetControlData(fRangeLabel[i], kControlEntireControl, kControlEditTextKeyFilterTag,
                       sizeof(fKeyFilterUPP), &fKeyFilterUPP);
    }
    fKeyFiltersInstalled = true;
  }
}

// Clears every handler reference, the UPP and the paste target in all cases, but touches the
// controls only while the window is alive.
void UI_Panel::RemoveHandlers() {
  // With the window gone its controls and their handlers went with it.
  bool windowAlive = fWindow && ZKIIsValidWindow(fWindow);
  if (fWindowHandler && windowAlive) RemoveEventHandler(fWindowHandler);
  fWindowHandler = nullptr;
  if (fEventHandlerUPP) DisposeEventHandlerUPP(fEventHandlerUPP);
  fEventHandlerUPP = nullptr;
  for (int i = 0; i < 8; ++i) {
    if (fControlHandler[i] && windowAlive) RemoveEventHandler(fControlHandler[i]);
    fControlHandler[i] = nullptr;
  }
  if (fKeyFiltersInstalled && windowAlive) {
    ControlKeyFilterUPP none = nullptr;
    for (int i = 0; i < 4; ++i) {
      if (fOffsetField[i] && ZKIIsValidControl(fOffsetField[i]))
        SetControlData(fOffsetField[i], kControlEntireControl, kControlEditTextKeyFilterTag, sizeof(none), &none);
      if (fRangeLabel[i] && ZKIIsValidControl(fRangeLabel[i]))
        SetControlData(fRangeLabel[i], kControlEntireControl, kControlEditTextKeyFilterTag, sizeof(none), &none);
    }
  }
  fKeyFiltersInstalled = false;
  fPasteTarget = nullptr;
}

// Records the window's default button, whose clicks ProcessControlClick validates, then draws the
// pictures for the orientation set by SetIconsSEFOrLEF.
void UI_Panel::Show() {
  if (!fWindowHandler) InstallHandlers();
  if (fWindow) GetWindowDefaultButton(fWindow, &fDefaultButton);
  DrawTiffImages();
}

// Stops any repeat, takes the entries with no hit control, then removes the handlers; after that
// Dispatch ignores events.
void UI_Panel::Hide() {
  StopTimer();
  ValidateUISettings(0);
  RemoveHandlers();
}

// Both entry points share Dispatch; only the fromWindow flag differs.
OSStatus UI_Panel::EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  return Dispatch(static_cast<UI_Panel*>(userData), callRef, event, true);
}

OSStatus UI_Panel::ControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  return Dispatch(static_cast<UI_Panel*>(userData), callRef, event, false);
}

// True when the control is one of the eight targets and its own handler is installed.
bool UI_Panel::HasOwnHandler(ControlRef control) const {
  ControlRef targets[8] = {fOffsetField[0], fOffsetField[1], fOffsetField[2], fOffsetField[3],
                           fDefaultsButton, fUnitsRadioGroup, fAlignCheckBox, fEnableCheckBox};
  for (int i = 0; i < 8; ++i)
    if (control && targets[i] == control && fControlHandler[i]) return true;
  return false;
}

OSStatus UI_Panel::Dispatch(UI_Panel* panel, EventHandlerCallRef callRef, EventRef event, bool fromWindow) {
  // A panel without its window handler is hidden, so it handles nothing.
  if (!panel || !panel->fWindowHandler) return eventNotHandledErr;

  if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr,
                          &command) != noErr)
      return eventNotHandledErr;
    // A paste is the panel's only in one of the four offset fields.
    if (command.commandID != kHICommandPaste || panel->OffsetIndexOf(panel->fPasteTarget) < 0)
      return eventNotHandledErr;
    panel->DoPaste(panel->fPasteTarget);
    return noErr;
  }
  if (GetEventClass(event) != kEventClassControl) return eventNotHandledErr;

  ControlRef control = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof(control), nullptr,
                        &control) != noErr ||
      !control)
    return eventNotHandledErr;
  // The window sees the events of every control; those of the controls
  // with a handler of their own were processed there already.
  if (fromWindow && panel->HasOwnHandler(panel->PanelControlOf(control))) return eventNotHandledErr;

  switch (GetEventKind(event)) {
    case kEventControlHit: {
      ControlPartCode part = 0;
      GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof(part), nullptr, &part);
      return panel->ProcessControlHit(control, part);
    }
    case kEventControlClick:
      return panel->ProcessControlClick(control, callRef, event);
    case kEventControlSetFocusPart: {
      ControlPartCode part = 0;
      GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof(part), nullptr, &part);
      // Losing focus (no part, or moving on) takes the entry and forgets the paste target; gaining
      // focus makes this control the paste target.
      if (part == kControlFocusNoPart || part == kControlFocusNextPart) {
        if (panel->fPasteTarget == control) panel->fPasteTarget = nullptr;
        panel->ProcessControlLoseFocus(control);
      } else {
        panel->fPasteTarget = control;
      }
      // The focus change goes on.
      return eventNotHandledErr;
    }
    default:
      return eventNotHandledErr;
  }
}

// Records the radio group's value as the hit units, then validates every field before acting, with
// the hit control's field given its slot. A failed validation does not stop the action below.
OSStatus UI_Panel::ProcessControlHit(ControlRef control, ControlPartCode) {
  if (!fData) return eventNotHandledErr;
  control = PanelControlOf(control);
  ControlID id = {0, 0};
  GetControlID(control, &id);
  if (fUnitsRadioGroup) fData->SetHitUnits(GetControl32BitValue(fUnitsRadioGroup));
  ValidateUISettings(id.id);

  if (id.signature != (OSType)kGlidexControlSignature) return eventNotHandledErr;
  switch (id.id) {
    case kGlidexAlignCheckBoxID: {
      bool on = GetControl32BitValue(control) == 1;
      // The sides are made to agree only when alignment turns on from off.
      if (!fData->Align() && on) DoInitialAlignment();
      fData->SetAlign(on);
      if (on)
        DisableBackPageControls();
      else
        EnableBackPageControls();
      return noErr;
    }
    case kGlidexUnitsRadioGroupID: {
      SInt32 previous = fData->Units();
      fData->setUnitsIndex(GetControl32BitValue(control));
      // Displays are converted only when the units really changed.
      if (fData->Units() != previous) ConvertOffsetDisplays(previous, fData->Units());
      return noErr;
    }
    // Defaults also clear alignment and set the default units directly before the offsets, so no
    // conversion runs on them.
    case kGlidexDefaultsButtonID:
      if (fAlignCheckBox) SetControl32BitValue(fAlignCheckBox, 0);
      fData->SetAlign(false);
      EnableFrontPageControls();
      EnableBackPageControls();
      if (fUnitsRadioGroup) SetControl32BitValue(fUnitsRadioGroup, fData->DefaultUnits());
      fData->setUnitsIndex(fData->DefaultUnits());
      SetOffsetsToDefaults();
      return noErr;
    // Enabling restores the back controls only when not aligned, by the data or by the checkbox.
    // Disabling turns off every shift control except the enable checkbox itself.
    case kGlidexEnableCheckBoxID: {
      bool on = GetControl32BitValue(control) == 1;
      fData->SetEnabled(on);
      if (on) {
        EnableAlignUnitsDefaults();
        EnableFrontPageControls();
        if (fData->Align() || Aligned())
          DisableBackPageControls();
        else
          EnableBackPageControls();
      } else {
        DisableAlignUnitsDefaults();
        DisableFrontPageControls();
        DisableBackPageControls();
      }
      return noErr;
    }
    default:
      return eventNotHandledErr;
  }
}

// Ends the repeat but leaves fTimer set; ProcessControlClick clears it when the click returns.
void UI_Panel::StopTimer() {
  if (!fTimer) return;
  if (fTimer->timer) RemoveEventLoopTimer(fTimer->timer);
  fTimer->timer = nullptr;
  fTimer->field = nullptr;
}

// A click on the default button goes through only when every entry is valid; otherwise it is
// swallowed. A click on a direction button starts a timer that steps after 0.5 s and then every
// 0.1 s while the default handler, called below, tracks the mouse. When tracking returns, the
// timer and fTimer are cleared. A click arriving while another is tracked is not handled here.
OSStatus UI_Panel::ProcessControlClick(ControlRef control, EventHandlerCallRef callRef, EventRef event) {
  if (!fData) return eventNotHandledErr;
  if (control && control == fDefaultButton) return ValidateUISettings(0) ? (OSStatus)eventNotHandledErr : (OSStatus)noErr;

  int button = -1;
  for (int i = 0; i < 8; ++i)
    if (fDirectionButton[i] && fDirectionButton[i] == control) button = i;
  if (button < 0 || fTimer) return eventNotHandledErr;

  StepTimer step;
  step.panel = this;
  step.side = button < 4 ? kGlidexSideFront : kGlidexSideBack;
  // Buttons 0-3 are the front and 4-7 the back. The direction is button % 4 + 1, e.g. 6 gives 3; X
  // directions map to index 0 or 2, Y directions to 1 or 3.
  step.direction = button % 4 + 1;
  step.index = (step.direction >= kGlidexStepLeft ? 0 : 1) + (step.side == kGlidexSideBack ? 2 : 0);
  step.field = fOffsetField[step.index];
  step.timer = nullptr;
  EventLoopTimerUPP upp = NewEventLoopTimerUPP(TimerMouseDownAction);
  InstallEventLoopTimer(GetMainEventLoop(), 0.5 * kEventDurationSecond, 0.1 * kEventDurationSecond, upp, &step,
                        &step.timer);
  fTimer = &step;
  // The default handler tracks the press until the mouse goes up; the timer fires meanwhile, with
  // step still alive on this stack.
  CallNextEventHandler(callRef, event);
  if (fTimer == &step) {
    if (step.timer) RemoveEventLoopTimer(step.timer);
    fTimer = nullptr;
  }
  DisposeEventLoopTimerUPP(upp);
  return noErr;
}

// Each tick steps once; a step that fails or lands on a limit ends the repeat.
void UI_Panel::TimerMouseDownAction(EventLoopTimerRef, void* userData) {
  StepTimer* step = static_cast<StepTimer*>(userData);
  if (!step || !step->field || !step->panel) return;
  if (!step->panel->MoveOffset(step->side, step->direction)) {
    if (step->timer) RemoveEventLoopTimer(step->timer);
    step->timer = nullptr;
    step->field = nullptr;
  }
}

OSStatus UI_Panel::ProcessControlLoseFocus(ControlRef control) {
  TakeOffsetField(control);
  return eventNotHandledErr;
}

// Takes a typed entry into an offset field and, when aligned, copies it to the partner field and
// slot, X negated. Returns whether the entry was taken, an empty field counting as taken;
// non-offset controls and missing data give true.
bool UI_Panel::TakeOffsetField(ControlRef control) {
  int index = OffsetIndexOf(control);
  if (index < 0 || !fData) return true;
  // An empty field is no entry: it is taken as 0, shown below.
  CFStringRef typed = CopyText(control);
  bool empty = !typed || CFStringGetLength(typed) == 0;
  if (typed) CFRelease(typed);
  bool taken = ClampControlWithinLimits(fData->ValueSlot(index), control, index) || empty;
  // Left, the field shows the value taken, as the summary and the job have
  // it, never more digits than they keep.
  ShowOffsetTaken(index);

  ControlRef partner = fOffsetField[index ^ 2];
  if (!Aligned() || !partner) return taken;

  if (index == kGlidexFrontX || index == kGlidexBackX) {
    CFStringRef text = CopyText(control);
    if (text && CFStringGetLength(text) > 0) {
      double value = CFStringGetDoubleValue(text);
      CFStringRef mirrored = nullptr;
      // 0 stays 0.0 rather than -0.0, which would show a minus sign.
      GlidexData::GenerateRangeString(value == 0.0 ? 0.0 : -value, &mirrored);
      if (mirrored) {
        SetText(partner, mirrored);
        CFRelease(mirrored);
      }
      *fData->ValueSlot(index ^ 2) = -*fData->ValueSlot(index);
    }
    if (text) CFRelease(text);
  } else {
    if (CFStringRef text = CopyText(control)) {
      SetText(partner, text);
      CFRelease(text);
    }
    *fData->ValueSlot(index ^ 2) = *fData->ValueSlot(index);
  }
  return taken;
}

// Pastes into an offset field only if the scrap text is 1-29 bytes of digits, points, commas and
// minus signs. The field text with the selection replaced must also parse to a value within the
// limits; otherwise the panel alerts. Returns noErr, meaning handled, whenever the field is an
// offset field.
OSStatus UI_Panel::DoPaste(ControlRef field) {
  int index = OffsetIndexOf(field);
  if (index < 0 || !fData) return eventNotHandledErr;
  ScrapRef scrap = nullptr;
  if (GetCurrentScrap(&scrap) != noErr) return noErr;
  Size size = 0;
  if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr || size < 1 || size > 29) {
    ShowOutOfRangeErr();
    return noErr;
  }
  // At most 29 bytes are read, so the buffer stays zero-terminated.
  char bytes[32] = {0};
  Size got = size;
  if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &got, bytes) != noErr || got != size) {
    ShowOutOfRangeErr();
    return noErr;
  }
  for (Size i = 0; i < size; ++i) {
    char c = bytes[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) {
      ShowOutOfRangeErr();
      return noErr;
    }
  }

  ControlEditTextSelectionRec selection = {0, 0};
  if (GetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof(selection), &selection,
                     nullptr) != noErr)
    return noErr;
  CFStringRef text = CopyText(field);
  if (!text) return noErr;
  std::string current = Utf8(text);
  CFRelease(text);
  size_t length = current.size();
  // Selection ends are clamped to the text, so substr never throws; e.g. text "12" with selection
  // 0 to 5 is replaced whole.
  size_t start = selection.selStart < 0 ? 0 : (size_t)selection.selStart;
  size_t end = selection.selEnd < 0 ? 0 : (size_t)selection.selEnd;
  if (start > length) start = length;
  if (end > length) end = length;
  if (end < start) end = start;
  std::string candidate = current.substr(0, start) + std::string(bytes, (size_t)size) + current.substr(end);

  CFStringRef candidateText = MakeString(candidate.c_str());
  double value = candidateText ? CFStringGetDoubleValue(candidateText) : 0.0;
  if (std::isfinite(value) && value >= fData->GetMinAtIndex(index) && value <= fData->GetMaxAtIndex(index))
    SetText(field, candidateText);
  else
    ShowOutOfRangeErr();
  if (candidateText) CFRelease(candidateText);
  return noErr;
}

// Passes digits, backspace, point and minus. Tab, return and enter in an offset field take the
// entry first; the up and down arrows step the field's offset, up meaning right for X. Every other
// key is blocked.
ControlKeyFilterResult UI_Panel::NumericKeyFilterProcPtr(ControlRef control, SInt16*, SInt16* charCode,
                                                         EventModifiers*) {
  if (!charCode) return kControlKeyFilterBlockKey;
  SInt16 c = *charCode;
  if ((c >= '0' && c <= '9') || c == kBackspaceCharCode || c == '.' || c == '-') return kControlKeyFilterPassKey;
  // Tab and return take the entry, as leaving the field does, then move on
  // (shift-tab back) or press the dialog's default button. An entry beyond a
  // limit is refused with the key: the field keeps the focus, showing the
  // limit, which the next tab or return takes.
  if (c == kTabCharCode || c == kReturnCharCode || c == kEnterCharCode) {
    UI_Panel* panel = static_cast<UI_Panel*>(GetControlReference(control));
    // Range labels carry this filter too, but their tab and return pass without being taken.
    if (!panel || panel->OffsetIndexOf(control) < 0) return kControlKeyFilterPassKey;
    return panel->TakeOffsetField(control) ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
  }
  if (c == kUpArrowCharCode || c == kDownArrowCharCode) {
    UI_Panel* panel = static_cast<UI_Panel*>(GetControlReference(control));
    int index = panel ? panel->OffsetIndexOf(control) : -1;
    if (index >= 0) {
      bool up = c == kUpArrowCharCode;
      bool xAxis = index == kGlidexFrontX || index == kGlidexBackX;
      int side = index < 2 ? kGlidexSideFront : kGlidexSideBack;
      int direction = xAxis ? (up ? kGlidexStepRight : kGlidexStepLeft) : (up ? kGlidexStepUp : kGlidexStepDown);
      panel->MoveOffset(side, direction);
    }
  }
  return kControlKeyFilterBlockKey;
}

// Commits the typed texts to the data first, so the step starts from what is shown. The down part
// moves left or down and any other part right or up; direction buttons step as in
// ProcessControlClick.
void UI_Panel::ArrowActionProcPtr(ControlRef control, ControlPartCode part) {
  UI_Panel* panel = static_cast<UI_Panel*>(GetControlReference(control));
  if (!panel || !panel->fData) return;
  panel->CommitUserChanges();
  ControlID id = {0, 0};
  GetControlID(control, &id);
  bool down = part == kControlDownButtonPart;
  switch (id.id) {
    case kGlidexFrontXArrowsID:
      panel->MoveOffset(kGlidexSideFront, down ? kGlidexStepLeft : kGlidexStepRight);
      return;
    case kGlidexFrontYArrowsID:
      panel->MoveOffset(kGlidexSideFront, down ? kGlidexStepDown : kGlidexStepUp);
      return;
    case kGlidexBackXArrowsID:
      panel->MoveOffset(kGlidexSideBack, down ? kGlidexStepLeft : kGlidexStepRight);
      return;
    case kGlidexBackYArrowsID:
      panel->MoveOffset(kGlidexSideBack, down ? kGlidexStepDown : kGlidexStepUp);
      return;
    default:
      if (id.id >= kGlidexFrontUpID && id.id < kGlidexFrontUpID + 8) {
        int button = id.id - kGlidexFrontUpID;
        panel->MoveOffset(button < 4 ? kGlidexSideFront : kGlidexSideBack, button % 4 + 1);
      }
      return;
  }
}

// ---- Drawing ----

void UI_Panel::DrawTiffImages() {
  // Pictures are chosen by the orientation recorded at the last SetIconsSEFOrLEF; the arrows are
  // then rearranged around the resized pictures.
  ShowOnePageIcon(fPortrait ? CFSTR("portrait_f") : CFSTR("landscape_f"), fPicture[0]);
  ShowOnePageIcon(fPortrait ? CFSTR("portrait_b") : CFSTR("landscape_b"), fPicture[1]);
  ArrangeArrows();
}

// Loads the named TIFF from the bundle, or from the default PDE bundle. It resizes the picture
// control to the image's natural size around its old centre and draws the image into the window.
// E.g. old left 10 and right 110 (centre 60) with width 80 give 20 to 100. Any failure leaves the
// control as it was.
void UI_Panel::ShowOnePageIcon(CFStringRef name, ControlRef picture) {
  if (!picture || !fWindow) return;
  CFBundleRef bundle = fBundle ? fBundle : PDEBundle::GetBundle();
  if (!bundle) return;
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("tif"), nullptr);
  if (!url) return;
  Handle dataRef = nullptr;
  OSType dataRefType = 0;
  OSErr error = QTNewDataReferenceFromCFURL(url, kQTNewDataReferenceFromCFURLNone, &dataRef, &dataRefType);
  CFRelease(url);
  if (error != noErr || !dataRef) return;
  GraphicsImportComponent importer = nullptr;
  if (GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer) == noErr && importer) {
    Rect natural;
    if (GraphicsImportGetNaturalBounds(importer, &natural) == noErr) {
      Rect old;
      GetControlBounds(picture, &old);
      SInt16 width = (SInt16)(natural.right - natural.left);
      SInt16 height = (SInt16)(natural.bottom - natural.top);
      SInt16 centreH = (SInt16)((old.left + old.right) / 2);
      SInt16 centreV = (SInt16)((old.top + old.bottom) / 2);
      Rect bounds;
      bounds.left = (SInt16)(centreH - width / 2);
      bounds.top = (SInt16)(centreV - height / 2);
      bounds.right = (SInt16)(bounds.left + width);
      bounds.bottom = (SInt16)(bounds.top + height);
      SetControlBounds(picture, &bounds);
      GraphicsImportSetGWorld(importer, GetWindowPort(fWindow), nullptr);
      GraphicsImportSetBoundsRect(importer, &bounds);
      GraphicsImportSetGraphicsMode(importer, kGlidexStraightAlphaMode, nullptr);
      GraphicsImportDraw(importer);
    }
    CloseComponent(importer);
  }
  DisposeHandle(dataRef);
}

// Places each side's four direction buttons at their current size around its picture: up 3 pixels
// above, down 2 below, left and right 2 beside, each centred on the picture's middle. Button i of
// a side goes by direction i + 1.
void UI_Panel::ArrangeArrows() {
  for (int side = 0; side < 2; ++side) {
    ControlRef picture = fPicture[side];
    if (!picture) continue;
    Rect p;
    GetControlBounds(picture, &p);
    SInt16 centreH = (SInt16)((p.left + p.right) / 2);
    SInt16 centreV = (SInt16)((p.top + p.bottom) / 2);
    for (int i = 0; i < 4; ++i) {
      ControlRef button = fDirectionButton[side * 4 + i];
      if (!button) continue;
      Rect b;
      GetControlBounds(button, &b);
      SInt16 w = (SInt16)(b.right - b.left);
      SInt16 h = (SInt16)(b.bottom - b.top);
      Rect n;
      switch (i + 1) {
        case kGlidexStepUp:
          n.bottom = (SInt16)(p.top - 3);
          n.top = (SInt16)(n.bottom - h);
          n.left = (SInt16)(centreH - w / 2);
          n.right = (SInt16)(n.left + w);
          break;
        case kGlidexStepDown:
          n.top = (SInt16)(p.bottom + 2);
          n.bottom = (SInt16)(n.top + h);
          n.left = (SInt16)(centreH - w / 2);
          n.right = (SInt16)(n.left + w);
          break;
        case kGlidexStepLeft:
          n.right = (SInt16)(p.left - 2);
          n.left = (SInt16)(n.right - w);
          n.top = (SInt16)(centreV - h / 2);
          n.bottom = (SInt16)(n.top + h);
          break;
        default:
          n.left = (SInt16)(p.right + 2);
          n.right = (SInt16)(n.left + w);
          n.top = (SInt16)(centreV - h / 2);
          n.bottom = (SInt16)(n.top + h);
          break;
      }
      SetControlBounds(button, &n);
    }
  }
}

// ---- Enabling ----

namespace {

// Null controls are ignored, so missing nib controls need no checks by the callers.
void SetEnabled(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}

}  // namespace

// Front controls are offset indexes 0-1 and direction buttons 0-3; back controls are 2-3 and 4-7.
void UI_Panel::EnableFrontPageControls() {
  for (int i : {0, 1}) {
    SetEnabled(fOffsetField[i], true);
    SetEnabled(fLittleArrows[i], true);
  }
  for (int i = 0; i < 4; ++i) SetEnabled(fDirectionButton[i], true);
}

void UI_Panel::DisableFrontPageControls() {
  for (int i : {0, 1}) {
    SetEnabled(fOffsetField[i], false);
    SetEnabled(fLittleArrows[i], false);
  }
  for (int i = 0; i < 4; ++i) SetEnabled(fDirectionButton[i], false);
}

void UI_Panel::EnableBackPageControls() {
  for (int i : {2, 3}) {
    SetEnabled(fOffsetField[i], true);
    SetEnabled(fLittleArrows[i], true);
  }
  for (int i = 4; i < 8; ++i) SetEnabled(fDirectionButton[i], true);
}

void UI_Panel::DisableBackPageControls() {
  for (int i : {2, 3}) {
    SetEnabled(fOffsetField[i], false);
    SetEnabled(fLittleArrows[i], false);
  }
  for (int i = 4; i < 8; ++i) SetEnabled(fDirectionButton[i], false);
}

void UI_Panel::EnableAlignUnitsDefaults() {
  SetEnabled(fAlignCheckBox, true);
  SetEnabled(fUnitsRadioGroup, true);
  SetEnabled(fDefaultsButton, true);
}

void UI_Panel::DisableAlignUnitsDefaults() {
  SetEnabled(fAlignCheckBox, false);
  SetEnabled(fUnitsRadioGroup, false);
  SetEnabled(fDefaultsButton, false);
}

// ---- Alert ----

void UI_Panel::ShowOutOfRangeErr() {
  // The flag is shared by every panel; it blocks a nested alert while the modal loop of
  // RunStandardAlert runs. The message is the localized pane title, a colon and the localized
  // range message. If the string cannot be made, no alert appears.
  if (gAlertShowing) return;
  gAlertShowing = true;
  CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
  if (text) {
    if (CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), fBundle)) {
      CFStringAppend(text, title);
      CFRelease(title);
    }
    CFStringAppend(text, CFSTR(":"));
    if (CFStringRef message = PDEBundle::GetLocalizedCFString(CFSTR("Value is out of range."), fBundle)) {
      CFStringAppend(text, message);
      CFRelease(message);
    }
    DialogRef alert = nullptr;
    if (CreateStandardAlert(kAlertCautionAlert, text, nullptr, nullptr, &alert) == noErr && alert) {
      DialogItemIndex item = 0;
      RunStandardAlert(alert, nullptr, &item);
    }
    CFRelease(text);
  }
  gAlertShowing = false;
}
