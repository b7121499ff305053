#include "UI_RangeControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFReleaser.h"
#include "CarbonCore/Misc.h"
#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "CustomCarbonEvent.h"
#include "FoldanaData.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Scrap.h"
#include "PPDXRangeControl.h"

namespace {

const double kMillimetresPerInch = 25.4;
const double kPointsPerInch = 72.0;
// Longest paste taken, in bytes.
const Size kMaxPasteBytes = 29;

// Cut toward zero to an integer. The small bias keeps a product that is
// whole in decimal but a hair below it in binary from losing one.
double TruncateWhole(double value) { return std::trunc(value + (value >= 0 ? 1e-7 : -1e-7)); }

// Millimetres in one unit of the kind.
double MillimetresPerUnit(ConversionUnitType unit) {
  switch (unit) {
    case kConversionInches:
      return kMillimetresPerInch;
    case kConversionPoints:
      return kMillimetresPerInch / kPointsPerInch;
    default:
      return 1.0;
  }
}

bool PastableCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-'; }

// The number at the start of the text; a comma counts as the decimal point.
double NumberOf(std::string text, bool* found) {
  for (char& c : text)
    if (c == ',') c = '.';
  char const* start = text.c_str();
  char* end = nullptr;
  double value = strtod(start, &end);
  if (found) *found = end != start;
  return end != start ? value : 0.0;
}

std::string UTF8(CFStringRef string) {
  if (!string) return std::string();
  CFIndex length = CFStringGetLength(string);
  std::string out(static_cast<size_t>(length) * 4 + 1, '\0');
  if (!CFStringGetCString(string, &out[0], static_cast<CFIndex>(out.size()), kCFStringEncodingUTF8)) return std::string();
  out.resize(strlen(out.c_str()));
  return out;
}

ControlRef FindControl(WindowRef window, ControlRef container, OSType signature, SInt32 id) {
  return container ? FindControlInside(container, signature, id) : FindControlInWindow(window, signature, id);
}

}  // namespace

UI_RangeControl::UI_RangeControl(WindowRef window, unsigned long id, PPDXRangeControl* range,
                                 CFStringRef initialText, ConversionUnitType unit, ControlRef container)
    : fEdited(false),
      fHandlerUPP(nullptr),
      fArrowAction(nullptr),
      fFieldHandler(nullptr),
      fArrowsHandler(nullptr),
      fWindowHandler(nullptr),
      fKeyFilter(nullptr),
      fTitle(nullptr),
      fField(nullptr),
      fArrows(nullptr),
      fWindow(window),
      fValid(false),
      fHandlersInstalled(false),
      fRange(range),
      fPPDUnit(unit),
      fShownUnit(unit),
      fShownValid(false),
      fShownValue(0) {
  if (!window) return;
  SInt32 controlID = static_cast<SInt32>(id);
  fTitle = FindControl(window, container, kRangeTitleSignature, controlID);
  fField = FindControl(window, container, kRangeFieldSignature, controlID);
  fArrows = FindControl(window, container, kRangeArrowsSignature, controlID);
  if (fRange && fTitle && fField && fArrows) fValid = InitializeRange(initialText);
}

UI_RangeControl::~UI_RangeControl() { RemoveRangeControlHandlers(); }

// Multiplied, then divided, as the summary divides millimetres by 25.4, and
// raised to the hundredth as the summary does, so that both show the same
// figure and that figure, typed again, is the same value.
double UI_RangeControl::ShownFromPPD(double ppdValue) const {
  return FoldanaShownHundredths(ppdValue * MillimetresPerUnit(fPPDUnit) / MillimetresPerUnit(fShownUnit));
}

double UI_RangeControl::PPDFromShown(double shownValue) const {
  return shownValue * MillimetresPerUnit(fShownUnit) / MillimetresPerUnit(fPPDUnit);
}

double UI_RangeControl::AsShown(double shownValue) { return NumberOf(FoldanaValueText(shownValue), nullptr); }

double UI_RangeControl::MinimumShown() const { return fRange ? ShownFromPPD(fRange->MinVal()) : 0.0; }

double UI_RangeControl::MaximumShown() const { return fRange ? ShownFromPPD(fRange->MaxVal()) : 0.0; }

double UI_RangeControl::DefaultShown() const { return fRange ? ShownFromPPD(fRange->DefaultValue()) : 0.0; }

