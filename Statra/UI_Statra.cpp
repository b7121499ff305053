/*
 * Collects a printer's status from a server on a worker and draws it into the print dialog's pane
 * on the main thread. QueryMarlin fills a StatraRecords block (messages, tray and colorant
 * records) through DumpTrayInfo and DumpColorInfo, using the level and name rules for percents,
 * letters and colors. On the main thread, Initialize must run first: it clears the pane and sets
 * fInitialized. After that, UpdateUI redraws trays, toner bars, status text and icon from the
 * records, and does nothing while QueryRunning() reports a worker. The file-level boxes keep the
 * nib positions of the tray controls, so repeated layouts start from the same place.
 */
#include "UI_Statra.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "CarbonCore/Gestalt.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/MacWindows.h"
#include "Localization.h"
#include "Marlin.h"
#include "MarlinText.h"
#include "PDEBundle.h"
#include "ServerInfo.h"
#include "StatraThread.h"
#include "ZKIDebug.h"

// The last UI_Statra constructed; its destructor clears this only if it still points to that
// object.
UI_Statra* gStatra = nullptr;
// Bounds of tray name label 0, tray level label 0 and the tray area, taken when a UI_Statra is
// built. Later moves by 53 pixels start from these, so they don't add up across redraws.
StatraBox sTrayMediaName0 = {0, 0, 0, 0};
StatraBox sTrayLevel0Control = {0, 0, 0, 0};
StatraBox sTrayLevelGUI = {0, 0, 0, 0};

namespace {

// Components run 0 to 0xFFFF, so 0xC000 is three quarters of full intensity.
const RGBColor kLightGrey = {0xC000, 0xC000, 0xC000};
const RGBColor kPaperWhite = {0xFF00, 0xFF00, 0xFF00};
const RGBColor kWarningRed = {0xFF00, 0, 0};

// Indexed by the icon control's ID: IconDrawProc draws kIconFiles[id] for icon i, so the order
// must match the icon control IDs.
const char* const kIconFiles[kStatraIconCount] = {"red_status_bubble.png", "greyclear_status_bubble.png",
                                                  "pink_status_bubble.png", "green_status_bubble.png"};

// The colorant table: server value, letter key, QuickDraw color.
struct ColorRow {
  // The server's colorant value, matched exactly by GetColorIntensity and GetLocalizedColorName.
  CFStringRef value;
  // Key for the localized name, and the name used when no translation is found.
  CFStringRef letter;
  // QuickDraw color passed to ForeColor for the toner bar.
  SInt32 color;
};
// A row's index is also its index in gColorNames.
ColorRow gColorTable[kStatraMaxToners] = {
    {CFSTR("ATTR_VPMCV3"), CFSTR("R"), redColor},     {CFSTR("ATTR_VPMCV4"), CFSTR("G"), greenColor},
    {CFSTR("ATTR_VPMCV5"), CFSTR("B"), blueColor},    {CFSTR("ATTR_VPMCV6"), CFSTR("C"), cyanColor},
    {CFSTR("ATTR_VPMCV7"), CFSTR("M"), magentaColor}, {CFSTR("ATTR_VPMCV8"), CFSTR("Y"), yellowColor},
    {CFSTR("ATTR_VPMCV9"), CFSTR("K"), blackColor}};
// The letters after translation (the table's own letters until then).
CFStringRef gColorNames[kStatraMaxToners] = {nullptr};
// Guards the one filling of gColorNames in GetLocalizedColorName.
std::once_flag gColorNamesOnce;

// The caller owns the copy; a null text gives null, and the record keeps a null name.
CFMutableStringRef MutableCopy(CFStringRef text) {
  return text ? CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text) : nullptr;
}

// "name (media)" of a tray record.
CFMutableStringRef TrayLabel(PDE_TrayInfo const* tray) {
  // Returns a string the caller must release. A missing tray or media name leaves its part empty,
  // for example "Tray 2 ()".
  CFMutableStringRef label = CFStringCreateMutable(kCFAllocatorDefault, 0);
  if (!label) return nullptr;
  if (tray->trayName) CFStringAppend(label, tray->trayName);
  CFStringAppend(label, CFSTR(" ("));
  if (tray->mediaName) CFStringAppend(label, tray->mediaName);
  CFStringAppend(label, CFSTR(")"));
  return label;
}

// A localized text into a 256-byte buffer that starts as "N/F".
void LocalizedText(CFStringRef key, char* buffer, size_t size) {
  // The buffer keeps "N/F" when the lookup returns no characters.
  snprintf(buffer, size, "N/F");
  char text[256];
  if (PDEBundle::GetLocalizedString(key, text, sizeof(text)) > 0) snprintf(buffer, size, "%s", text);
}

// Only the fields named in flags take effect; a color adds the fore-color flag. A null control is
// skipped, so callers can pass unchecked lookups.
void ApplyStyle(ControlRef control, SInt16 flags, SInt16 font, SInt16 size, SInt16 face, SInt16 just,
                RGBColor const* color) {
  if (!control) return;
  ControlFontStyleRec style = {};
  style.flags = flags;
  style.font = font;
  style.size = size;
  style.style = face;
  style.just = just;
  if (color) {
    // Without this bit, foreColor would be ignored and the text would keep its earlier color.
    style.flags = static_cast<SInt16>(style.flags | kControlUseForeColorMask);
    style.foreColor = *color;
  }
  SetControlFontStyle(control, &style);
}

