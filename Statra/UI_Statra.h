// The printer-information pane's drawing object: the records the status
// query fills (messages, trays, toners) and the drawing of them into the
// pane (status line and icon, toner bars, tray gauges, their labels).
//
// The query runs on a worker (StatraThread) and writes the records; the
// main thread clears them before a worker starts and draws them only while
// no worker is filling them (QueryRunning()). The records are a block the
// drawing object shares with the worker (StatraRecords), so that a worker
// let go (the pane goes, the link is switched off, another query starts)
// keeps writing into its own block while the drawing object takes a fresh
// one.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/HIToolboxTypes.h"

class PDEData;
class ProgressHandler;
class StatraProgressHandler;
class TrayInfo;
class DeviceColorInfo;

enum {
  kStatraMaxTrays = 10,
  kStatraMaxToners = 7,
  kStatraMessageSize = 256,
  kStatraAddressSize = 256,
  kStatraIconCount = 4
};

// ControlIDs of the pane's nib window "PDEMain".
enum : UInt32 {
  kStatraUserPaneSignature = ZKI_FOURCC('U', 's', 'e', 'R'),
  kStatraPlaceholderSignature = ZKI_FOURCC('U', 's', 'e', 'r'),
  kStatraArrowsSignature = ZKI_FOURCC('a', 'r', 'r', 'o'),
  kStatraRefreshSignature = ZKI_FOURCC('c', 'U', 'p', 'd'),
  kStatraStatusSignature = ZKI_FOURCC('S', 't', 'a', 't'),
  kStatraTonerSignature = ZKI_FOURCC('T', 'o', 'n', 'R'),
  kStatraTraySignature = ZKI_FOURCC('T', 'r', 'a', 'Y'),
  kStatraActiveJobsSignature = ZKI_FOURCC('A', 'c', 'J', 'o')
};
enum : SInt32 {
  kStatraUserPaneID = 1000,
  kStatraPlaceholderID = 101,
  kStatraArrowsID = 1,
  kStatraRefreshID = 1000,
  kStatraHeaderTonerID = 1000,
  kStatraHeaderTrayID = 1001,
  kStatraMessageID = 1002,
  kStatraHeaderStatusID = 1003,
  kStatraTonerHiddenID = 1004,
  kStatraAreaID = 1000,
  kStatraActiveJobsID = 160,
  kStatraTrayNameLabelID = 130,   // + tray index
  kStatraTrayLevelLabelID = 150,  // + tray index
  kStatraTonerLevelLabelID = 200, // + toner index
  kStatraTonerNameLabelID = 500   // + toner index
};

// Status icons ({'Stat', i}).
enum { kStatraIconWarning = 0, kStatraIconIdle = 1, kStatraIconPink = 2, kStatraIconReady = 3 };

// One input tray as the pane shows it.
struct PDE_TrayInfo {
  // Mutable copies of the names (null stays null).
  PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, SInt32 index, SInt32 level);
  ~PDE_TrayInfo();
  PDE_TrayInfo(const PDE_TrayInfo&) = delete;
  PDE_TrayInfo& operator=(const PDE_TrayInfo&) = delete;

  SInt32 level;  // percent, 0 to 100
  SInt32 index;  // 1-based tray number
  CFMutableStringRef trayName;
  CFMutableStringRef mediaName;
};

// One toner as the pane shows it.
struct PDE_TonerInfo {
  PDE_TonerInfo(CFStringRef name, SInt32 level, SInt32 color);
  ~PDE_TonerInfo();
  PDE_TonerInfo(const PDE_TonerInfo&) = delete;
  PDE_TonerInfo& operator=(const PDE_TonerInfo&) = delete;

  SInt32 level;  // GetTonerLevel's result
  SInt32 color;  // QuickDraw color, -1 unknown
  CFMutableStringRef name;
};

// Level and name rules.
// The percent of a toner, or the supply codes -2 (unknown) and 5 (some
// left); a level above the capacity gives 100.
int GetTonerLevel(int level, int max);
// The percent of a tray: level / maximum * 100, 0 for a maximum of 0 or a
// negative value, at most 100, rounded halves away from zero.
int GetTrayPercent(int level, int max);
SInt32 GetColorIntensity(CFStringRef value);
// The (localized) letter of a colorant value, "N/F" for none; not retained.
CFStringRef GetLocalizedColorName(CFStringRef value);

// Box of a control, kept as four signed 32-bit values.
struct StatraBox {
  SInt32 top, bottom, left, right;
};
extern StatraBox sTrayMediaName0;
extern StatraBox sTrayLevel0Control;
extern StatraBox sTrayLevelGUI;

// What a status query writes and the pane draws: whether the server
// answered, the device's two status messages, the trays and the toners.
struct StatraRecords {
  StatraRecords();
  // Deletes every record.
  ~StatraRecords();
  StatraRecords(const StatraRecords&) = delete;
  StatraRecords& operator=(const StatraRecords&) = delete;

