/*
 * Keeps the image-shift state: four offsets as texts, the limits read from the first PPD group
 * that holds all four range options, the units and the enable and align switches. The constructor
 * reads the PPD once and derives the range labels in the current units. Entered texts are clamped
 * into those limits, and OutPostscriptData converts them to 1/100 point for the range options. The
 * settings are saved to and restored from the print settings, and GetSummaryLine walks them one
 * line per call.
 */
#include "GlidexData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CoreFoundation/CoreFoundation.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "ZKIDebug.h"
#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXPopupControl.h"
#include "Controls/PPDXRangeControl.h"

// Initial value of every fValue and fExact slot.
const double kGlidexUnsetValue = -99999.999;
// 1/72: 72 points make an inch.
const double kGlidexInchesPerPoint = 0.013888889;
// 25.4/72: millimetres per point.
const double kGlidexMillimetresPerPoint = 0.352777778;

// Ordered like the offset indexes, so gGroupRangeNames[kGlidexBackX] names the back X option.
char const* const gGroupRangeNames[kGlidexOffsetCount] = {"*ZKImageFrontX", "*ZKImageFrontY",
                                                          "*ZKImageBackX", "*ZKImageBackY"};
char const* const gGlidexOnName = "*ZKImageFlag";
char const* const gGlidexAlignName = "*ZKImageAlign";
char const* const gGlidexUnitName = "*ZKImageUnit";
char const* const gGlidexGroupNames[3] = {"TPGlidex", "TPFinishing", "TPLayout"};

namespace {

// Size of the stack buffer for one range option's feature block.
const long kRangeBufferSize = 256;

// Returns a new string the caller owns, or null when the bytes are not UTF-8.
CFStringRef MakeString(char const* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Points per unit, for the way back from a shown value to points.
double PointsPerUnit(SInt32 units) {
  // The inverse of GetCurrentUnitsMultiple: 1 mm is 72/25.4, about 2.8346 points.
  switch (units) {
    case kGlidexUnitsInches:
      return 72.0;
    case kGlidexUnitsMillimetres:
      return 72.0 / 25.4;
    default:
      return 1.0;
  }
}

bool Append(ZKIJobTicket& ticket, PostScriptInjectionSite site, char const* keyword) {
  // A null keyword counts as added, so the caller's sequence goes on.
  if (!keyword) return true;
  size_t length = 0;
  while (keyword[length]) ++length;
  return ticket.Add(site, keyword, (unsigned long)length);
}

}  // namespace

// Non-numeric text gives 0 from CFStringGetDoubleValue, and a NaN is also mapped to 0 so that
// clamping always gets an ordered value.
double OffsetNumber(CFStringRef text) {
  if (!text) return 0.0;
  double value = CFStringGetDoubleValue(text);
  return std::isnan(value) ? 0.0 : value;
}

// Upper is applied before lower. With limits of 10 and -10, "12" gives "10.00", "abc" gives "
// 0.00", and "-3.456" gives "-3.46".
CFStringRef ClampStringValue(CFStringRef text, double upper, double lower) {
  double value = OffsetNumber(text);
  if (value > upper) value = upper;
  if (value < lower) value = lower;
  CFStringRef out = nullptr;
  GlidexData::GenerateRangeString(value, &out);
  return out;
}

GlidexData::GlidexData(ZKIPPD& model)
    : fEntryReferenceUnits(0),
      fHitUnits(0),
      fAlign(false),
      fFlagPresent(false),
      fEnabled(true),
      fUnits(kGlidexUnitsPoints),
      fDefaultUnits(kGlidexUnitsPoints),
      fSummaryIndex(0),
      fModel(&model),
      fControlsPresent(false) {
  // Balanced by the Release in the destructor.
  fModel->Retain();
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    fValue[i] = kGlidexUnsetValue;
    fExact[i] = kGlidexUnsetValue;
    fEntryUnits[i] = 0;
    fRangeValue[i] = 0.0;
    fLimits[i] = GlidexLimits{0.0, 0.0, 0.0, 0.0};
    // Each offset starts as an owned "0" text, so OffsetText and the summary have a value before
    // any entry.
    fOffsetText[i] = MakeString("0");
    fRangeText[i] = nullptr;
  }