// The styles of the pane's texts.
void HeaderStyle(ControlRef c) {
  // Each style sets its fields from scratch, so reapplying StatusStyle removes the red of
  // StatusWarningStyle.
  ApplyStyle(c, kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask, 0, 13, normal, teCenter, nullptr);
}
void StatusStyle(ControlRef c) {
  ApplyStyle(c, kControlUseSizeMask | kControlUseFaceMask, 0, 13, normal, 0, nullptr);
}
void StatusWarningStyle(ControlRef c) {
  ApplyStyle(c, kControlUseSizeMask | kControlUseFaceMask, 0, 13, normal, 0, &kWarningRed);
}
void TonerLabelStyle(ControlRef c) {
  ApplyStyle(c, kControlUseFontMask | kControlUseJustMask, kControlFontSmallSystemFont, 0, 0, teCenter, nullptr);
}
void TonerLowStyle(ControlRef c) {
  ApplyStyle(c, kControlUseFontMask | kControlUseJustMask, kControlFontSmallSystemFont, 0, 0, teCenter,
             &kWarningRed);
}
void TrayNameStyle(ControlRef c) { ApplyStyle(c, kControlUseFontMask, kControlFontSmallSystemFont, 0, 0, 0, nullptr); }
void TrayNameSmallStyle(ControlRef c) { ApplyStyle(c, kControlUseSizeMask, 0, 10, 0, 0, nullptr); }
void TrayLevelStyle(ControlRef c) {
  ApplyStyle(c, kControlUseFontMask | kControlUseSizeMask | kControlUseJustMask, kControlFontSmallSystemFont, 8, 0,
             teFlushRight, nullptr);
}
void TrayLevelLargeStyle(ControlRef c) {
  ApplyStyle(c, kControlUseSizeMask | kControlUseJustMask, 0, 11, 0, teFlushRight, nullptr);
}

// False when Gestalt fails; otherwise true only if every bit of the mask is set in the reported
// value. It chooses between the two tray level text styles.
bool SystemVersionTestPasses() {
  SInt32 version = 0;
  if (Gestalt(gestaltSystemVersion, &version) != noErr) return false;
  return (version & 0x1020) == 0x1020;
}

// A missing control gives an all-zero box.
StatraBox BoxOf(ControlRef control) {
  StatraBox box = {0, 0, 0, 0};
  if (!control) return box;
  Rect r;
  GetControlBounds(control, &r);
  box.top = r.top;
  box.bottom = r.bottom;
  box.left = r.left;
  box.right = r.right;
  return box;
}

// Works in the window's port and restores the previous one.
class PortSaver {
 public:
  // Whatever port was current before is put back when the scope ends, including on early returns.
  explicit PortSaver(WindowRef window) {
    GetPort(&mSaved);
    if (window) SetPortWindowPort(window);
  }
  ~PortSaver() { SetPort(mSaved); }
  PortSaver(const PortSaver&) = delete;
  PortSaver& operator=(const PortSaver&) = delete;

 private:
  GrafPtr mSaved = nullptr;
};

// NaN and infinities become 0; values out of range are pinned to the SInt16 limits rather than
// wrapping.
SInt16 Clamp16(double value) {
  if (!std::isfinite(value)) return 0;
  if (value > 32767.0) return 32767;
  if (value < -32768.0) return -32768;
  return static_cast<SInt16>(value);
}

// The rows of the tray gauges in an area whose top is areaTop: eight trays
// or more get the smaller rows. Both sizes start at the area's top, below
// the trays' header, and ten of the smaller rows fill the area's height.
struct TrayRows {
  // With 8 or more trays: height 14, gap 8, tab 12, numberDrop (12-8)/2 = 2. With fewer: 17, 10,
  // 15 and 3.
  TrayRows(int count, int areaTop)
      : small(count >= 8),
        height(small ? 14 : 17),
        gap(small ? 8 : 10),
        tabHeight(small ? 12 : 15),
        firstTop(areaTop),
        numberDrop((tabHeight - 8) / 2) {}
  // The bottom of tray i's gauge.
  int Bottom(int i) const { return firstTop + height + i * (height + gap); }

  bool small;
  int height;
  int gap;
  int tabHeight;
  int firstTop;
  // Row pitch is height + gap. For example, 10 small rows with top 40 end at 40 + 14 + 9*22 = 252.
  int numberDrop;  // of the tray number below the tab's bottom
};

// The tab behind a gauge, red for a low tray, else black, holding the tray
// number in white to the right of the gauge (tray 10 as two characters).
void DrawTrayTab(TrayRows const& rows, int left, int bottom, int number, bool low) {
  Rect tab;
  // The tab reaches 3 pixels below the gauge's bottom and runs to left+107, past the gauge's right
  // edge at left+72, so the number sits on the tab.
  SetRect(&tab, static_cast<SInt16>(left + 2), static_cast<SInt16>(bottom + 3 - rows.tabHeight),
          static_cast<SInt16>(left + 107), static_cast<SInt16>(bottom + 3));
  ForeColor(low ? redColor : blackColor);
  PaintRect(&tab);

  ForeColor(whiteColor);
  TextFace(bold);
  TextSize(10);
  // The baseline is numberDrop pixels above the tab's bottom, which roughly centres the 10-point
  // digit.
  SInt16 baseline = static_cast<SInt16>(bottom + 3 - rows.numberDrop);
  if (number == 10) {
    MoveTo(static_cast<SInt16>(left + 91), baseline);
    DrawChar('1');
    MoveTo(static_cast<SInt16>(left + 97), baseline);
    DrawChar('0');
  } else {
    MoveTo(static_cast<SInt16>(left + 97), baseline);
    DrawChar(static_cast<SInt16>('0' + number));
  }
  TextFace(normal);
  TextSize(0);
}

