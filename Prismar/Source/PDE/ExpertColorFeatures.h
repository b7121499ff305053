// The color pane's two item lists (pane list and expert list), the rebuild
// of the expert list from the PPD or, in two-way mode, from the server, on
// the calling thread or on a worker, and the walks for the print dialog's
// summary and the job's PostScript. PrismarProgressHandler carries the
// worker's progress to the pane's window as custom Carbon events.
//
// While a worker runs it builds the expert list and adds or reconciles the
// server's options in the PPD model (of which it holds a reference). The
// main thread does not use either meanwhile: getExpertColorFeatures()
// answers null and isValid() false while the fetch runs.
//
// Nothing waits for a fetch from the server. One fetch at a time: a request
// with the settings of the fetch under way does nothing; one with other
// settings lets that fetch go and starts at once. Writing the job, a
// summary and a new model or server name do not wait either (settleFetch):
// a fetch from the server is let go, and only a fetch of the PPD's own list,
// which asks no server, is waited for. A worker let go ends on its own,
// with the model reference, list and server name it holds; its link to the
// progress handler is cut, so it posts nothing more to the pane's window,
// and its work on the model runs under that link's lock
// (ProgressHandler::forOwner): once the link is cut it touches the model no
// more, and the main thread uses the model as it stands.
#pragma once

#include <atomic>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "ProgressHandler.h"
#include "ZKIThread.h"

class ZKIPPD;
class PrismarItem;
class PrismarBIDIItem;
class PPDXPopupControl;
class PrismarItemList;
class PrismarPaneItemList;
class UI_ChasingArrows;
class ExpertColorFeatures;

enum {
  kPrismarEventClass = ZKI_FOURCC('Z', 'K', 'C', 'l'),
  kPrismarEventKind = ZKI_FOURCC('Z', 'K', 'T', 'y'),
  kPrismarProgressCommand = ZKI_FOURCC('t', 'A', 'p', 'p'),
  kPrismarFetchDoneCommand = kFetchEndCommand,
  kPrismarEventParamCode = ZKI_FOURCC('k', 'c', 'o', 'd'),
  kPrismarEventParamError = ZKI_FOURCC('k', 'e', 'r', 'c'),
  kPrismarArrowsSignature = ZKI_FOURCC('a', 'r', 'r', 'o'),
  kPrismarPostScriptLocalBuffer = 1024
};

// Progress of the fetch, shown in the pane's window.
class PrismarProgressHandler : public ProgressHandler {
 public:
  // With a window: installs the ('ZKCl', 'ZKTy') handler on it and, when
  // the window has the control ('arro', 0), chasing arrows on its bounds.
  PrismarProgressHandler(WindowRef window, void* data);
  ~PrismarProgressHandler() override;

  // Posts the command 'ZKFe' to the window.
  void done();
  // Takes the 'ZKFe' of an earlier fetch back while it waits in the queue:
  // its fetch was replaced by a newer one (or the pane stopped showing it),
  // so whoever waits for the pane's options waits for the newer end. For
  // the owner, when no worker can post any more. An end held back is
  // dropped too.
  void retractDone();
  // Holds the end back: one waiting in the queue is taken out, and one the
  // worker reports meanwhile is not posted, until letDoneCome() posts it.
  // For the owner, around a dialog that may replace the fetch (which then
  // takes the end back for good).
  void holdBackDone();
  void letDoneCome();
  void setError(UInt32 code) { mError.store(code); }
  UInt32 getError() const { return mError.load(); }
  // Hides the arrows.
  void StopProgress();
  void reset() override;
  UI_ChasingArrows* getArrows() const { return mArrows; }

  // Processes one progress event (the handler's work): -9874 unless it
  // carries the command 'tApp'.
  OSStatus HandleProgressEvent(EventRef event);

 protected:
  int updateImp(unsigned long step, void* data, int length) override;
  int startImp(unsigned long step, void* data, int length) override;
  int endImp(unsigned long step, void* data, int length) override;
  int errorImp(unsigned long code, unsigned long step, void* data, int length) override;
  int initImp() override;

 private:
  int post(UInt32 progressCode, unsigned long step, UInt32 errorCode);
  static OSStatus EventProc(EventHandlerCallRef next, EventRef event, void* self);

  EventHandlerRef mHandler;
  EventHandlerUPP mHandlerProc;
  UI_ChasingArrows* mArrows;  // owned
  std::atomic<UInt32> mError;
  FetchEndPost mEnd;  // posted by the worker, held back or taken by the pane
};