  // Without a group holding all four range options, the limits stay zero, the units stay points
  // and fControlsPresent stays false.
  if (!FindRangeGroup()) return;

  PPDXControls* all = fModel->GetControls();
  if (PPDXBooleanControl* flag = GetFindBoolean(all, gGlidexOnName, true)) {
    fEnabled = flag->IsTrue();
    fFlagPresent = true;
  }

  SInt32 units = kGlidexUnitsPoints;
  // The popup's default keyword sets the starting units; any keyword other than "MM" or "Inches"
  // keeps points.
  if (PPDXPopupControl* unit = GetFindPopup(all, gGlidexUnitName, true)) {
    char const* keyword = unit->GetDefaultKeyword();
    if (keyword && std::strcmp(keyword, "MM") == 0)
      units = kGlidexUnitsMillimetres;
    else if (keyword && std::strcmp(keyword, "Inches") == 0)
      units = kGlidexUnitsInches;
  }
  // The current, default, entry-reference and hit units all start from the same PPD choice.
  fUnits = fDefaultUnits = fEntryReferenceUnits = fHitUnits = units;

  // Must follow the units: the range values are in the current units.
  ComputeRanges();
  fControlsPresent = true;
}

GlidexData::~GlidexData() {
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    if (fOffsetText[i]) CFRelease(fOffsetText[i]);
    if (fRangeText[i]) CFRelease(fRangeText[i]);
  }
  if (fModel) fModel->Release();
}

PPDXRollDown* GlidexData::FindRangeGroup() {
  PPDXGroups* groups = fModel ? fModel->GetGroups() : nullptr;
  // The groups are searched in the order TPGlidex, TPFinishing, TPLayout, and the first that
  // qualifies wins.
  for (char const* name : gGlidexGroupNames) {
    PPDXGroup* group = FindGroup(groups, name, true);
    if (group && AreControlsPresent(group)) return static_cast<PPDXRollDown*>(group);
  }
  return nullptr;
}

bool GlidexData::AreControlsPresent(PPDXGroup* group) {
  // Only a roll-down carries its own list of controls.
  if (!group || !IsRollDown(group)) return false;
  PPDXControls* controls = static_cast<PPDXRollDown*>(group)->Controls();
  if (!controls) return true;
  // Limits are gathered here first and copied only when all four options exist, so a group that
  // lacks one leaves fLimits as they were.
  GlidexLimits found[kGlidexOffsetCount];
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    PPDXRangeControl* range = controls->FindRangeControl(gGroupRangeNames[i], true);
    if (!range) return false;
    // The PPD gives the bounds and the default in 1/100 point; the step is
    // taken as the arrows' step in points.
    found[i].minimum = range->MinVal() / 100.0;
    // For example, a MaxVal of 1000 gives a maximum of 10 points.
    found[i].maximum = range->MaxVal() / 100.0;
    found[i].defaultValue = range->DefaultValue() / 100.0;
    found[i].step = range->Increment();
  }
  for (int i = 0; i < kGlidexOffsetCount; ++i) fLimits[i] = found[i];
  return true;
}

void GlidexData::setUnitsIndex(int units) {
  // Values outside 1 to 3 are ignored. The ranges are not recomputed here; RestoreNonPSSettings
  // calls ComputeRanges itself when the units change.
  if (units < kGlidexUnitsPoints || units > kGlidexUnitsMillimetres) return;
  fUnits = units;
  fEntryReferenceUnits = units;
}

double GlidexData::GetCurrentUnitsMultiple() const {
  switch (fUnits) {
    case kGlidexUnitsInches:
      // For example, 72 points times this factor gives 1.0 inch.
      return kGlidexInchesPerPoint;
    case kGlidexUnitsMillimetres:
      return kGlidexMillimetresPerPoint;
    default:
      return 1.0;
  }
}

CFStringRef GlidexData::unitsString() const {
  return CopyLocalizedUnitsName(fUnits, kGlidexUnitsMillimetres, kGlidexUnitsInches, kGlidexUnitsPoints);
}

double GlidexData::GetMinAtIndex(int index) const {
  return InRange(index) ? GetValueInCurrentUnits(fLimits[index].minimum) : 0.0;
}