// The gauge's black frame over the left part of the tab, light grey inside.
void DrawTrayGauge(TrayRows const& rows, int left, int bottom) {
  Rect frame;
  // The frame is height+3 tall and ends at the row's bottom; its 1-pixel inset is painted light
  // grey as the empty part.
  SetRect(&frame, static_cast<SInt16>(left + 2), static_cast<SInt16>(bottom - rows.height - 3),
          static_cast<SInt16>(left + 72), static_cast<SInt16>(bottom));
  ForeColor(blackColor);
  FrameRect(&frame);
  Rect inside = frame;
  UI_Statra::ShrinkRect(&inside);
  RGBForeColor(&kLightGrey);
  PaintRect(&inside);
}

// The paper in the gauge up to the tray's percent, lined in light grey on
// every second line.
void DrawTrayFill(TrayRows const& rows, int left, int bottom, SInt32 percent) {
  // Example: bottom 117, height 17, percent 50 gives 116 - 8.5 = 107.5, which truncates to 107.
  // Percent 0 gives a top of 116, below the fill's bottom of 115, so no paper and no lines are
  // drawn.
  SInt16 fillTop =
      Clamp16((bottom - 1) - static_cast<float>(percent) / 100.0f * static_cast<float>(rows.height));
  Rect fill;
  SetRect(&fill, static_cast<SInt16>(left + 4), fillTop, static_cast<SInt16>(left + 70),
          static_cast<SInt16>(bottom - 2));
  RGBForeColor(&kPaperWhite);
  PaintRect(&fill);
  RGBForeColor(&kLightGrey);
  // Starting at fillTop+1 and stepping by 2 draws a line on every second pixel row down to
  // bottom-2.
  for (int y = fillTop + 1; y <= bottom - 2; y += 2) {
    MoveTo(static_cast<SInt16>(left + 4), static_cast<SInt16>(y));
    LineTo(static_cast<SInt16>(left + 70), static_cast<SInt16>(y));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

PDE_TrayInfo::PDE_TrayInfo(CFStringRef tray, CFStringRef media, SInt32 i, SInt32 percent)
    : level(percent), index(i), trayName(MutableCopy(tray)), mediaName(MutableCopy(media)) {}

// The records own both names, copied in the constructor.
PDE_TrayInfo::~PDE_TrayInfo() {
  if (trayName) CFRelease(trayName);
  if (mediaName) CFRelease(mediaName);
}

PDE_TonerInfo::PDE_TonerInfo(CFStringRef colorName, SInt32 tonerLevel, SInt32 qdColor)
    : level(tonerLevel), color(qdColor), name(MutableCopy(colorName)) {}

PDE_TonerInfo::~PDE_TonerInfo() {
  if (name) CFRelease(name);
}

// ---------------------------------------------------------------------------
// Level and name rules

int GetTonerLevel(int level, int max) {
  // Special values are checked before the ratio, in this order. A level of 0, -2 or -3 decides the
  // result on its own, then a max of -2, -3 or 0.
  if (level == 0) return 0;
  if (level == -2) return -2;
  if (level == -3) return 5;
  // With max -2, level 1 gives 25 and any other level gives 100.
  if (max == -2) return level == 1 ? 25 : 100;
  if (max == -3) return 5;
  if (max == 0) return -2;
  // Example: level 30, max 120 gives 25; level 150, max 100 gives 100. Other combinations, such as
  // a negative level with a positive max, fall through to 100.
  if (max > 0 && level > 0) {
    // Computed in double, which holds level * 100 for every int; a supply
    // reported above its capacity counts as full.
    double percent = static_cast<double>(level) * 100.0 / static_cast<double>(max);
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
  }
  return 100;
}

int GetTrayPercent(int level, int max) {
  // A capacity of zero or below, or a negative level, gives 0.
  if (max <= 0 || level < 0) return 0;
  // Rounded, not truncated: level 2, max 3 gives 66.67 and then 67. A level above max is capped at
  // 100.
  float percent = static_cast<float>(level) / static_cast<float>(max) * 100.0f;
  if (percent > 100.0f) percent = 100.0f;
  return static_cast<int>(std::lround(percent));
}

// Returns -1 for null or an unknown value; DrawToner then fills the bar in black.
SInt32 GetColorIntensity(CFStringRef value) {
  if (!value) return -1;
  for (ColorRow const& row : gColorTable)
    if (CFStringCompare(row.value, value, 0) == kCFCompareEqualTo) return row.color;
  return -1;
}

CFStringRef GetLocalizedColorName(CFStringRef value) {
  // The translations are read once in the process, whichever thread asks
  // first; the table is never written afterwards.
  std::call_once(gColorNamesOnce, [] {
    // Each slot starts as the table's letter, so a failed lookup still gives a name. The letters
    // are constant strings and are never released.
    for (int i = 0; i < kStatraMaxToners; ++i) {
      gColorNames[i] = gColorTable[i].letter;
      CFStringRef translated = PDEBundle::GetLocalizedCFString(gColorTable[i].letter);
      if (translated && CFStringGetLength(translated) > 0)
        gColorNames[i] = translated;  // kept for the life of the process
      else if (translated)
        CFRelease(translated);
    }
  });
  // The returned string isn't owned by the caller; PDE_TonerInfo copies it.
  if (!value) return CFSTR("N/F");
  for (int i = 0; i < kStatraMaxToners; ++i)
    if (CFStringCompare(gColorTable[i].value, value, 0) == kCFCompareEqualTo) return gColorNames[i];
  return CFSTR("N/F");
}

// ---------------------------------------------------------------------------
// UI_Statra

StatraRecords::StatraRecords()
    : trays(), toners(), connected(false), noDevice(false), finished(false), tonerCount(0), trayCount(0), queryRunning(false) {
  // Emptied so that DumpStatus can read them as C strings before any query has run.
  message1[0] = '\0';
  message2[0] = '\0';
}

// The records own every tray and toner record; freeing them here releases their names.
StatraRecords::~StatraRecords() { ClearRecords(); }

// Clears counts, flags and messages but keeps the record objects; the counts alone stop them from
// being drawn. queryRunning is left as it is.
void StatraRecords::Reset() {
  tonerCount = 0;
  trayCount = 0;
  connected = false;
  noDevice = false;
  finished = false;
  message1[0] = '\0';
  message2[0] = '\0';
}

// Deletes every record and nulls its slot, so a later DumpTrayInfo or DumpColorInfo can delete a
// slot's old record without a double free.
void StatraRecords::ClearRecords() {
  for (PDE_TrayInfo*& tray : trays) {
    delete tray;
    tray = nullptr;
  }
  for (PDE_TonerInfo*& toner : toners) {
    delete toner;
    toner = nullptr;
  }
  moreToners.clear();
}

// ---------------------------------------------------------------------------
// UI_Statra

UI_Statra::UI_Statra(WindowRef window, bool hideToner, bool binPaperLevel, PDEData* data)
    : fRecords(std::make_shared<StatraRecords>()),
      fInitialized(false),
      fHideToner(hideToner),
      fBinPaperLevel(binPaperLevel),
      fData(data),
      fIconDrawProc(nullptr),
      fWindow(window),
      fProgressHandler(nullptr) {
  for (int i = 0; i < kStatraMaxTrays; ++i) fTrayRowTops[i] = -1;
  fServerAddress[0] = '\0';
  // Taken from the controls' nib positions before DrawTrays or AddTrayLabels move them; a missing
  // control gives a zero box.
  sTrayMediaName0 = BoxOf(getControlByID(0, kStatraTrayNameLabelID));
  sTrayLevel0Control = BoxOf(getControlByID(0, kStatraTrayLevelLabelID));
  sTrayLevelGUI = BoxOf(getControlByID(kStatraTraySignature, kStatraAreaID));
  // Replaces any earlier registration; the destructor clears it only if it still names this
  // object.
  gStatra = this;
}

UI_Statra::~UI_Statra() {
  // The records go with the last of this object and a worker let go.
  // The icons may outlive this object in the window: they stop drawing.
  for (int i = 0; i < kStatraIconCount; ++i) {
    // The draw proc is removed from each icon before the UPP is disposed, so an icon that outlives
    // this object never calls freed code.
    ControlRef icon = getControlByID(kStatraStatusSignature, i);
    if (icon && fIconDrawProc) {
      ControlUserPaneDrawUPP none = nullptr;
      SetControlData(icon, 0, kControlUserPaneDrawProcTag, sizeof(none), &none);
    }
  }
  if (fIconDrawProc) DisposeControlUserPaneDrawUPP(fIconDrawProc);
  fIconDrawProc = nullptr;
  if (gStatra == this) gStatra = nullptr;
}

void UI_Statra::SetServerAddress(char const* address) {
  // Truncated to the buffer; null is stored as an empty address.
  snprintf(fServerAddress, sizeof(fServerAddress), "%s", address ? address : "");
}

ControlRef UI_Statra::getControlByID(OSType signature, SInt32 id) {
  return FindControlInWindow(fWindow, signature, id);
}

void UI_Statra::ShrinkRect(Rect* rect) {
  // 1 pixel in from each side, which leaves room for a 1-pixel frame.
  if (rect) InsetRect(rect, 1, 1);
}

// -- the query (worker) -----------------------------------------------------

void UI_Statra::QueryMarlin(char const* address, StatraRecords* target, ProgressHandler* progress) {
  // Writes only into target, so a caller can hand over a block that the drawing object no longer
  // reads.
  if (!target) return;
  Marlin* marlin = new (std::nothrow) Marlin(address, 0);
  if (!marlin) return;
  // When the connection fails, connected stays false and noDevice isn't set, so DumpStatus shows
  // the no-server text once finished is set.
  if (!marlin->ConnectToServer(false)) {
    delete marlin;
    return;
  }
  target->connected = true;
  if (progress) progress->updateProgress(kProgressStepProcessingStatus, nullptr, 0);
  marlin->GetLanguages();
  marlin->GetEncodings();
  ServerInfo* info = marlin->GetServerInfoObject();
  ServerDevice* device = nullptr;
  // Only device 0 is read, and only when the server lists at least one pretty name; otherwise
  // device stays null and noDevice is set below.
  if (info && info->GetPrettyNames() && info->CountPrettyNames() >= 1) {
    Localization* localization = marlin->GetLocalizationObject();
    if (localization) {
      localization->OpenSession(0);
      localization->CacheStrings();
    }
    device = info->FetchDeviceInfo(0);
    if (device) {
      device->GetMessages(target->message1, target->message2);
      target->trayCount = 0;
      int i = 0;
      for (ServerDevice::TrayIterator it = device->TrayInfoBegin(); it != device->TrayInfoEnd(); ++it, ++i) {
        // Trays past kStatraMaxTrays are dropped. trayCount grows one tray at a time, so it counts
        // only trays stored so far.
        if (i >= kStatraMaxTrays) break;
        target->DumpTrayInfo(*it, i);
        target->trayCount = i + 1;
      }
      target->tonerCount = 0;
      // Emptied before the loop: DumpColorInfo appends an extra colorant only when its position
      // equals the list's current size.
      target->moreToners.clear();
      i = 0;
      for (ServerDevice::ColorIterator it = device->ColorInfoBegin(); it != device->ColorInfoEnd(); ++it, ++i) {
        // The pane has bars for seven toners; further colorants are kept
        // for the summary.
        target->DumpColorInfo(*it, i);
        // tonerCount stops at kStatraMaxToners, while DumpColorInfo also gets the later colorants.
        if (i < kStatraMaxToners) target->tonerCount = i + 1;
      }
    }
  }
  target->noDevice = device == nullptr;
  delete marlin;
}

void StatraRecords::DumpTrayInfo(TrayInfo* tray, int i) {
  // Out-of-range slots are ignored, so trays[i] is never indexed out of bounds.
  if (!tray || i < 0 || i >= kStatraMaxTrays) return;
  if (ZKIDebugOn())
    ZKIDebugPrintf("Statra: tray %d read from the server: %s, media %s, capacity %d, level %d\n", i + 1,
                   ZKIDebugText(tray->GetTrayName()).c_str(), ZKIDebugText(tray->GetMediaName()).c_str(),
                   tray->GetMaxLevel(), tray->GetCurrentLevel());
  int percent = GetTrayPercent(tray->GetCurrentLevel(), tray->GetMaxLevel());
  // A failed allocation leaves the slot null; drawing and summaries skip null slots.
  PDE_TrayInfo* record = new (std::nothrow) PDE_TrayInfo(tray->GetTrayName(), tray->GetMediaName(), i + 1, percent);
  delete trays[i];  // the previous query's record
  trays[i] = record;
}

void StatraRecords::DumpColorInfo(DeviceColorInfo* colorant, int i) {
  if (!colorant || i < 0) return;
  if (ZKIDebugOn())
    ZKIDebugPrintf("Statra: colorant %d read from the server: %s, capacity %d, level %d\n", i + 1,
                   ZKIDebugText(colorant->GetColorName()).c_str(), colorant->GetMaxCapacity(),
                   colorant->GetCurrentLevel());
  // The name is the localized letter for the colorant, or "N/F"; the color is -1 for an unknown
  // colorant.
  PDE_TonerInfo* record = new (std::nothrow)
      PDE_TonerInfo(GetLocalizedColorName(colorant->GetColorName()),
                    GetTonerLevel(colorant->GetCurrentLevel(), colorant->GetMaxCapacity()),
                    GetColorIntensity(colorant->GetColorName()));
  if (i < kStatraMaxToners) {
    delete toners[i];
    toners[i] = record;
  } else if (record && static_cast<size_t>(i - kStatraMaxToners) == moreToners.size()) {
    moreToners.emplace_back(record);
  } else {
    delete record;
  }
}

// -- drawing (main thread) --------------------------------------------------

void UI_Statra::Initialize() {
  // Reset comes before DumpStatus, so the status is cleared rather than showing an earlier
  // server's text. The icon procs are installed before DisplayIcon draws an icon.
  PortSaver port(fWindow);
  fRecords->Reset();
  EraseControlArea(nullptr);
  DumpStatus("", "");
  InitializeIconHandlers();
  DisplayIcon(kStatraIconIdle);
  EraseToner();
  EraseTrays();
  HideIconControls();
  HideCMYKControls();
  HideTrayControls();
  EnableRefreshButton(false);
  ControlRef refresh = getControlByID(kStatraRefreshSignature, kStatraRefreshID);
  if (refresh) Draw1Control(refresh);
  // Until this is set, UpdateUI draws nothing.
  fInitialized = true;
}

void UI_Statra::UpdateUI() {
  // Nothing is drawn while a worker writes the records.
  if (!fInitialized || QueryRunning()) return;
  // The headers are restyled and redrawn after the trays and again after the toner, so they are
  // drawn on top of what each pass erased or painted.
  DrawTrays();
  AdjustFontForHeaders();
  DumpStatus(fRecords->message1, fRecords->message2);
  DrawToner();
  AdjustFontForHeaders();
}

void UI_Statra::AdjustFontForHeaders() {
  PortSaver port(fWindow);
  ControlRef toner = getControlByID(kStatraStatusSignature, kStatraHeaderTonerID);
  ControlRef tray = getControlByID(kStatraStatusSignature, kStatraHeaderTrayID);
  ControlRef status = getControlByID(kStatraStatusSignature, kStatraHeaderStatusID);
  HeaderStyle(toner);
  HeaderStyle(tray);
  StatusStyle(status);
  if (toner) Draw1Control(toner);
  if (tray) Draw1Control(tray);
  if (status) Draw1Control(status);
}

void UI_Statra::DumpStatus(char const* message1, char const* message2) {
  // Null messages draw nothing. If either conversion fails, the control keeps its old text and
  // only the conversions are released.
  if (!message1 || !message2) return;
  // The messages are the server's texts.
  CFStringRef text1 = CreateServerString(message1);
  CFStringRef text2 = CreateServerString(message2);
  if (text1 && text2) {
    PortSaver port(fWindow);
    ControlRef control = getControlByID(kStatraStatusSignature, kStatraMessageID);
    StatusStyle(control);
    // The branches are checked in order: connected with no device, connected with a second message
    // (warning icon and red text), connected (ready icon and first message), then not connected.
    if (fRecords->connected && fRecords->noDevice) {
      // Nothing to tell of a printer: as when no server answers, with the
      // reason.
      DisplayIcon(kStatraIconIdle);
      if (control) {
        CFStringRef noDevice = PDEBundle::GetLocalizedCFString(CFSTR("No Device"));
        SetControlTextFitting(control, noDevice ? noDevice : CFSTR(""));
        if (noDevice) CFRelease(noDevice);
      }
    } else if (fRecords->connected) {
      if (message2[0] != '\0') {
        DisplayIcon(kStatraIconWarning);
        StatusWarningStyle(control);
        if (control) SetControlTextFitting(control, text2);
      } else {
        DisplayIcon(kStatraIconReady);
        if (control) SetControlTextFitting(control, text1);
      }
    } else {
      // Never the status of an earlier query or server: empty until the
      // query has ended, then a word that the server did not answer.
      DisplayIcon(kStatraIconIdle);
      if (control) {
        // finished is set outside this file; before it is set, an unconnected pane shows an empty
        // status.
        if (fRecords->finished) {
          CFStringRef noAnswer = PDEBundle::GetLocalizedCFString(CFSTR("No Answer"));
          SetControlTextFitting(control, noAnswer ? noAnswer : CFSTR(""));
          if (noAnswer) CFRelease(noAnswer);
        } else {
          ControlUtils::SetControlTitle(control, CFSTR(""));
        }
      }
    }
    if (control) Draw1Control(control);
  }
  if (text1) CFRelease(text1);
  if (text2) CFRelease(text2);
}

void UI_Statra::DisplayIcon(int i) {
  // Only one icon is visible at a time; its control ID is the icon index.
  HideIconControls();
  ControlRef icon = getControlByID(kStatraStatusSignature, i);
  if (!icon) return;
  ShowControl(icon);
  Draw1Control(icon);
}

void UI_Statra::HideIconControls() {
  for (int i = 0; i < kStatraIconCount; ++i) {
    ControlRef icon = getControlByID(kStatraStatusSignature, i);
    if (icon) HideControl(icon);
  }
}

void UI_Statra::InitializeIconHandlers() {
  // The UPP is created only once per object, so repeated Initialize calls don't leak it.
  if (fIconDrawProc) return;
  fIconDrawProc = NewControlUserPaneDrawUPP(&UI_Statra::IconDrawProc);
  for (int i = 0; i < kStatraIconCount; ++i) {
    ControlRef icon = getControlByID(kStatraStatusSignature, i);
    if (!icon) continue;
    SetControlData(icon, 0, kControlUserPaneDrawProcTag, sizeof(fIconDrawProc), &fIconDrawProc);
    SetControlReference(icon, reinterpret_cast<SRefCon>(this));
  }
}

void UI_Statra::IconDrawProc(ControlRef control, SInt16) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr) return;
  // Only IDs 0 to kStatraIconCount-1 have a file; other controls using this proc draw nothing.
  if (id.id < 0 || id.id >= kStatraIconCount) return;
  WindowRef window = GetControlOwner(control);
  ControlUtils::DrawPNG(window ? GetWindowPort(window) : nullptr, control, kIconFiles[id.id]);
}

