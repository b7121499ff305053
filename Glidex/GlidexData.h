// The model behind the image-shift pane: the front and back offsets with
// their limits, defaults and steps from the PPD's range options, the units
// they are shown in, the front/back alignment and the enable switch. It
// converts units, clamps entries, reports the summary lines, keeps the pane's
// own settings in the print settings and writes the image-shift options as
// feature code into the job ticket.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

class ZKIPPD;
class PPDXGroup;
class PPDXRollDown;
class ZKIJobTicket;
class PrintSettingsTicket;

// Units of the offsets.
enum : SInt32 {
  kGlidexUnitsPoints = 1,
  kGlidexUnitsInches = 2,
  kGlidexUnitsMillimetres = 3
};

// Offset indexes.
enum : int {
  kGlidexFrontX = 0,
  kGlidexFrontY = 1,
  kGlidexBackX = 2,
  kGlidexBackY = 3,
  kGlidexOffsetCount = 4
};

// Range value indexes (what the four range labels show).
enum : int {
  kGlidexFrontMin = 0,
  kGlidexFrontMax = 1,
  kGlidexBackMin = 2,
  kGlidexBackMax = 3
};

// Value of an offset slot that no entry has set yet.
extern const double kGlidexUnsetValue;

// Factors from points to the units.
extern const double kGlidexInchesPerPoint;       // 0.013888889
extern const double kGlidexMillimetresPerPoint;  // 0.352777778

// The PPD's image-shift options.
extern char const* const gGroupRangeNames[kGlidexOffsetCount];
extern char const* const gGlidexOnName;
extern char const* const gGlidexAlignName;
extern char const* const gGlidexUnitName;
// The groups that may hold the four range options, in search order.
extern char const* const gGlidexGroupNames[3];

// Keys of the pane's own settings in the print settings.
#define kGlidexImageFlagKey CFSTR("com.zki.print.glidex.ImageFlag")
#define kGlidexAlignKey CFSTR("com.zki.print.glidex.FrontBackAlign")
#define kGlidexUnitsKey CFSTR("com.zki.print.glidex.Units")
#define kGlidexFrontXKey CFSTR("com.zki.print.glidex.frontX")
#define kGlidexFrontYKey CFSTR("com.zki.print.glidex.frontY")
#define kGlidexBackXKey CFSTR("com.zki.print.glidex.backX")
#define kGlidexBackYKey CFSTR("com.zki.print.glidex.backY")

// Limits of one offset: bounds and default in points, the arrows' step in
// points.
struct GlidexLimits {
  double minimum;
  double maximum;
  double defaultValue;
  double step;
};

// The number an offset's text holds: 0 when it holds none, and an infinity
// of its sign for a number past the largest double (however many digits
// it has, or however it is written), so that it is beyond every limit.
double OffsetNumber(CFStringRef text);

// The number in the text (OffsetNumber), limited to at most upper and then
// to at least lower, as "%5.2f". The caller releases it.
CFStringRef ClampStringValue(CFStringRef text, double upper, double lower);

class GlidexData {
 public:
  // Reads the options of the model and keeps a reference to it for as long
  // as it lives.
  explicit GlidexData(ZKIPPD& model);
  virtual ~GlidexData();

  GlidexData(const GlidexData&) = delete;
  GlidexData& operator=(const GlidexData&) = delete;

  // Whether the group is a roll-down that holds the four range options;
  // when it does, their limits are taken.
  bool AreControlsPresent(PPDXGroup* group);
  bool ControlsPresent() const { return fControlsPresent; }

  // Units.
  void setUnitsIndex(int units);
  SInt32 Units() const { return fUnits; }
  SInt32 DefaultUnits() const { return fDefaultUnits; }
  double GetCurrentUnitsMultiple() const;
  double GetValueInCurrentUnits(double points) const { return points * GetCurrentUnitsMultiple(); }
  // A new localized name of the units, or null.
  CFStringRef unitsString() const;

  // Limits in the current units. GetDefaultAtIndex also answers 4 to 7:
  // front minimum, front maximum, back minimum, back maximum.
  double GetMinAtIndex(int index) const;
  double GetMaxAtIndex(int index) const;
  double GetDefaultAtIndex(int index) const;
  double GetIncrementAtIndex(int index) const;

  // Offset texts: clamped into the offset's limits and stored.
  void setFrontXString(CFStringRef text);
  void setFrontYString(CFStringRef text);
  void setBackXString(CFStringRef text);
  void setBackYString(CFStringRef text);
  void setOffsetString(int index, CFStringRef text);
  CFStringRef OffsetText(int index) const;

  // Range texts: the string is retained and replaces the text.
  void setFrontRangeMinBoxStr(CFStringRef text);
  void setFrontRangeMaxBoxStr(CFStringRef text);
  void setBackRangeMinBoxStr(CFStringRef text);
  void setBackRangeMaxBoxStr(CFStringRef text);
  void setRangeString(int index, CFStringRef text);
  CFStringRef RangeText(int index) const;

  // The offset in 1/100 point, rounded half away from zero.
  SInt32 GetOneOffsetInPoints(int index) const;

  OSStatus OutPostscriptData(ZKIJobTicket& jobTicket);
  OSStatus SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef client);
  OSStatus RestoreNonPSSettings(PrintSettingsTicket* ticket);

  // The next summary line; false (and the walk starts over) after the last.
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);
  void ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value);

  // A new "%5.2f" string of the value in *out.
  static void GenerateRangeString(double value, CFStringRef* out);

  // State the panel reads and writes.
  double* ValueSlot(int index) { return InRange(index) ? &fValue[index] : nullptr; }
  double* ExactSlot(int index) { return InRange(index) ? &fExact[index] : nullptr; }
  double* RangeValueSlot(int index) { return InRange(index) ? &fRangeValue[index] : nullptr; }
  SInt32 EntryUnits(int index) const { return InRange(index) ? fEntryUnits[index] : 0; }
  void SetEntryUnits(int index, SInt32 units) {
    if (InRange(index)) fEntryUnits[index] = units;
  }
  SInt32 HitUnits() const { return fHitUnits; }
  void SetHitUnits(SInt32 units) { fHitUnits = units; }
  bool Align() const { return fAlign; }
  void SetAlign(bool align) { fAlign = align; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool enabled) { fEnabled = enabled; }
  bool FlagPresent() const { return fFlagPresent; }
  const GlidexLimits& Limits(int index) const { return fLimits[InRange(index) ? index : 0]; }
  ZKIPPD* Model() const { return fModel; }

 private:
  static bool InRange(int index) { return index >= 0 && index < kGlidexOffsetCount; }
  // The first of the groups that holds the four range options, or null.
  PPDXRollDown* FindRangeGroup();
  // Range values and texts from the limits in the current units.
  void ComputeRanges();
  static void ReplaceString(CFStringRef& slot, CFStringRef text);

  double fValue[kGlidexOffsetCount];
  double fExact[kGlidexOffsetCount];
  SInt32 fEntryUnits[kGlidexOffsetCount];
  SInt32 fEntryReferenceUnits;
  SInt32 fHitUnits;
  double fRangeValue[kGlidexOffsetCount];
  GlidexLimits fLimits[kGlidexOffsetCount];
  CFStringRef fOffsetText[kGlidexOffsetCount];
  CFStringRef fRangeText[kGlidexOffsetCount];
  bool fAlign;
  bool fFlagPresent;
  bool fEnabled;
  SInt32 fUnits;
  SInt32 fDefaultUnits;
  SInt32 fSummaryIndex;
  ZKIPPD* fModel;  // one reference, released on destruction
  bool fControlsPresent;
};