double GlidexData::GetMaxAtIndex(int index) const {
  return InRange(index) ? GetValueInCurrentUnits(fLimits[index].maximum) : 0.0;
}

double GlidexData::GetDefaultAtIndex(int index) const {
  // Indexes 4 to 7 come from the X limits only, and 0 to 3 give each offset's own default.
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      return GetValueInCurrentUnits(fLimits[index].defaultValue);
    case 4:
      return GetValueInCurrentUnits(fLimits[kGlidexFrontX].minimum);
    case 5:
      return GetValueInCurrentUnits(fLimits[kGlidexFrontX].maximum);
    case 6:
      return GetValueInCurrentUnits(fLimits[kGlidexBackX].minimum);
    case 7:
      return GetValueInCurrentUnits(fLimits[kGlidexBackX].maximum);
    default:
      return 0.0;
  }
}

double GlidexData::GetIncrementAtIndex(int index) const {
  // Millimetres and inches use fixed steps; only points use the PPD's step.
  switch (fUnits) {
    case kGlidexUnitsMillimetres:
      return 0.1;
    case kGlidexUnitsInches:
      return 0.01;
    default:
      return InRange(index) ? fLimits[index].step : 0.0;
  }
}

void GlidexData::ComputeRanges() {
  // Front and back ranges both come from the X limits. For example, a front X minimum of -10
  // points shown in millimetres is -3.53.
  fRangeValue[kGlidexFrontMin] = GetMinAtIndex(kGlidexFrontX);
  fRangeValue[kGlidexFrontMax] = GetMaxAtIndex(kGlidexFrontX);
  fRangeValue[kGlidexBackMin] = GetMinAtIndex(kGlidexBackX);
  fRangeValue[kGlidexBackMax] = GetMaxAtIndex(kGlidexBackX);
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    CFStringRef text = nullptr;
    GenerateRangeString(fRangeValue[i], &text);
    // Releases the old text only after the new one is made.
    if (fRangeText[i]) CFRelease(fRangeText[i]);
    fRangeText[i] = text;
  }
}

// Takes over the caller's reference to text and releases the one it replaces.
void GlidexData::ReplaceString(CFStringRef& slot, CFStringRef text) {
  if (slot) CFRelease(slot);
  slot = text;
}

void GlidexData::setOffsetString(int index, CFStringRef text) {
  if (!InRange(index)) return;
  // A null result, when MakeString fails, leaves the stored text unchanged.
  CFStringRef clamped = ClampStringValue(text, GetMaxAtIndex(index), GetMinAtIndex(index));
  if (!clamped) return;
  if (index == kGlidexFrontY && ZKIDebugOn())
    ZKIDebugPrintf("Glidex: front Y offset given %s, within its limits %s\n", ZKIDebugText(text).c_str(),
                   ZKIDebugText(clamped).c_str());
  // Ownership of the new clamped string passes to the slot.
  ReplaceString(fOffsetText[index], clamped);
}

void GlidexData::setFrontXString(CFStringRef text) { setOffsetString(kGlidexFrontX, text); }
void GlidexData::setFrontYString(CFStringRef text) { setOffsetString(kGlidexFrontY, text); }
void GlidexData::setBackXString(CFStringRef text) { setOffsetString(kGlidexBackX, text); }
void GlidexData::setBackYString(CFStringRef text) { setOffsetString(kGlidexBackY, text); }

// Returned without a retain; the object keeps ownership.
CFStringRef GlidexData::OffsetText(int index) const { return InRange(index) ? fOffsetText[index] : nullptr; }

void GlidexData::setRangeString(int index, CFStringRef text) {
  if (!InRange(index) || !text) return;
  // The caller keeps its own reference, so one is added before the slot takes ownership.
  CFRetain(text);
  ReplaceString(fRangeText[index], text);
}

void GlidexData::setFrontRangeMinBoxStr(CFStringRef text) { setRangeString(kGlidexFrontMin, text); }
void GlidexData::setFrontRangeMaxBoxStr(CFStringRef text) { setRangeString(kGlidexFrontMax, text); }
void GlidexData::setBackRangeMinBoxStr(CFStringRef text) { setRangeString(kGlidexBackMin, text); }
void GlidexData::setBackRangeMaxBoxStr(CFStringRef text) { setRangeString(kGlidexBackMax, text); }