void UI_Statra::EraseControlArea(ControlID* id) {
  // A null ID erases the whole user pane.
  ControlRef control = id ? getControlByID(id->signature, id->id)
                          : getControlByID(kStatraUserPaneSignature, kStatraUserPaneID);
  if (!control) return;
  PortSaver port(fWindow);
  Rect bounds;
  GetControlBounds(control, &bounds);
  EraseRect(&bounds);
}

void UI_Statra::EraseToner() {
  // When toner is hidden, the area of the hidden-toner control is erased instead of the bar area.
  ControlID id = fHideToner ? ControlID{kStatraStatusSignature, kStatraTonerHiddenID}
                            : ControlID{kStatraTonerSignature, kStatraAreaID};
  EraseControlArea(&id);
}

void UI_Statra::EraseTrays() {
  ControlID id = {kStatraTraySignature, kStatraAreaID};
  EraseControlArea(&id);
}

void UI_Statra::EnableRefreshButton(bool enable) {
  ControlRef refresh = getControlByID(kStatraRefreshSignature, kStatraRefreshID);
  if (!refresh) return;
  if (enable)
    EnableControl(refresh);
  else
    DisableControl(refresh);
}

void UI_Statra::HideCMYKControls() {
  for (int i = 0; i < kStatraMaxToners; ++i) {
    // Hidden and emptied: nothing of an earlier server stays in them.
    for (ControlRef label :
         {getControlByID(0, kStatraTonerLevelLabelID + i), getControlByID(0, kStatraTonerNameLabelID + i)}) {
      if (!label) continue;
      HideControl(label);
      ControlUtils::SetControlTitle(label, CFSTR(""));
    }
  }
}

