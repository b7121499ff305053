// A binder between one PPD range option and its three controls: a title,
// an edit field and little arrows with the same id. It shows the option's
// value in millimetres or inches, checks every entry against the option's
// limits at 1/100 and writes accepted entries into the range control.
//
// Only an entry the user made (typed, pasted or stepped with the arrows) is
// written back: a field that merely shows the option's value, raised to the
// hundredth in inches, never overwrites it. An entry is taken in whole
// millimetres (cut toward zero), and the field then shows the value taken as
// the summary shows it, so that field, summary and job agree; the arrows
// take each step at once.
#pragma once

#include <string>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"

class PPDXRangeControl;

typedef SInt32 ConversionUnitType;
enum : SInt32 {
  kConversionMillimetres = 1,
  kConversionInches = 2,
  kConversionPoints = 3
};

// Signatures of the binder's controls.
enum : OSType {
  kRangeTitleSignature = ZKI_FOURCC('T', 't', 'l', 'e'),
  kRangeFieldSignature = ZKI_FOURCC('E', 'd', 'i', 't'),
  kRangeArrowsSignature = ZKI_FOURCC('A', 'r', 'r', 'o')
};

// The command sent to the window when an entry is refused.
enum : UInt32 { kRangeErrorCommand = ZKI_FOURCC('R', 'g', 'E', 'r') };

class UI_RangeControl {
 public:
  // Finds the three controls with the id in the window (inside the
  // container when one is given, so that other panes' controls of the same
  // ids are never taken) and binds them to the range control (which may be
  // null: the binder then does nothing).
  UI_RangeControl(WindowRef window, unsigned long id, PPDXRangeControl* range, CFStringRef initialText,
                  ConversionUnitType unit, ControlRef container = nullptr);
  ~UI_RangeControl();

  UI_RangeControl(const UI_RangeControl&) = delete;
  UI_RangeControl& operator=(const UI_RangeControl&) = delete;

  // Titles the option, shows its value (or the number of the initial text)
  // in the shown unit, sets the arrows' bounds in that unit and installs the
  // handlers. False without an option or controls, or when a handler could
  // not be installed.
  bool InitializeRange(CFStringRef initialText);
  // Binds to another option (null: to none) and shows it; the result of
  // that is the binder's valid flag. The unit argument is not used.
  void ResetControl(PPDXRangeControl* range, ConversionUnitType unit);
  // Shows the field in another unit: an unedited field shows the option's
  // value anew, an edited one has its number converted. The arrows' bounds
  // follow.
  void SetConversionUnit(ConversionUnitType unit);

  // Clamped into the limits in the shown unit and shown as the summary
  // shows a value ("%5.2f"); the arrows take its integer part.
  void SetTextDoubleValue(double value);
  void MultiplyTextField(double multiplier, double divisor);
  bool CheckMaxDoubleValue(double value);
  bool CheckMinDoubleValue(double value);
  // False, after the out-of-range feedback, for a field outside the limits
  // as it shows them (the field then shows the bound), and for an empty
  // field.
  bool ClampControlWithinLimits();
  // Writes the field into the range control (clamped and stepped there).
  void CommitValue();
  // Checks and writes an entry the user made, then shows the value taken;
  // nothing for a field that only shows the option. False when the entry
  // was refused.
  bool CommitIfEdited();
  // The same for the dialog's sync, which cannot hold the user back: an
  // entry beyond a limit gives the feedback, then the limit is taken.
  void CommitForSync();

  // One arrow step, in whole units of the option.
  long StepInOptionUnits() const;
  OSStatus ProcessActionClick(ControlRef control, ControlPartCode part);
  static void ArrowActionProc(ControlRef control, ControlPartCode part);
  static ControlKeyFilterResult NumericKeyFilterProcPtr(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                        EventModifiers* modifiers);
  static OSStatus UI_RangeControlHandler(EventHandlerCallRef call, EventRef event, void* userData);
  void DoPaste();
  void ShowOutOfRangeErr();
  bool InstallRangeHandlers();
  void RemoveRangeControlHandlers();
  double GetInputtedValueAsDouble(bool* hasText = nullptr);
  SInt32 GetInputtedValueAsInt();

  // State.
  bool Valid() const { return fValid; }
  bool Edited() const { return fEdited; }
  PPDXRangeControl* Range() const { return fRange; }
  ConversionUnitType ShownUnit() const { return fShownUnit; }
  ControlRef Title() const { return fTitle; }
  ControlRef Field() const { return fField; }
  ControlRef Arrows() const { return fArrows; }
  // The limits and the default in the shown unit.
  double MinimumShown() const;
  double MaximumShown() const;
  double DefaultShown() const;

 private:
  OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);
  // The option's value in the shown unit, into the field; not an entry.
  void ShowOptionValue();
  // A value in the option's unit, into the field in the shown unit; the
  // exact value is kept while the field shows it, so that committing an
  // untouched field gives it back whole.
  void ShowPPDValue(double ppdValue);
  void SetArrowBounds();
  void SetFieldText(CFStringRef text);
  // The field's text (the caller releases it), or null.
  CFStringRef CopyFieldTextOwned();
  // A value of the option's unit (millimetres) in the shown unit, and back.
  double ShownFromPPD(double ppdValue) const;
  double PPDFromShown(double shownValue) const;
  // The number the field shows for a value of the shown unit.
  static double AsShown(double shownValue);

  bool fEdited;
  EventHandlerUPP fHandlerUPP;
  ControlActionUPP fArrowAction;
  EventHandlerRef fFieldHandler;
  EventHandlerRef fArrowsHandler;
  EventHandlerRef fWindowHandler;
  ControlKeyFilterUPP fKeyFilter;
  ControlRef fTitle;
  ControlRef fField;
  ControlRef fArrows;
  WindowRef fWindow;
  bool fValid;
  bool fHandlersInstalled;
  PPDXRangeControl* fRange;  // not owned; lives as long as the data object's model
  ConversionUnitType fPPDUnit;
  ConversionUnitType fShownUnit;
  // What the field showed when it last showed a value of the option's unit.
  bool fShownValid;
  double fShownValue;
  std::string fShownText;
};