bool UI_RangeControl::InitializeRange(CFStringRef initialText) {
  if (!fRange || !fTitle || !fField || !fArrows) return false;

  CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
  if (title) {
    if (CFStringRef name = fRange->CFStringUserName()) CFStringAppend(title, name);
    CFStringAppend(title, CFSTR(": "));
    // A name longer than the title's place ends with an ellipsis.
    SetControlTextFitting(fTitle, title);
    CFRelease(title);
  }

  // The arrows' bounds first: they clamp the value the arrows take.
  SetArrowBounds();
  fEdited = false;
  if (!initialText) {
    ShowOptionValue();
  } else {
    fShownValid = false;
    SetTextDoubleValue(NumberOf(UTF8(initialText), nullptr));
  }

  SetControlReference(fField, this);
  SetControlReference(fArrows, this);
  ShowControl(fTitle);
  ShowControl(fField);
  ShowControl(fArrows);
  return InstallRangeHandlers();
}

void UI_RangeControl::ResetControl(PPDXRangeControl* range, ConversionUnitType) {
  fRange = range;
  fValid = false;
  fEdited = false;
  fShownValid = false;
  if (!fRange) {
    // A binder without an option does nothing and shows nothing.
    if (fTitle) HideControl(fTitle);
    if (fField) HideControl(fField);
    if (fArrows) HideControl(fArrows);
    return;
  }
  fValid = InitializeRange(nullptr);
}

void UI_RangeControl::SetArrowBounds() {
  if (!fArrows || !fRange) return;
  if (fShownUnit == fPPDUnit) {
    SetControl32BitMinimum(fArrows, fRange->MinVal());
    SetControl32BitMaximum(fArrows, fRange->MaxVal());
  } else {
    SetControl32BitMinimum(fArrows, static_cast<SInt32>(TruncateWhole(MinimumShown())));
    SetControl32BitMaximum(fArrows, static_cast<SInt32>(TruncateWhole(MaximumShown())) + 1);
  }
}

void UI_RangeControl::SetConversionUnit(ConversionUnitType unit) {
  if (unit == fShownUnit) return;
  ConversionUnitType from = fShownUnit;
  fShownUnit = unit;
  SetArrowBounds();
  if (fRange && fField) {
    if (!fEdited) {
      ShowOptionValue();
    } else if (fShownValid && UTF8(CFReleaser(CopyFieldTextOwned()).get()) == fShownText) {
      ShowPPDValue(fShownValue);
    } else {
      // The number the user typed, converted.
      double multiplier = 1.0, divisor = 1.0;
      if (from == kConversionMillimetres && unit == kConversionInches) divisor = kMillimetresPerInch;
      else if (from == kConversionMillimetres && unit == kConversionPoints) multiplier = kPointsPerInch, divisor = kMillimetresPerInch;
      else if (from == kConversionInches && unit == kConversionMillimetres) multiplier = kMillimetresPerInch, divisor = 0;
      else if (from == kConversionInches && unit == kConversionPoints) multiplier = kPointsPerInch, divisor = 0;
      else if (from == kConversionPoints && unit == kConversionMillimetres) multiplier = kMillimetresPerInch, divisor = kPointsPerInch;
      else if (from == kConversionPoints && unit == kConversionInches) divisor = kPointsPerInch;
      MultiplyTextField(multiplier, divisor);
    }
  }
}

void UI_RangeControl::MultiplyTextField(double multiplier, double divisor) {
  bool hasText = false;
  double value = GetInputtedValueAsDouble(&hasText);
  if (!hasText || value == 0) return;
  if (multiplier != 0) value *= multiplier;
  if (divisor != 0) value /= divisor;
  fShownValid = false;
  SetTextDoubleValue(value);
}

void UI_RangeControl::SetTextDoubleValue(double value) {
  double maximum = MaximumShown();
  double minimum = MinimumShown();
  if (fRange) {
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
  }
  std::string text = FoldanaValueText(value);
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingASCII);
  SetFieldText(string);
  if (string) CFRelease(string);
  if (fArrows) SetControl32BitValue(fArrows, static_cast<SInt32>(AsShown(value)));
  if (fField) Draw1Control(fField);
  if (fArrows) Draw1Control(fArrows);
}

void UI_RangeControl::ShowPPDValue(double ppdValue) {
  SetTextDoubleValue(ShownFromPPD(ppdValue));
  CFReleaser text(CopyFieldTextOwned());
  fShownText = UTF8(text.get());
  fShownValue = ppdValue;
  fShownValid = true;
}