void UI_Statra::HideTrayControls() {
  for (int i = 0; i < kStatraMaxTrays; ++i) {
    for (ControlRef label :
         {getControlByID(0, kStatraTrayNameLabelID + i), getControlByID(0, kStatraTrayLevelLabelID + i)}) {
      if (!label) continue;
      HideControl(label);
      ControlUtils::SetControlTitle(label, CFSTR(""));
    }
  }
}

void UI_Statra::DrawToner() {
  EraseToner();
  ControlRef area = getControlByID(kStatraTonerSignature, kStatraAreaID);
  if (!area) return;
  PortSaver port(fWindow);
  PenSize(1, 1);
  Rect bounds;
  GetControlBounds(area, &bounds);
  // Bars are 15 wide and 78 tall, 25 pixels apart, with their bottoms 5 pixels above the area's
  // bottom.
  SInt16 base = static_cast<SInt16>(bounds.bottom - 5);
  SInt16 firstLeft = static_cast<SInt16>(bounds.left + 2);
  if (fHideToner) {
    ControlRef hidden = getControlByID(kStatraStatusSignature, kStatraTonerHiddenID);
    if (!hidden) return;
    Rect r;
    GetControlBounds(hidden, &r);
    SInt16 width = static_cast<SInt16>(r.right - r.left);
    // Centred between firstLeft and the area's right edge. Example: firstLeft 12, right 200, width
    // 100 gives 12 + (188-100)/2 = 56.
    MoveControl(hidden, static_cast<SInt16>(firstLeft + (bounds.right - firstLeft - width) / 2), bounds.top);
    ShowControl(hidden);
    Draw1Control(hidden);
    return;
  }
  int count = fRecords->tonerCount < kStatraMaxToners ? fRecords->tonerCount : kStatraMaxToners;
  for (int i = 0; i < count; ++i) {
    PDE_TonerInfo* toner = fRecords->toners[i];
    if (!toner) continue;
    SInt16 x = static_cast<SInt16>(firstLeft + 25 * i);
    Rect frame;
    SetRect(&frame, x, static_cast<SInt16>(base - 78), static_cast<SInt16>(x + 15), base);
    ForeColor(blackColor);
    FrameRect(&frame);
    Rect inside = frame;
    ShrinkRect(&inside);
    // A level of 10 or below, including the negative special values, paints the empty bar red.
    if (toner->level <= 10)
      ForeColor(redColor);
    else
      RGBForeColor(&kLightGrey);
    PaintRect(&inside);
    if (toner->level > 0) {
      // A level above 100 fills the bar, no further.
      float level = static_cast<float>(toner->level > 100 ? 100 : toner->level);
      Rect fill;
      // Example: base 95, level 40 gives a fill top of 94 - 30 = 64, out of a 75-pixel span.
      SetRect(&fill, static_cast<SInt16>(x + 2), Clamp16((base - 1) - level / 100.0f * 75.0f),
              static_cast<SInt16>(x + 13), static_cast<SInt16>(base - 2));
      ForeColor(toner->color >= 0 ? toner->color : blackColor);
      PaintRect(&fill);
    }
    ForeColor(blackColor);
    AddTonerLabels(i);
  }
}