// The worker of an asynchronous fetch. It works only on what it holds
// itself: a reference of the PPD model, a copy of the server name, the list
// it makes and its error, and it reports through a link to the pane's
// progress handler. Its owner takes the list once the fetch is over
// (takeResult); a worker let go before that (ZKIThread::letGo: a pane that
// goes, or stops waiting, while the server has not answered) ends on its
// own and its list goes with it. What it does on the model runs under the
// link's lock and never after the cut, so that a model shared with a pane
// that let it go is the pane's again.
class ExpertColorFeaturesThread : public ZKIThread {
 public:
  // A fetch of the server's options (serverName null: the PPD's list) into
  // the model, reporting to handler (may be null). Not started: run().
  ExpertColorFeaturesThread(ZKIPPD* model, char const* serverName, PrismarProgressHandler* handler);
  // Cancels and joins the worker; a list not taken goes, and the model
  // reference is given back.
  ~ExpertColorFeaturesThread() override;

  void* threadProc(void* arg) override;
  void cancelProc() override;
  void threadDone(void* arg) override;

  // Still fetching (set at creation, cleared when the fetch is over).
  bool stillRunning() const { return mRunningFlag.load(); }
  // The worker reports to a progress handler: it can be told to stop, and
  // its end is posted to the pane's window.
  bool reports() const { return mReports; }
  // The fetch asks a server (else it builds the PPD's list, which asks
  // none).
  bool asksServer() const { return mServerName || mNameLost; }
  // Once the fetch is over, the first call hands out its list (null when
  // none could be made; the caller owns it) and its error; false while it
  // runs and after the first call.
  bool takeResult(PrismarItemList*& list, UInt32& error);

 protected:
  void cutOwner() override { mLink.cut(); }

 private:
  std::atomic<bool> mRunningFlag;
  bool mReports;
  bool mTaken;
  ProgressLink mLink;
  ZKIPPD* mModel;  // one reference
  char* mServerName;  // new[]'d; null for the PPD's list
  bool mNameLost;  // a server name was given and could not be copied
  PrismarItemList* mList;  // owned until taken
  std::atomic<UInt32> mError;
};

class ExpertColorFeatures {
 public:
  ExpertColorFeatures(ZKIPPD* model, bool twoWay, char const* serverName, bool refreshNow,
                      bool async, PrismarProgressHandler* handler);
  // Deletes the worker (cancel and join), the pane list, the expert list and
  // the server name.
  ~ExpertColorFeatures();

  void updatePrismarSettings(ZKIPPD* model, bool twoWay, char const* serverName, bool refresh);
  void setPPD(ZKIPPD* model);
  void setServerName(char const* name);
  void setAsyncMode(bool async) { mAsync = async; }
  bool isAsyncMode() const { return mAsync; }
  void setProgressHandler(PrismarProgressHandler* handler) { mHandler = handler; }
  PrismarProgressHandler* getProgressHandler() const { return mHandler; }

  // Rebuilds the expert list on the calling thread; the new list or null.
  PrismarItemList* refreshFeatures(PrismarProgressHandler* handler);
  // A new expert list on the model: the server's (serverName given) or the
  // PPD's; null, with its error, when it is not valid.
  static PrismarItemList* makeExpertList(ZKIPPD* model, char const* serverName, ProgressHandler* handler,
                                         UInt32& error);
  // Starts a worker (none while one runs); 0.
  int getExpertColorFeaturesAsync(PrismarProgressHandler* handler);
  // Ends the fetch without waiting for the server: a worker still fetching
  // is cancelled and let go (it ends on its own and its list is dropped);
  // the list of a fetch that is over is kept.
  void cancelExpertColorFeaturesAsync();
  // Ends the fetch under way without waiting on a server: a fetch of the
  // PPD's list (no server) is waited for and its list kept; a fetch from the
  // server is let go, leaving no list. Then the model is the caller's.
  void settleFetch();
  // Waits until the fetch under way has finished (without cancelling it),
  // also when it asks a server: for the tests.
  void waitForFetch();
  // A worker is still fetching.
  bool fetchIsRunning() const;
  // The worker has done its last act (its end is posted): for the tests.
  bool fetchHasEnded() const { return mWorker && mWorker->hasEnded(); }
  // The fetch for the server name (null: the PPD's list) is at hand: under
  // way, and heard of when it ends (its worker reports and heard is set),
  // or over with its list made.
  bool servesSettings(char const* name, bool heard);
  // Takes the list of a worker that has finished and deletes the worker;
  // false when there is none (the end of that fetch was taken care of
  // already).
  bool collectFinishedWorker();