  // Counts, messages and the connected and finished flags cleared (the
  // records stay until they are replaced or the block goes).
  void Reset();
  void ClearRecords();
  // The record of tray or colorant i (0-based), with the diagnostics
  // written to standard error; colorant 7 and later go to moreToners.
  void DumpTrayInfo(TrayInfo* tray, int i);
  void DumpColorInfo(DeviceColorInfo* colorant, int i);

  // Set by the main thread before a worker starts, cleared by the worker
  // when it has written its last record.
  bool QueryRunning() const { return queryRunning.load(std::memory_order_acquire); }
  void SetQueryRunning(bool running) { queryRunning.store(running, std::memory_order_release); }

  PDE_TrayInfo* trays[kStatraMaxTrays];
  PDE_TonerInfo* toners[kStatraMaxToners];
  // The colorants after the seventh, in order: the pane has bars for seven,
  // the summary names every one. Replaced by each query that reads a
  // device; read only while the toner count covers them.
  std::vector<std::unique_ptr<PDE_TonerInfo>> moreToners;
  bool connected;
  // The server answered but reports no printer device (no device names, or
  // no first device): there is no printer to show.
  bool noDevice;
  // Set by the worker when its query is over, answered or not: a block not
  // connected and finished is a server that did not answer.
  bool finished;
  SInt32 tonerCount;
  SInt32 trayCount;
  char message2[kStatraMessageSize];
  char message1[kStatraMessageSize];
  std::atomic<bool> queryRunning;
};

class UI_Statra {
 public:
  UI_Statra(WindowRef window, bool hideToner, bool binPaperLevel, PDEData* data);
  ~UI_Statra();
  UI_Statra(const UI_Statra&) = delete;
  UI_Statra& operator=(const UI_Statra&) = delete;

  // The query (worker side): the server's first device into the records,
  // progress reported to progress (may be null).
  static void QueryMarlin(char const* address, StatraRecords* target, ProgressHandler* progress);

  // Drawing (main thread).
  void Initialize();
  void UpdateUI();
  void AdjustFontForHeaders();
  void DumpStatus(char const* message1, char const* message2);
  void DisplayIcon(int i);
  void HideIconControls();
  void InitializeIconHandlers();
  void EraseToner();
  void EraseTrays();
  void EraseControlArea(ControlID* id);
  void EnableRefreshButton(bool enable);
  void DrawToner();
  void AddTonerLabels(int i);
  void DrawTrays();
  void AddTrayLabels(int i);
  void HideCMYKControls();
  void HideTrayControls();
  bool PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int line);
  void DumpActiveJobsInfo(int count, WindowRef window);
  ControlRef getControlByID(OSType signature, SInt32 id);
  static void ShrinkRect(Rect* rect);

  // State.
  bool IsInitialized() const { return fInitialized; }
  bool IsConnected() const { return fRecords->connected; }
  bool HasNoDevice() const { return fRecords->noDevice; }
  int TonerCount() const { return fRecords->tonerCount; }
  int TrayCount() const { return fRecords->trayCount; }
  PDE_TrayInfo* Tray(int i) const { return i >= 0 && i < kStatraMaxTrays ? fRecords->trays[i] : nullptr; }
  PDE_TonerInfo* Toner(int i) const { return i >= 0 && i < kStatraMaxToners ? fRecords->toners[i] : nullptr; }
  // The colorants the pane has no bar for.
  size_t MoreTonerCount() const { return fRecords->moreToners.size(); }
  char const* Message1() const { return fRecords->message1; }
  char const* Message2() const { return fRecords->message2; }
  // The block a query's worker writes into.
  std::shared_ptr<StatraRecords> Records() const { return fRecords; }
  // Takes a fresh, empty block (the previous one stays with a worker let go
  // that still writes into it).
  void RenewRecords() { fRecords = std::make_shared<StatraRecords>(); }
  char* ServerAddress() { return fServerAddress; }
  void SetServerAddress(char const* address);
  PDEData* Data() const { return fData; }
  SInt32 TrayRowTop(int i) const { return i >= 0 && i < kStatraMaxTrays ? fTrayRowTops[i] : -1; }
  WindowRef Window() const { return fWindow; }
  StatraProgressHandler* ProgressHandlerOf() const { return fProgressHandler; }
  void SetProgressHandler(StatraProgressHandler* handler) { fProgressHandler = handler; }

  // The records' flag (StatraRecords::QueryRunning).
  bool QueryRunning() const { return fRecords->QueryRunning(); }
  void SetQueryRunning(bool running) { fRecords->SetQueryRunning(running); }

  // The draw procedure of the four status icons.
  static void IconDrawProc(ControlRef control, SInt16 part);

 private:
  // Where each tray row's labels were last placed, -1 before.
  SInt32 fTrayRowTops[kStatraMaxTrays];
  std::shared_ptr<StatraRecords> fRecords;
  bool fInitialized;
  bool fHideToner;
  bool fBinPaperLevel;
  char fServerAddress[kStatraAddressSize];
  PDEData* fData;
  ControlUserPaneDrawUPP fIconDrawProc;
  WindowRef fWindow;
  StatraProgressHandler* fProgressHandler;
};

// The drawing object of the last panel built.
extern UI_Statra* gStatra;