CFStringRef GlidexData::RangeText(int index) const { return InRange(index) ? fRangeText[index] : nullptr; }

SInt32 GlidexData::GetOneOffsetInPoints(int index) const {
  if (!InRange(index) || !fOffsetText[index]) return 0;
  // Shown units, then points, then hundredths. For example, "1.5" in millimetres gives 1.5 ×
  // 2.8346 × 100 = 425.197, and adding 0.5 then truncating gives 425.
  double hundredths = OffsetNumber(fOffsetText[index]) * PointsPerUnit(fUnits) * 100.0;
  // Rounds half away from zero: -2.5 hundredths becomes -3.0, which truncates to -3.
  hundredths = hundredths >= 0 ? hundredths + 0.5 : hundredths - 0.5;
  // A stored text can hold any number: keep the result within 32 bits.
  if (hundredths >= 2147483647.0) return 2147483647;
  if (hundredths <= -2147483648.0) return (SInt32)-2147483647 - 1;
  return (SInt32)std::trunc(hundredths);
}

OSStatus GlidexData::OutPostscriptData(ZKIJobTicket& ticket) {
  if (!ticket.Valid()) return paramErr;
  // The group is looked up again on each call, and fControlsPresent follows the result.
  PPDXRollDown* group = FindRangeGroup();
  fControlsPresent = group != nullptr;
  if (!group) return paramErr;
  PPDXControls* controls = group->Controls();
  // A group with no control list writes nothing and reports success.
  if (!controls) return noErr;

  // Written only when the PPD had the flag at construction; each option adds its keyword and then
  // its code.
  if (fFlagPresent) {
    if (PPDXBooleanControl* flag = controls->FindBoolean(gGlidexOnName, true)) {
      Append(ticket, kPSInjectionFeatureKeyword, flag->Keyword());
      flag->SetValue(fEnabled);
      ticket.Add(kPSInjectionFeatureCode, flag);
      if (PPDXPopupControl* unit = controls->FindPopup(gGlidexUnitName, true)) {
        Append(ticket, kPSInjectionFeatureKeyword, unit->Keyword());
        // The popup value is 4 minus the units: points (1) gives 3, inches (2) gives 2,
        // millimetres (3) gives 1.
        unit->SetValue(4 - fUnits);
        ticket.Add(kPSInjectionFeatureCode, unit);
      }
    }
    // When disabled, only the flag and the units go into the ticket.
    if (!fEnabled) return noErr;
  }

  int last = kGlidexBackY;
  if (PPDXBooleanControl* align = controls->FindBoolean(gGlidexAlignName, true)) {
    Append(ticket, kPSInjectionFeatureKeyword, align->Keyword());
    align->SetValue(fAlign);
    ticket.Add(kPSInjectionFeatureCode, align);
    // With alignment on, only the two front offsets are written.
    if (fAlign) last = kGlidexFrontY;
  }

  for (int i = 0; i <= last; ++i) {
    PPDXRangeControl* range = controls->FindRangeControl(gGroupRangeNames[i], true);
    if (!range) continue;
    range->SetValue(GetOneOffsetInPoints(i));
    // A first call with no buffer returns the size needed; blocks larger than 256 bytes go to the
    // heap.
    long size = range->PostScript(nullptr);
    if (size <= 0) continue;
    unsigned char stackBuffer[kRangeBufferSize];
    unsigned char* buffer = stackBuffer;
    if (size > kRangeBufferSize) {
      buffer = static_cast<unsigned char*>(std::malloc((size_t)size));
      if (!buffer) continue;
    }
    long written = range->PostScript(buffer);
    // A block whose written size is zero or larger than announced is skipped but counted as added,
    // so the loop goes on; a failed Add stops the loop.
    bool added = written > 0 && written <= size
                     ? ticket.Add(kPSInjectionFeatureCode, buffer, (unsigned long)written)
                     : true;
    if (buffer != stackBuffer) std::free(buffer);
    if (!added) break;
  }
  return noErr;
}

