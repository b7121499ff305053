/*
 * Finds the booklet range options of a retained PPD model and serves them to the panel, the
 * summary and the job ticket. The constructor retains the model and runs Initialize. Initialize
 * fills the slots from index 0 without gaps, so SlotCount and the loops that stop at the first
 * null slot see every option. Values stay in millimetres in the model's range controls; only the
 * summary converts them, and only when fUnits is inches.
 */
#include "FoldanaData.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "CoreFoundation/CFString.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDItemWrappers.h"
#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

char const* const gFoldanaKeywords[kFoldanaKeywordCount] = {"*ZKBookMargin", "*ZKImageUnit"};
char const* const gFoldanaConvUnitsFlag = "WithConvUnits";
const double kFoldanaMillimetresPerInch = 25.4;

namespace {
// Feature code up to this size is written on the stack.
const long kSmallPostScript = 256;
}  // namespace

std::string FoldanaValueText(double shownValue) {
  char text[64];
  // The width of five pads short figures, so 0.48 gives " 0.48"; snprintf gives a negative length
  // only on an encoding error, and then "0.0" is returned.
  int length = snprintf(text, sizeof text, "%5.2f", shownValue);
  return length > 0 ? std::string(text) : std::string("0.0");
}

double FoldanaShownHundredths(double exact) {
  // Away from zero, as a value taken back is cut toward zero. The bias
  // keeps a quotient that is a whole hundredth in decimal but a hair beyond
  // it in binary (5.000000000000001) from going one further.
  double magnitude = std::ceil(std::fabs(exact) * 100.0 - 1e-6) / 100.0;
  // The sign goes back on after the magnitude is rounded up. For -5 mm in inches, -0.19685 becomes
  // 19.685, then 20, then -0.20.
  double shown = exact < 0 ? -magnitude : magnitude;
  return shown == 0 ? 0.0 : shown;  // never "-0.00"
}

FoldanaData::FoldanaData(ZKIPPD& model)
    : fUnitsRestored(false),
      fUnits(kFoldanaUnitsMillimetres),
      fSummaryIndex(0),
      fModel(&model),
      fInitialized(false),
      fMargin(nullptr),
      fSlots() {
  fModel->Retain();
  fInitialized = Initialize();
}

FoldanaData::~FoldanaData() {
  if (fModel) fModel->Release();
}

bool FoldanaData::Initialize() {
  PPDXControls* controls = fModel ? fModel->GetControls() : nullptr;
  if (!controls) return false;
  // Cleared first, so that a repeated call leaves no option from an earlier search behind the new
  // ones.
  for (PPDXRangeControl*& slot : fSlots) slot = nullptr;
  fMargin = controls->FindRangeControl(gFoldanaKeywords[kFoldanaMarginKeyword], true);
  if (fMargin) {
    fSlots[0] = fMargin;
    return true;
  }
  int next = 0;
  // Stops at the end of the PPD's range options or once six are kept; any later flagged options
  // are left out.
  for (PPDXRangeControl* range = controls->FirstRangeControl(); range && next < kFoldanaMaxOptions;
       range = controls->NextRangeControl()) {
    if (range->FindControlFlag(gFoldanaConvUnitsFlag)) fSlots[next++] = range;
  }
  return next > 0;
}

PPDXRangeControl* FoldanaData::Slot(int index) const {
  return (index >= 0 && index < kFoldanaMaxOptions) ? fSlots[index] : nullptr;
}

int FoldanaData::SlotCount() const {
  int n = 0;
  while (n < kFoldanaMaxOptions && fSlots[n]) ++n;
  return n;
}

void FoldanaData::setUnitsIndex(int units) {
  if (units == kFoldanaUnitsMillimetres || units == kFoldanaUnitsInches) fUnits = units;
}

CFStringRef FoldanaData::unitsString() const {
  return CopyLocalizedUnitsName(fUnits, kFoldanaUnitsMillimetres, kFoldanaUnitsInches, kFoldanaUnitsPoints);
}

OSStatus FoldanaData::OutPostscriptData(ZKIJobTicket& jobTicket) {
  if (!jobTicket.Valid()) return paramErr;
  for (PPDXRangeControl* control : fSlots) {
    if (!control) break;
    // A null buffer asks only for the size; the second call writes that many bytes.
    long size = control->PostScript(nullptr);
    // An option with no code ends the walk, so options in later slots are not written.
    if (size <= 0) break;
    // Code of up to 256 bytes uses the stack buffer; longer code goes into a block that is freed
    // after Add.
    if (size <= kSmallPostScript) {
      unsigned char buffer[kSmallPostScript];
      control->PostScript(buffer);
      jobTicket.Add(kPSInjectionFeatureCode, buffer, static_cast<unsigned long>(size));
    } else {
      unsigned char* block = new (std::nothrow) unsigned char[size];
      if (!block) continue;  // nothing to add for it
      control->PostScript(block);
      jobTicket.Add(kPSInjectionFeatureCode, block, static_cast<unsigned long>(size));
      delete[] block;
    }
  }
  return noErr;
}

OSStatus FoldanaData::SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef client) {
  if (!ticket || !ticket->Valid() || !client) return -1;
  return ticket->Set(client, kFoldanaUnitsKey, static_cast<long>(fUnits), false);
}

OSStatus FoldanaData::RestoreNonPSSettings(PrintSettingsTicket* ticket) {
  if (!ticket || !ticket->Valid()) return -1;
  long units = 0;
  // Cleared first, so a missing or refused value reports not restored, and the panel then falls
  // back to the PPD's proposed units.
  fUnitsRestored = false;
  if (ticket->GetInt(kFoldanaUnitsKey, units) == noErr &&
      (units == kFoldanaUnitsMillimetres || units == kFoldanaUnitsInches)) {
    fUnits = static_cast<SInt32>(units);
    fUnitsRestored = true;
  }
  return noErr;
}

bool FoldanaData::ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value) {
  PPDXRangeControl* control = Slot(fSummaryIndex);
  if (!control) return false;

  if (title) {
    RangeControlItem item(control);
    if (CFStringRef name = item.getFeatureDisplayNameCFString()) {
      CFStringAppend(title, name);
      CFRelease(name);
    }
  }
  if (value) {
    double shown = control->GetValue();
    // Millimetres pass unchanged. Inches are divided by 25.4 and raised to the hundredth, so 12 mm
    // shows as 0.48.
    if (fUnits == kFoldanaUnitsInches) shown = FoldanaShownHundredths(shown / kFoldanaMillimetresPerInch);
    CFStringAppendCString(value, FoldanaValueText(shown).c_str(), kCFStringEncodingASCII);
    if (CFStringRef units = unitsString()) {
      CFStringAppend(value, CFSTR("  "));
      CFStringAppend(value, units);
      CFRelease(units);
    }
  }
  return true;
}

bool FoldanaData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
  // The && keeps ReportSummaryData from reading past the sixth slot; its result and fSummaryIndex
  // go to SummaryWalkStep.
  return SummaryWalkStep(fSummaryIndex, fSummaryIndex < kFoldanaMaxOptions && ReportSummaryData(title, value), more);
}