void UI_RangeControl::ShowOptionValue() {
  if (!fRange) return;
  ShowPPDValue(fRange->GetValue());
  fEdited = false;
}

// The limits as the field shows them: typing the number the field shows at a
// limit is no entry beyond it.
bool UI_RangeControl::CheckMaxDoubleValue(double value) { return value > AsShown(MaximumShown()); }

bool UI_RangeControl::CheckMinDoubleValue(double value) { return AsShown(MinimumShown()) > value; }

bool UI_RangeControl::ClampControlWithinLimits() {
  bool hasText = false;
  double value = GetInputtedValueAsDouble(&hasText);
  if (!hasText || !fRange) return false;
  if (CheckMaxDoubleValue(value)) {
    ShowPPDValue(fRange->MaxVal());
    ShowOutOfRangeErr();
    return false;
  }
  if (CheckMinDoubleValue(value)) {
    ShowPPDValue(fRange->MinVal());
    ShowOutOfRangeErr();
    return false;
  }
  return true;
}

void UI_RangeControl::CommitValue() {
  if (!fRange || !fField) return;
  long value = 0;
  CFReleaser text(CopyFieldTextOwned());
  if (fShownValid && UTF8(text.get()) == fShownText) {
    // The field still shows a value of the option's own unit: take it whole.
    value = static_cast<long>(fShownValue);
  } else {
    value = static_cast<long>(TruncateWhole(PPDFromShown(GetInputtedValueAsDouble())));
  }
  fRange->SetValue(value);
}

bool UI_RangeControl::CommitIfEdited() {
  if (!fRange || !fEdited) return true;
  bool hasText = false;
  GetInputtedValueAsDouble(&hasText);
  if (!hasText) {
    // An emptied field takes nothing: it shows the option again.
    ShowOptionValue();
    return true;
  }
  if (!ClampControlWithinLimits()) return false;  // the field shows the bound, still to be taken
  CommitValue();
  // The value taken, in whole millimetres, as the summary and the job will
  // have it.
  ShowOptionValue();
  return true;
}

void UI_RangeControl::CommitForSync() {
  // Refused, the field shows the limit, which the second pass takes whole.
  if (!CommitIfEdited()) CommitIfEdited();
}

long UI_RangeControl::StepInOptionUnits() const {
  if (!fRange) return 0;
  long increment = fRange->Increment() > 0 ? fRange->Increment() : 1;
  if (fShownUnit == fPPDUnit) return increment;
  // A tenth of an inch or a point, in whole steps of the option, the
  // nearest and at least one: each step a fixed number of the option's
  // units, so that one step down and one up come back where they started.
  double shownStep = fShownUnit == kConversionInches ? 0.1 : fShownUnit == kConversionPoints ? 1.0 : increment;
  long steps = std::lround(PPDFromShown(shownStep) / static_cast<double>(increment));
  return (steps < 1 ? 1 : steps) * increment;
}

OSStatus UI_RangeControl::ProcessActionClick(ControlRef control, ControlPartCode part) {
  if (!fRange || !control || control != fArrows || !fField) return eventNotHandledErr;
  ControlRef focus = nullptr;
  GetKeyboardFocus(fWindow, &focus);
  if (focus != fField) SetKeyboardFocus(fWindow, fField, kControlEditTextPart);

  bool hasText = false;
  GetInputtedValueAsDouble(&hasText);
  if (!hasText) return noErr;
  // An entry still to be taken is taken first; one beyond a limit is
  // refused (the field shows the limit) and there is no step.
  if (!CommitIfEdited()) return noErr;

  // Every step is taken at once from the value taken, and the field shows
  // the value taken, so that the next step starts from what the job would
  // send.
  bool up = part != kControlDownButtonPart;
  long step = StepInOptionUnits();
  long value = fRange->GetValue() + (up ? step : -step);
  OSStatus result = noErr;
  if (value > fRange->MaxVal()) {
    value = fRange->MaxVal();
    result = eventNotHandledErr;
  } else if (value < fRange->MinVal()) {
    value = fRange->MinVal();
    result = eventNotHandledErr;
  }
  fRange->SetValue(value);
  ShowOptionValue();
  if (result != noErr) ShowOutOfRangeErr();
  return result;
}