OSStatus GlidexData::SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef client) {
  // Stops at the first failing Set and returns its status; bad arguments give -1.
  if (!ticket || !ticket->Valid() || !client) return -1;
  OSStatus result;
  if ((result = ticket->Set(client, kGlidexImageFlagKey, (long)(fEnabled ? 1 : 0), false)) != noErr)
    return result;
  if ((result = ticket->Set(client, kGlidexAlignKey, (long)(fAlign ? 1 : 0), false)) != noErr) return result;
  if ((result = ticket->Set(client, kGlidexUnitsKey, (long)fUnits, false)) != noErr) return result;
  CFStringRef const keys[kGlidexOffsetCount] = {kGlidexFrontXKey, kGlidexFrontYKey, kGlidexBackXKey,
                                                kGlidexBackYKey};
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    if ((result = ticket->Set(client, keys[i], fOffsetText[i], false)) != noErr) return result;
  }
  return noErr;
}

OSStatus GlidexData::RestoreNonPSSettings(PrintSettingsTicket* ticket) {
  if (!ticket || !ticket->Valid()) return -1;
  long number = 0;
  // Each value changes only when its key reads without error; any number other than 1 means false.
  if (ticket->GetInt(kGlidexImageFlagKey, number) == noErr) fEnabled = number == 1;
  if (ticket->GetInt(kGlidexAlignKey, number) == noErr) fAlign = number == 1;
  if (ticket->GetInt(kGlidexUnitsKey, number) == noErr) {
    // Units outside the three known ones are refused: the current stay.
    SInt32 before = fUnits;
    if (number >= kGlidexUnitsPoints && number <= kGlidexUnitsMillimetres) setUnitsIndex((int)number);
    if (fUnits != before) ComputeRanges();
  }
  CFStringRef const keys[kGlidexOffsetCount] = {kGlidexFrontXKey, kGlidexFrontYKey, kGlidexBackXKey,
                                                kGlidexBackYKey};
  for (int i = 0; i < kGlidexOffsetCount; ++i) {
    CFStringRef text = nullptr;
    if (ticket->Get(keys[i], text) != noErr || !text) continue;
    // Offset texts are copied as they are, without clamping, and replace the stored ones.
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
    if (copy) ReplaceString(fOffsetText[i], copy);
  }
  return noErr;
}

bool GlidexData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
  // Without the flag option, the walk starts at the first offset line, skipping "Enable Glidex".
  if (fSummaryIndex == 0 && !fFlagPresent) fSummaryIndex = 1;
  // Indexes 0 to 5 produce a line; the index and that result go to SummaryWalkStep, whose result
  // is returned.
  bool line = fSummaryIndex < 6;
  if (line) ReportSummaryData(title, value);
  return SummaryWalkStep(fSummaryIndex, line, more);
}

void GlidexData::ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value) {
  static CFStringRef const kTitles[6] = {CFSTR("Enable Glidex"),  CFSTR("Front X Offset"),
                                         CFSTR("Front Y Offset"), CFSTR("Back X Offset"),
                                         CFSTR("Back Y Offset"),  CFSTR("Align front and back images")};
  int index = fSummaryIndex;
  if (index < 0 || index >= 6 || !title || !value) return;

  if (CFStringRef text = PDEBundle::GetLocalizedCFString(kTitles[index])) {
    CFStringAppend(title, text);
    CFRelease(text);
  }

  if (index == 0 || index == 5) {
    bool yes = index == 0 ? fEnabled : fAlign;
    CFStringAppend(value, yes ? CFSTR("Yes") : CFSTR("No"));
    return;
  }

  // Indexes 1 to 4 map to offsets 0 to 3. For example, index 2 shows the front Y text, two spaces
  // and the localized units name.
  if (CFStringRef offset = fOffsetText[index - 1]) CFStringAppend(value, offset);
  if (CFStringRef units = unitsString()) {
    CFStringAppend(value, CFSTR("  "));
    CFStringAppend(value, units);
    CFRelease(units);
  }
}

void GlidexData::GenerateRangeString(double value, CFStringRef* out) {
  if (!out) return;
  char text[64];
  // Non-finite values print as 0. Width 5 pads short numbers: 3.5 gives " 3.50".
  std::snprintf(text, sizeof text, "%5.2f", std::isfinite(value) ? value : 0.0);
  *out = MakeString(text);
}