  // The expert list, or null while a worker runs.
  PrismarItemList* getExpertColorFeatures();
  PrismarPaneItemList* getPrismarPaneItemList() const { return mPaneList; }
  ZKIPPD* getPDD() const { return mModel; }
  char const* getServerName() const { return mServerName; }

  bool isValid();
  unsigned long getPrismarErr();
  void setPrismarErr(unsigned long code) { mError.store(static_cast<UInt32>(code)); }
  void resetFeatures();
  bool setFeaturesToDefaults();

  // Walks.
  PrismarItem* FirstExpertColorItem();
  PrismarItem* NextExpertColorItem();
  PrismarItem* PrevItem();
  PrismarItem* CurrentExpertColorItem() const { return mExpertCursor; }
  PrismarItem* getCurrentExpertColorItem();
  PrismarItem* FirstPrismarItem();
  PrismarItem* NextPrismarItem();
  PrismarItem* getCurrentPrismarItem();
  // Puts both cursors before the first item (the next step gives it).
  void resetCursors() { mExpertCursor = nullptr; mPaneCursor = nullptr; }

  // One summary line per call (new strings replace the texts of title and
  // value), past the items without a choice; false at the end.
  bool getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& more);
  bool getPrismarPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& more);

  // One expert item's code per call: measuring (null, 0, false) gives -S and
  // steps back; fetching (buffer, S, true) gives +S. 0 at the end.
  long getPostscriptFeatureData(unsigned char* buffer, int length, bool advance);

  bool getDeviceLinkInfo() const { return mDeviceLinkAvailable; }
  bool DeviceLinkIsAvailable() const { return mDeviceLinkAvailable; }
  // The link's name in a process-wide 256-byte buffer, or null.
  char const* RGBSeparationDeviceLinkExists(PrismarItem* rgb, PrismarItem* out);
  char const* CYMKSimulationDeviceLinkExists(PrismarItem* sim, PrismarItem* out);

  // 0, or the error of a trial expert list built from the model.
  unsigned long verifyExpertColor(ZKIPPD* model);

  ExpertColorFeatures(ExpertColorFeatures const&) = delete;
  ExpertColorFeatures& operator=(ExpertColorFeatures const&) = delete;

 private:
  static bool summaryLine(PrismarItem* item, CFMutableStringRef title, CFMutableStringRef value);
  // A two-way item's summary line names the option the job sends, when
  // that is the PPD's and not the server's (the title is the item's name,
  // as the expert dialog's label has it).
  void twoWaySummary(PrismarItem* item, CFMutableStringRef value);
  // The PPD's own popup of a two-way item's keyword, or null.
  PPDXPopupControl* ppdPopupOf(PrismarBIDIItem* item);
  // Where the job's code for a two-way item comes from when it is the PPD's
  // and not the item's own block.
  struct PPDCode {
    PPDXPopupControl* popup = nullptr;  // null: nothing is sent
    char const* option = nullptr;       // the option the code is sent for
  };
  // True when the job sends the PPD's code for the item: for an option
  // that is not one of the four special ones (on the server's choice when
  // the PPD's popup has it, else on the popup's own), and for the output
  // profile while the PPD's popup holds the media-defined profile or the
  // server's default.
  bool sendsPPDCode(PrismarItem* item, PPDCode& code);
  long twoWayPostScript(PrismarItem* item, unsigned char* buffer, int length, bool& handled);
  // An asynchronous fetch for the server name (null: the PPD's list) that
  // never waits on a server.
  void requestFetch(char const* name);
  void replaceServerName(char const* name);
  // The list and error of a worker whose fetch is over become the features'
  // (once).
  void takeFinishedFetch();

  PrismarItemList* mExpertList;  // owned
  PrismarPaneItemList* mPaneList;  // owned
  char* mServerName;  // new[]'d
  ZKIPPD* mModel;  // not owned
  PrismarItem* mExpertCursor;
  PrismarItem* mPaneCursor;
  ExpertColorFeaturesThread* mWorker;  // owned
  PrismarProgressHandler* mHandler;  // not owned
  std::atomic<UInt32> mError;  // the worker's end sets it
  bool mAsync;
  bool mDeviceLinkAvailable;
};

// Localized texts of the pane's error codes.
class PrismarErrors {
 public:
  // The code's text from the strings table "PrismarErr"; null for a code
  // without a key. The caller releases it.
  static CFStringRef PrismarErrorString(unsigned long code);
  static CFStringRef PrismarErrorString(CFStringRef key);
  // An alert (sheet over parent when given) with the code's text; nothing
  // for a code without text.
  static void ReportPrismarError(unsigned long code, WindowRef parent);
};