void UI_RangeControl::ArrowActionProc(ControlRef control, ControlPartCode part) {
  UI_RangeControl* binder = static_cast<UI_RangeControl*>(GetControlReference(control));
  if (binder && binder->fArrows == control) binder->ProcessActionClick(control, part);
}

ControlKeyFilterResult UI_RangeControl::NumericKeyFilterProcPtr(ControlRef control, SInt16*, SInt16* charCode,
                                                                EventModifiers*) {
  if (!charCode) return kControlKeyFilterBlockKey;
  SInt16 c = *charCode;
  UI_RangeControl* binder = static_cast<UI_RangeControl*>(GetControlReference(control));
  if (binder && binder->fField != control) binder = nullptr;
  // Tab and return take the entry, then move on or press the dialog's
  // default button; an entry beyond a limit is refused and the key with it,
  // so that the field stays, showing the limit.
  if (c == kTabCharCode || c == kReturnCharCode || c == kEnterCharCode)
    return (!binder || binder->CommitIfEdited()) ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
  bool pass = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == kBackspaceCharCode || c == '-';
  if (!pass) return kControlKeyFilterBlockKey;
  if (binder) binder->fEdited = true;
  return kControlKeyFilterPassKey;
}

OSStatus UI_RangeControl::UI_RangeControlHandler(EventHandlerCallRef call, EventRef event, void* userData) {
  UI_RangeControl* binder = static_cast<UI_RangeControl*>(userData);
  return binder ? binder->HandleEvent(call, event) : eventNotHandledErr;
}

OSStatus UI_RangeControl::HandleEvent(EventHandlerCallRef, EventRef event) {
  if (!fRange || !fField || !IsControlVisible(fField)) return eventNotHandledErr;
  UInt32 eventClass = GetEventClass(event);
  UInt32 kind = GetEventKind(event);

  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr)
      return eventNotHandledErr;
    if (command.commandID != kHICommandPaste) return eventNotHandledErr;
    DoPaste();
    return noErr;
  }
  if (eventClass != kEventClassControl) return eventNotHandledErr;

  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);

  if (kind == kEventControlSetFocusPart) {
    ControlPartCode part = 0;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    if (control == fField && (part == kControlFocusNoPart || part == kControlFocusNextPart)) CommitIfEdited();
    return eventNotHandledErr;
  }
  if (kind == kEventControlHit) {
    if (control == fTitle || control == fField || control == fArrows) return noErr;
    return CommitIfEdited() ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
  }
  if (kind == kEventControlClick) {
    if (!fEdited || control == fField) return eventNotHandledErr;
    return CommitIfEdited() ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
  }
  return eventNotHandledErr;
}

void UI_RangeControl::DoPaste() {
  if (!fRange || !fField) return;
  ScrapRef scrap = nullptr;
  if (GetCurrentScrap(&scrap) != noErr) return;
  Size size = 0;
  if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr || size < 1 || size > kMaxPasteBytes) {
    ShowOutOfRangeErr();
    return;
  }
  char bytes[kMaxPasteBytes + 1];
  Size got = size;
  if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &got, bytes) != noErr || got != size) {
    ShowOutOfRangeErr();
    return;
  }
  for (Size i = 0; i < size; ++i) {
    if (!PastableCharacter(bytes[i])) {
      ShowOutOfRangeErr();
      return;
    }
  }

  ControlEditTextSelectionRec selection = {0, 0};
  if (GetControlData(fField, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection,
                     nullptr) != noErr)
    return;
  CFReleaser current(CopyFieldTextOwned());
  if (!current.get()) return;
  std::string text = UTF8(current.get());
  size_t start = selection.selStart < 0 ? 0 : static_cast<size_t>(selection.selStart);
  size_t end = selection.selEnd < 0 ? 0 : static_cast<size_t>(selection.selEnd);
  if (start > text.size()) start = text.size();
  if (end > text.size()) end = text.size();
  if (end < start) end = start;
  std::string candidate = text.substr(0, start) + std::string(bytes, static_cast<size_t>(size)) + text.substr(end);

  double value = NumberOf(candidate, nullptr);
  fEdited = true;
  if (CheckMaxDoubleValue(value) || CheckMinDoubleValue(value)) {
    // Refused: the option's default, in the unit shown.
    ShowPPDValue(fRange->DefaultValue());
    ShowOutOfRangeErr();
    return;
  }
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, candidate.c_str(), kCFStringEncodingUTF8);
  SetFieldText(string);
  if (string) CFRelease(string);
  Draw1Control(fField);
}