void UI_Statra::AddTonerLabels(int i) {
  PDE_TonerInfo* toner = Toner(i);
  if (!toner) return;
  ControlRef level = getControlByID(0, kStatraTonerLevelLabelID + i);
  ControlRef name = getControlByID(0, kStatraTonerNameLabelID + i);
  char text[32];
  if (toner->level < 0)
    snprintf(text, sizeof(text), "???");
  else
    snprintf(text, sizeof(text), "%d", static_cast<int>(toner->level));
  if (level) {
    // The same 10 threshold as the red bar, so a low level's number is red too.
    if (toner->level <= 10)
      TonerLowStyle(level);
    else
      TonerLabelStyle(level);
    ControlUtils::SetControlTitle(level, text);
    ShowControl(level);
    Draw1Control(level);
  }
  if (name) {
    TonerLabelStyle(name);
    SetControlTextFitting(name, toner->name ? static_cast<CFStringRef>(toner->name) : CFSTR(""));
    ShowControl(name);
    Draw1Control(name);
  }
}

void UI_Statra::DrawTrays() {
  ControlRef area = getControlByID(kStatraTraySignature, kStatraAreaID);
  if (!area) return;
  PortSaver port(fWindow);
  PenSize(1, 1);
  if (fBinPaperLevel) {
    // The gauges move right to make room for the wider level texts; the
    // area keeps its right edge, which is the pane's.
    MoveControl(area, static_cast<SInt16>(sTrayLevelGUI.left + 53), static_cast<SInt16>(sTrayLevelGUI.top));
    SizeControl(area, static_cast<SInt16>(sTrayLevelGUI.right - sTrayLevelGUI.left - 53),
                static_cast<SInt16>(sTrayLevelGUI.bottom - sTrayLevelGUI.top));
  }
  Rect bounds;
  GetControlBounds(area, &bounds);
  EraseRect(&bounds);
  int count = fRecords->trayCount < kStatraMaxTrays ? fRecords->trayCount : kStatraMaxTrays;
  // Rows start at the area's top after any move above; AddTrayLabels uses the same TrayRows to
  // line labels up with the gauges.
  TrayRows rows(count, bounds.top);
  for (int i = 0; i < count; ++i) {
    PDE_TrayInfo* tray = fRecords->trays[i];
    if (!tray) continue;
    int bottom = rows.Bottom(i);
    // A tray under 10 percent gets a red tab; tray numbers start at 1.
    DrawTrayTab(rows, bounds.left, bottom, i + 1, tray->level < 10);
    DrawTrayGauge(rows, bounds.left, bottom);
    DrawTrayFill(rows, bounds.left, bottom, tray->level);
    ForeColor(blackColor);
    AddTrayLabels(i);
  }
}

