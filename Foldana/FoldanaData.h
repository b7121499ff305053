// The model behind the booklet pane: the PPD range options the pane shows
// (the booklet margin, or else the options the PPD marks for unit
// conversion), the units they are shown in, the summary lines, the pane's one
// setting (the units) and the PostScript of those options for the job
// ticket. The values themselves live in the range controls of the model, in
// millimetres as the PPD gives them.
#pragma once

#include <string>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

class ZKIPPD;
class PPDXRangeControl;
class ZKIJobTicket;
class PrintSettingsTicket;

// Units of the shown values. Points have a name but are never taken.
enum : SInt32 {
  kFoldanaUnitsMillimetres = 1,
  kFoldanaUnitsInches = 2,
  kFoldanaUnitsPoints = 3
};

// Room for the options the pane shows.
enum : int { kFoldanaMaxOptions = 6 };

// The PPD's booklet options: the margin range option, then the popup whose
// default proposes the units.
enum : int { kFoldanaMarginKeyword = 0, kFoldanaUnitKeyword = 1, kFoldanaKeywordCount = 2 };
extern char const* const gFoldanaKeywords[kFoldanaKeywordCount];
// The control flag of the range options shown when there is no margin.
extern char const* const gFoldanaConvUnitsFlag;

// Millimetres in an inch.
extern const double kFoldanaMillimetresPerInch;

// A value in the units shown, as the pane writes it wherever it shows one
// (the summary and the fields): "%5.2f", "0.0" when that gives nothing.
std::string FoldanaValueText(double shownValue);

// A whole value of the option's unit (millimetres), converted to the units
// shown, moved away from zero to the next hundredth: the pane shows
// hundredths, and a value taken back is cut toward zero to whole
// millimetres, so the figure shown must be one that gives the same
// millimetres again when it is typed (12 mm is 0.48 in, not 0.47 in, which
// is 11.9 mm, taken as 11; -5 mm is -0.20 in, not -0.19 in, taken as -4).
double FoldanaShownHundredths(double exact);

// The key of the units in the print settings (not prefixed).
#define kFoldanaUnitsKey CFSTR(".UnitsKey")

class FoldanaData {
 public:
  // Finds the booklet options of the model and keeps a reference to the
  // model for as long as the data object lives, so that the controls it
  // hands out stay valid whatever the pane does with its own reference.
  explicit FoldanaData(ZKIPPD& model);
  virtual ~FoldanaData();

  FoldanaData(const FoldanaData&) = delete;
  FoldanaData& operator=(const FoldanaData&) = delete;

  // Fills the slots: the margin option alone when the PPD has it, else up to
  // six range options flagged for unit conversion, in PPD order. False when
  // there are none.
  bool Initialize();
  bool IsInitialized() const { return fInitialized; }

  // Units: only millimetres (1) and inches (2) are taken.
  void setUnitsIndex(int units);
  SInt32 Units() const { return fUnits; }
  bool UnitsRestored() const { return fUnitsRestored; }
  // A new localized name of the units ("MM", "Inches", "Points"), or null
  // for a code outside 1-3.
  CFStringRef unitsString() const;

  // The feature code of the shown options at injection site 81; -50 for a
  // job ticket that is not valid.
  OSStatus OutPostscriptData(ZKIJobTicket& jobTicket);
  // The units under ".UnitsKey"; -1 without a valid ticket or a client.
  OSStatus SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef client);
  // Takes stored units of 1 or 2; other stored values are refused and the
  // current units kept. -1 without a valid ticket.
  OSStatus RestoreNonPSSettings(PrintSettingsTicket* ticket);

  // The next summary line (one per shown option); false, and the walk starts
  // over, after the last.
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);
  bool ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value);

  // The shown options.
  PPDXRangeControl* MarginControl() const { return fMargin; }
  PPDXRangeControl* Slot(int index) const;
  int SlotCount() const;
  ZKIPPD* Model() const { return fModel; }

 private:
  bool fUnitsRestored;
  SInt32 fUnits;
  SInt32 fSummaryIndex;
  ZKIPPD* fModel;  // one reference, released on destruction
  bool fInitialized;
  PPDXRangeControl* fMargin;
  PPDXRangeControl* fSlots[kFoldanaMaxOptions];
};
