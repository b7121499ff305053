// The pane cycle of the panes whose data object reads range options of the
// PPD (image shift, booklet): initialize, sync in both directions and the
// summary text, around a PPD model, a data object and a panel that the pane
// object owns.
//
// A pane object derives from RangePaneCycle<Data, Panel, &Data::Ready> and
// adds its size, Open and Close. The data class provides
//   explicit Data(ZKIPPD& model);         // keeps a reference to the model
//   bool Ready() const;                    // the options it needs were found
//   OSStatus RestoreNonPSSettings(PrintSettingsTicket*);
//   OSStatus SaveNonPSSettings(PrintSettingsTicket*, CFStringRef client);
//   OSStatus OutPostscriptData(ZKIJobTicket&);
//   bool GetSummaryLine(CFMutableStringRef, CFMutableStringRef, bool& more);
// and the panel class
//   Panel(IBNibRef, ControlRef parentUserPane, Data*, CFBundleRef);
//   void SetData(Data*);        // null: the panel lets go of every option
//   OSStatus ResetUI(Data*);    // rebinds to a new data object
//   void Show();
//   void CommitUserChanges();
//
// Lifetimes: the cycle holds one reference of its model (Retain/Release) and
// the data object holds another, so a model that a failed step gives up
// stays valid for the data object and the panel bound to it; the panel is
// always pointed away from a data object before that goes.
#pragma once

#include <new>

#include "CarbonCore/MacTypes.h"
#include "CarbonCore/Resources.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEGlue.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PrintCore/PrintCore.h"
#include "PropertyListFile.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

// Releases a CF object at the end of a scope.
class RangePaneCFReleaser {
 public:
  explicit RangePaneCFReleaser(CFTypeRef ref = nullptr) : fRef(ref) {}
  ~RangePaneCFReleaser() {
    if (fRef) CFRelease(fRef);
  }
  RangePaneCFReleaser(const RangePaneCFReleaser&) = delete;
  RangePaneCFReleaser& operator=(const RangePaneCFReleaser&) = delete;

 private:
  CFTypeRef fRef;
};