void UI_Statra::AddTrayLabels(int i) {
  PDE_TrayInfo* tray = Tray(i);
  if (!tray) return;
  int count = fRecords->trayCount;
  CFMutableStringRef name = TrayLabel(tray);
  if (!name) return;
  if (ZKIDebugOn()) ZKIDebugPrintf("Statra: label of tray row %d laid out: %s\n", i + 1, ZKIDebugText(name).c_str());

  char levelText[256];
  if (fBinPaperLevel) {
    // The localized text is shown as it is (never used as a format).
    LocalizedText(tray->level == 0 ? CFSTR("Tray Empty") : CFSTR("Paper Loaded"), levelText, sizeof(levelText));
  } else if (tray->level == 0) {
    snprintf(levelText, sizeof(levelText), "0%%");
  } else {
    snprintf(levelText, sizeof(levelText), "%2.0d%%", static_cast<int>(tray->level));
  }

  ControlRef nameLabel = getControlByID(0, kStatraTrayNameLabelID + i);
  ControlRef levelLabel = getControlByID(0, kStatraTrayLevelLabelID + i);
  if (!nameLabel || !levelLabel) {
    CFRelease(name);
    return;
  }
  // The same threshold of 8 as TrayRows, so the smaller name text goes with the smaller rows.
  if (count < 8)
    TrayNameStyle(nameLabel);
  else
    TrayNameSmallStyle(nameLabel);
  if (SystemVersionTestPasses())
    TrayLevelStyle(levelLabel);
  else
    TrayLevelLargeStyle(levelLabel);

  Rect nameBounds, levelBounds;
  GetControlBounds(nameLabel, &nameBounds);
  GetControlBounds(levelLabel, &levelBounds);
  if (fBinPaperLevel) {
    // From the saved label-0 box: the name moves 53 pixels right and loses 53 pixels of width,
    // while the level label gains 53. The bounds are read again afterwards, for the move below.
    MoveControl(nameLabel, static_cast<SInt16>(sTrayMediaName0.left + 53), nameBounds.top);
    SizeControl(nameLabel, static_cast<SInt16>(sTrayMediaName0.right - sTrayMediaName0.left - 53),
                static_cast<SInt16>(sTrayMediaName0.bottom - sTrayMediaName0.top));
    SizeControl(levelLabel, static_cast<SInt16>(sTrayLevel0Control.right - sTrayLevel0Control.left + 53),
                static_cast<SInt16>(levelBounds.bottom - levelBounds.top));
    GetControlBounds(nameLabel, &nameBounds);
    GetControlBounds(levelLabel, &levelBounds);
  }
  // The labels end where the row's gauge ends, in either size of rows.
  ControlRef area = getControlByID(kStatraTraySignature, kStatraAreaID);
  Rect areaBounds = {0, 0, 0, 0};
  if (area) GetControlBounds(area, &areaBounds);
  // The label's bottom lines up with the gauge's bottom. Example: area top 40, 7 trays, row 2,
  // label height 16 gives 40 + 17 + 2*27 - 16 = 95.
  SInt32 top = TrayRows(count, areaBounds.top).Bottom(i) - (nameBounds.bottom - nameBounds.top);
  fTrayRowTops[i] = top;
  MoveControl(nameLabel, nameBounds.left, static_cast<SInt16>(top));
  MoveControl(levelLabel, levelBounds.left, static_cast<SInt16>(top));

  // Each text is shortened to its label, in the label's font, with an
  // ellipsis, so that none is cut off in the middle of a character.
  SetControlTextFitting(nameLabel, name);
  CFStringRef level = CFStringCreateWithCString(nullptr, levelText, GetApplicationTextEncoding());
  if (level) {
    SetControlTextFitting(levelLabel, level);
    CFRelease(level);
  }
  ShowControl(nameLabel);
  ShowControl(levelLabel);
  Draw1Control(nameLabel);
  Draw1Control(levelLabel);
  CFRelease(name);
}