void UI_RangeControl::ShowOutOfRangeErr() {
  SysBeep(1);
  HICommand command = {0, kRangeErrorCommand, {nullptr, 0}};
  CustomCarbonEvent event(command, fWindow, kEventClassCommand, kEventCommandProcess);
  if (event.isReady()) event.send(nullptr, kEventPriorityHigh);
}

bool UI_RangeControl::InstallRangeHandlers() {
  if (fHandlersInstalled) return true;
  if (!fWindow || !fField || !fArrows) return false;
  fArrowAction = NewControlActionUPP(ArrowActionProc);
  fKeyFilter = NewControlKeyFilterUPP(NumericKeyFilterProcPtr);
  fHandlerUPP = NewEventHandlerUPP(UI_RangeControlHandler);
  if (!fArrowAction || !fKeyFilter || !fHandlerUPP) return false;

  SetControlAction(fArrows, fArrowAction);
  if (SetControlData(fField, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof fKeyFilter, &fKeyFilter) !=
      noErr)
    return false;

  static const EventTypeSpec controlEvents[] = {{kEventClassControl, kEventControlSetFocusPart},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec windowEvents[] = {{kEventClassControl, kEventControlHit},
                                               {kEventClassControl, kEventControlClick}};
  if (InstallEventHandler(GetControlEventTarget(fField), fHandlerUPP, GetEventTypeCount(controlEvents), controlEvents,
                          this, &fFieldHandler) != noErr)
    return false;
  if (InstallEventHandler(GetControlEventTarget(fArrows), fHandlerUPP, GetEventTypeCount(controlEvents),
                          controlEvents, this, &fArrowsHandler) != noErr)
    return false;
  if (InstallEventHandler(GetWindowEventTarget(fWindow), fHandlerUPP, GetEventTypeCount(windowEvents), windowEvents,
                          this, &fWindowHandler) != noErr)
    return false;
  fHandlersInstalled = true;
  return true;
}

void UI_RangeControl::RemoveRangeControlHandlers() {
  // A window that is already gone took its controls and handlers with it.
  bool windowAlive = fWindow && ZKIIsValidWindow(fWindow);
  if (windowAlive) {
    if (fFieldHandler) RemoveEventHandler(fFieldHandler);
    if (fArrowsHandler) RemoveEventHandler(fArrowsHandler);
    if (fWindowHandler) RemoveEventHandler(fWindowHandler);
    // The controls' action, filter and reference go only while they are
    // still this binder's (another binder may have taken the controls).
    if (fArrows && ZKIIsValidControl(fArrows) && GetControlReference(fArrows) == this) {
      SetControlAction(fArrows, nullptr);
      SetControlReference(fArrows, nullptr);
    }
    if (fField && ZKIIsValidControl(fField) && GetControlReference(fField) == this) {
      ControlKeyFilterUPP none = nullptr;
      SetControlData(fField, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof none, &none);
      SetControlReference(fField, nullptr);
    }
  }
  fFieldHandler = fArrowsHandler = fWindowHandler = nullptr;
  if (fHandlerUPP) DisposeEventHandlerUPP(fHandlerUPP);
  if (fArrowAction) DisposeControlActionUPP(fArrowAction);
  if (fKeyFilter) DisposeControlKeyFilterUPP(fKeyFilter);
  fHandlerUPP = nullptr;
  fArrowAction = nullptr;
  fKeyFilter = nullptr;
  fHandlersInstalled = false;
}

double UI_RangeControl::GetInputtedValueAsDouble(bool* hasText) {
  CFReleaser text(CopyFieldTextOwned());
  std::string s = UTF8(text.get());
  bool found = false;
  double value = NumberOf(s, &found);
  if (hasText) *hasText = found;
  return value;
}

SInt32 UI_RangeControl::GetInputtedValueAsInt() { return static_cast<SInt32>(TruncateWhole(GetInputtedValueAsDouble())); }

void UI_RangeControl::SetFieldText(CFStringRef text) {
  if (!fField || !text) return;
  SetControlData(fField, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
}

CFStringRef UI_RangeControl::CopyFieldTextOwned() {
  if (!fField) return nullptr;
  CFStringRef text = nullptr;
  if (GetControlData(fField, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr)
    return nullptr;
  return text;
}