template <class DataT, class PanelT, bool (DataT::*Ready)() const>
class RangePaneCycle {
 public:
  // Finds the bundle, makes it the plug-in's bundle and opens the nib; with
  // openResourceMap the bundle's resource map must open too (it stays open
  // for the life of the pane object). Valid() tells whether all went well.
  RangePaneCycle(CFStringRef nibName, bool openResourceMap)
      : fSession(nullptr),
        fReference(0),
        fResourceMap(-1),
        fParentUserPane(nullptr),
        fBundle(nullptr),
        fNib(nullptr),
        fValid(false),
        fInitialized(false),
        fNibStatus(noErr),
        fPanel(nullptr),
        fTitle(nullptr),
        fData(nullptr),
        fPPD(nullptr) {
    CFBundleRef bundle = GetBundleRef();
    if (!bundle) return;
    if (openResourceMap) {
      SInt16 saved = CurResFile();
      fResourceMap = CFBundleOpenBundleResourceMap(bundle);
      UseResFile(saved);  // opening made it current; the entries choose
      if (fResourceMap == -1) return;
    }
    fBundle = bundle;
    PDEBundle::InitBundle(bundle);
    fNibStatus = CreateNibReferenceWithCFBundle(bundle, nibName, &fNib);
    if (fNibStatus == noErr && fNib) {
      fTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle);
      fValid = true;
    }
  }

  virtual ~RangePaneCycle() {
    if (fResourceMap != -1 && fBundle) CFBundleCloseBundleResourceMap(fBundle, fResourceMap);
    fResourceMap = -1;
    if (fNib) DisposeNibReference(fNib);
    fNib = nullptr;
    SetModel(nullptr);
    SetData(nullptr);
    if (fTitle) CFRelease(fTitle);
    fTitle = nullptr;
    delete fPanel;
    fPanel = nullptr;
  }

  RangePaneCycle(const RangePaneCycle&) = delete;
  RangePaneCycle& operator=(const RangePaneCycle&) = delete;

  bool Valid() const { return fValid; }
  // The localized title, held by the pane object (not a copy).
  CFStringRef GetTitle() const { return fTitle; }

  // Restores the model saved in the print settings, or parses the PPD anew.
  // False when no model could be made.
  bool SetupPPD(ZKIJobTicket& jobTicket, bool& restored) {
    Bundle bundleID(GetBundleID());
    CFURLRef url = nullptr;
    FSRef ref;
    GetPPDFile(fSession, url, ref);
    RangePaneCFReleaser urlReleaser(url);

    ZKIPPD* model = bundleID.GetID() ? jobTicket.RestorePPD(bundleID.GetID(), url) : nullptr;
    if (model) {
      SetModel(model);
      restored = true;
      return true;
    }
    if (!bundleID.GetID()) {
      fNibStatus = memFullErr;
      return false;
    }
    model = ::SetupPPD(fSession, bundleID.GetID());
    if (!model) return false;  // the pane needs a model: refused like missing options
    SetModel(model);
    restored = false;
    return true;
  }

  // 0 (or the result of restoring the pane settings: -1 without a valid
  // print-settings ticket) when the pane is ready, 1 on any failure.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                      PMPrintSession session) {
    SaveRestoreResFile resFile;
    if (fResourceMap != -1) UseResFile(fResourceMap);
    PrinterInfoTicket printerInfo(session);
    if (!session || !printerInfo.Valid()) {
      fInitialized = false;
      return 1;
    }
    if (flags) *flags = 0;
    fSession = session;
    fReference = static_cast<SInt32>(reference);
    fParentUserPane = parentUserPane;

    if (!printerInfo.Ticket() || !printerInfo.PPDKeyExists()) return FailInitialize();

    CFStringRef key = CreatePostscriptDataFileKey();
    if (!key) return FailInitialize();
    RangePaneCFReleaser keyReleaser(key);

    Bundle bundleID(GetBundleID());
    PrintSettingsTicket settings(session);
    ZKIJobTicket jobTicket(&settings, key);

    CFURLRef url = nullptr;
    FSRef ref;
    if (GetPPDFile(session, url, ref) != noErr || !url) {
      if (url) CFRelease(url);
      return FailInitialize();
    }
    RangePaneCFReleaser urlReleaser(url);

    CFURLRef contents = CreatePDEContentsURL(bundleID.GetID());
    if (!contents) return FailInitialize();
    RangePaneCFReleaser contentsReleaser(contents);
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    if (!printers.Valid()) return FailInitialize();

    if (!PPDX::ValidateFileName(url, printers.Get(), nullptr)) {
      jobTicket.Invalidate(nullptr);
      return FailInitialize();
    }

    bool restored = false;
    if (!SetupPPD(jobTicket, restored)) return FailInitialize();

    DataT* data = new (std::nothrow) DataT(*fPPD);
    if (!data || !(data->*Ready)()) {
      delete data;
      SetData(nullptr);
      return FailInitialize();
    }
    SetData(data);

    OSStatus result = fData->RestoreNonPSSettings(&settings);

    if (fPanel) {
      fPanel->ResetUI(fData);
    } else {
      fPanel = new (std::nothrow) PanelT(fNib, parentUserPane, fData, fBundle);
      if (!fPanel) return FailInitialize();
    }

    // A job ticket that cannot be saved fails the pane like any other step.
    if (!jobTicket.Save(bundleID.GetID())) return FailInitialize();
    fInitialized = true;
    return result;
  }

  // 0 when done; 1 without a valid session or job ticket and when the
  // job ticket cannot be saved; -108 when no data object can be made; the
  // status of a failed settings or output step. Every failure deletes the
  // model.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize) {
    JobTicket sessionTicket(session);
    if (!sessionTicket.Valid()) return 1;

    Bundle bundleID(GetBundleID());
    fSession = session;

    PMTicketRef settingsRef = nullptr;
    OSStatus result = MyGetTicket(session, kZKIPMPrintSettingsTicketKey, &settingsRef);

    CFStringRef key = CreatePostscriptDataFileKey();
    if (key) {
      RangePaneCFReleaser keyReleaser(key);
      PrintSettingsTicket settings(session);
      ZKIJobTicket jobTicket(&settings, key);
      if (!jobTicket.Valid()) {
        result = 1;
      } else if (reinitialize) {
        SetData(nullptr);
        SetModel(nullptr);
        bool restored = true;
        DataT* data = nullptr;
        if (SetupPPD(jobTicket, restored)) data = new (std::nothrow) DataT(*fPPD);
        if (!data || !(data->*Ready)()) {
          delete data;
          result = memFullErr;
        } else {
          // The restore comes before the panel takes the new data, so that
          // it shows the restored values.
          if (settingsRef) result = data->RestoreNonPSSettings(&settings);
          SetData(data);
          if (fPanel) {
            fPanel->ResetUI(fData);
            if (fParentUserPane && IsControlVisible(fParentUserPane)) fPanel->Show();
          }
          if (!jobTicket.Save(bundleID.GetID()) && result == noErr) result = 1;
          if (result != noErr) SetModel(nullptr);
          return result;
        }
      } else if (fPPD && fData) {
        if (fPanel) fPanel->CommitUserChanges();
        OSStatus status = fData->OutPostscriptData(jobTicket);
        if (status == noErr) status = fData->SaveNonPSSettings(&settings, bundleID.GetID());
        if (status != noErr) {
          result = status;
        } else {
          CFURLRef url = nullptr;
          FSRef ref;
          GetPPDFile(session, url, ref);
          jobTicket.SavePPD(fPPD, bundleID.GetID(), url);
          if (url) CFRelease(url);
          // A job-ticket file that cannot be written has taken the earlier
          // sync's path with it: the print filter finds none, and the sync
          // reports the failure instead of a success.
          if (jobTicket.Save(bundleID.GetID())) return noErr;
          result = 1;
        }
      }
    }
    // Failure: the model goes (nothing more is saved); the data object, and
    // the panel bound to it, keep their own reference of it.
    SetModel(nullptr);
    return result;
  }

  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
    SaveRestoreResFile resFile;
    if (fResourceMap != -1) UseResFile(fResourceMap);
    if (!titles || !values) return paramErr;
    *titles = nullptr;
    *values = nullptr;
    CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (!titleArray || !valueArray || !fData) {
      if (titleArray) CFRelease(titleArray);
      if (valueArray) CFRelease(valueArray);
      return titleArray && valueArray ? noErr : memFullErr;
    }
    bool more = true;
    for (;;) {
      CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
      CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
      bool line = title && value && fData->GetSummaryLine(title, value, more);
      if (line) {
        CFArrayAppendValue(titleArray, title);
        CFArrayAppendValue(valueArray, value);
      }
      if (title) CFRelease(title);
      if (value) CFRelease(value);
      if (!line) break;
    }
    if (CFArrayGetCount(titleArray) > 0) {
      *titles = titleArray;
      *values = valueArray;
    } else {
      CFRelease(titleArray);
      CFRelease(valueArray);
    }
    return noErr;
  }

  static OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket) {
    return ::MyGetTicket(session, key, ticket);
  }

  // State, for the tests and the host.
  ZKIPPD* Model() const { return fPPD; }
  DataT* Data() const { return fData; }
  PanelT* Panel() const { return fPanel; }
  bool Initialized() const { return fInitialized; }
  OSStatus NibStatus() const { return fNibStatus; }
  SInt16 ResourceMap() const { return fResourceMap; }

 protected:
  // The pane's model: the new one (or none) is retained, the old released.
  void SetModel(ZKIPPD* model) {
    if (model) model->Retain();
    if (fPPD) fPPD->Release();
    fPPD = model;
  }

  // Replaces the data object; the panel never keeps pointing at a data
  // object that is gone.
  void SetData(DataT* data) {
    if (data == fData) return;
    if (fPanel) fPanel->SetData(data);
    delete fData;
    fData = data;
  }

  OSStatus FailInitialize() {
    fInitialized = false;
    SetModel(nullptr);
    return 1;
  }

  PMPrintSession fSession;
  SInt32 fReference;
  SInt16 fResourceMap;  // -1 when not open
  ControlRef fParentUserPane;
  CFBundleRef fBundle;
  IBNibRef fNib;
  bool fValid;
  bool fInitialized;
  OSStatus fNibStatus;
  PanelT* fPanel;
  CFStringRef fTitle;
  DataT* fData;
  ZKIPPD* fPPD;
};