bool UI_Statra::PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int line) {
  // Returns false during a query, so a summary never reads records that a worker may be writing.
  if (!title || !value || QueryRunning()) return false;
  if (line == 0) {
    if (fRecords->tonerCount < 1) return false;
    // Every colorant: those with a bar, then those the pane has none for.
    std::vector<PDE_TonerInfo const*> colorants;
    int count = fRecords->tonerCount < kStatraMaxToners ? fRecords->tonerCount : kStatraMaxToners;
    for (int slot = 0; slot < count; ++slot)
      if (fRecords->toners[slot]) colorants.push_back(fRecords->toners[slot]);
    for (auto const& more : fRecords->moreToners) colorants.push_back(more.get());
    if (colorants.empty()) return false;
    // The title comes with the first record, also when slot 0 is empty.
    char text[256];
    LocalizedText(CFSTR("Toner Levels"), text, sizeof(text));
    CFStringRef header = CreateApplicationString(text);
    if (header) {
      CFStringReplaceAll(title, header);
      CFRelease(header);
    }
    for (size_t n = 0; n < colorants.size(); ++n) {
      if (colorants[n]->name) CFStringAppend(value, colorants[n]->name);
      char number[32];
      snprintf(number, sizeof(number), n + 1 == colorants.size() ? " %d%%" : " %d%%, ",
               static_cast<int>(colorants[n]->level));
      CFStringAppendCString(value, number, kCFStringEncodingASCII);
    }
    return true;
  }
  if (line < 0 || line > fRecords->trayCount || line > kStatraMaxTrays) return false;
  PDE_TrayInfo* tray = fRecords->trays[line - 1];
  if (!tray) return false;
  CFMutableStringRef label = TrayLabel(tray);
  if (label) {
    CFStringReplaceAll(title, label);
    CFRelease(label);
  }
  char number[32];
  snprintf(number, sizeof(number), " %d%%", static_cast<int>(tray->level));
  CFStringReplaceAll(value, CFSTR(""));
  CFStringAppendCString(value, number, kCFStringEncodingASCII);
  return true;
}

void UI_Statra::DumpActiveJobsInfo(int count, WindowRef window) {
  // Uses the window passed in, not fWindow; the count is written in decimal.
  ControlRef control = FindControlInWindow(window, kStatraActiveJobsSignature, kStatraActiveJobsID);
  if (!control) return;
  char text[32];
  snprintf(text, sizeof(text), "%d", count);
  ControlUtils::SetControlTitle(control, text);
}
