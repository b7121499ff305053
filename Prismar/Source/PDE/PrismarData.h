// The color pane's data model: checks that the PPD model carries the color
// layout, remembers the color-mode popup and the pane's other popups, owns
// the expert features (item lists and background fetch), keeps the color
// mode in the print settings, writes the pane's PostScript into the job
// ticket, produces the summary lines and reads and writes the printer's
// server address in the user's printer list.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PrintCore/PrintCore.h"
#include "CString.h"

class ZKIPPD;
class ZKIJobTicket;
class PrinterInfoTicket;
class PrintSettingsTicket;
class PPDXRollDown;
class PPDXPopupControl;
class ExpertColorFeatures;
class PrismarItemList;
class PrismarPaneItemList;
class PrismarProgressHandler;
class ZKITesselPrinterPList;

// SetColorMode's argument. The pane passes 0 for both the standard and the
// expert radio button and 1 for grayscale.
enum ColorModeValues {
  kColorModeStandard = 0,
  kColorModeGrayscale = 1,
  kColorModeExpert = 2
};

// The color-mode value kept in the print settings (radio button), under the
// bundle identifier followed by this suffix.
#define kPrismarColorModeSuffix CFSTR(".ColorMode")
enum {
  kColorModeValueUnset = -1,
  kColorModeValueStandard = 1,
  kColorModeValueExpert = 2,
  kColorModeValueGrayscale = 3
};

class PrismarData {
 public:
  // The job ticket is not used. Starts the expert features' fetch
  // (asynchronous mode, no progress handler yet).
  PrismarData(PMPrintSession session, ZKIPPD* model, ZKIJobTicket& ticket, bool twoWay,
              char const* serverName);
  // Returns at once: a running fetch is let go.
  ~PrismarData();

  bool Valid() const { return mValid; }

  bool VerifyPPD(ZKIPPD& model);
  bool VerifyPPDControls(PPDXRollDown* group);
  bool VerifyColorModeControl(PPDXPopupControl* popup);

  void SetColorMode(ColorModeValues mode);
  bool ExpertColorDefinedInPPD() const;

  // Key: bundle identifier + ".ColorMode"; nothing while the value is -1.
  OSStatus SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef client);
  OSStatus RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket);

  // Site -9 keywords, then site 81 code; 0.
  OSStatus SupressApplePostscript(ZKIJobTicket& ticket);
  OSStatus OutPostscriptData(ZKIJobTicket& ticket);

  // 1 while it produced a line, 0 at the end.
  int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);
  bool ReportColorMode(CFMutableStringRef title, CFMutableStringRef value);
  // The option's name and its chosen option's name; false without the
  // option (or a choice).
  bool ReportColorSeparation(CFMutableStringRef title, CFMutableStringRef value);
  bool ReportColorBrightness(CFMutableStringRef title, CFMutableStringRef value);
  bool ReportImageSmoothing(CFMutableStringRef title, CFMutableStringRef value);
  bool ReportColorSubst(CFMutableStringRef title, CFMutableStringRef value);

  void SetPrintModeTitle(CFStringRef title);
  CFStringRef GetPrintModeTitle() const { return mPrintModeTitle; }
  void SetColorModeValue(CFStringRef itemName, int value);
  void GetColorModeValue(int& value) const { value = mColorModeValue; }
  int GetColorModeValue() const { return mColorModeValue; }
  CFStringRef GetColorModeValueString() const { return mColorModeValueString; }
  // The chosen color-mode item's display name copied into buffer (256
  // bytes; a longer name is cut); returns the popup's value (0 without popup
  // or match).
  long GetColorModeValueKeyword(char* buffer);

  // Null in asynchronous mode (the fetch runs on a worker), else the new
  // expert list (null when it could not be built).
  PrismarItemList* UpdateSettings(ZKIPPD* model, bool twoWay, char const* serverName,
                                  bool refresh);
  void AddProgressHandler(PrismarProgressHandler* handler, bool async);
  // Ends a background fetch under way without waiting on a server
  // (ExpertColorFeatures::settleFetch): the worker changes the PPD model
  // while it runs, and the job, the summary and a new model take the model
  // as it stands. Deleting the data model waits for nothing either (the
  // fetch is let go with its own reference of the model).
  void SettleBackgroundFetch();

  bool ResetTesselPrinterList();
  // The stored address (not retained), or null; enabled receives the
  // printer's two-way flag when given and found.
  CFStringRef GetTesselPrinterAddress(CFStringRef printer, bool* enabled);
  // Null printer: the current printer. Adds and saves; false when the
  // list could not be changed or saved.
  bool SetTesselPrinterAddress(CFStringRef printer, CString* address, bool enabled);
  // Stores the current printer's two-way flag, when it is listed; false
  // when the list could not be saved.
  bool SetIPAddressEnabled(bool enabled);
  // The server address of the current printer read at construction
  // (retained by this object), or null.
  CFStringRef GetServerAddress() const { return mServerAddress; }

  ExpertColorFeatures* GetExpertColorFeatures() const { return mExpert; }
  PrismarItemList* GetExpertColorFeaturesList();
  PrismarPaneItemList* GetPrismarPaneItemList();
  unsigned long GetPrismarErr();
  char const* GetStandardColorKeyword() const { return mCMYKKeyword.c_str(); }
  char const* GetGrayscaleColorKeyword() const { return mGrayKeyword.c_str(); }
  char const* GetExpertColorKeyword() const { return mExpertKeyword.c_str(); }
  CFStringRef GetCurrentPrinterName() const { return mPrinterName; }
  PPDXPopupControl* GetColorModeControl() const { return mColorMode; }
  PPDXRollDown* GetColorGroup() const { return mGroup; }
  ZKIPPD* GetPPD() const { return mModel; }

  PPDXPopupControl* GetColorSeparationPPDControl() const { return mSeparation; }
  PPDXPopupControl* GetBrightnessPPDControl() const { return mBrightness; }
  PPDXPopupControl* GetImageSmoothingPPDControl() const { return mImageSmoothing; }
  PPDXPopupControl* GetColorSubstPPDControl() const { return mSubstColors; }
  long GetSeparation() const;
  long GetBrightNess() const;
  long GetImageSmoothing() const;
  long GetSubstColor() const;

  // The process-wide phase of the summary walk (0 between summaries).
  static int SummaryPhase();

  PrismarData(PrismarData const&) = delete;
  PrismarData& operator=(PrismarData const&) = delete;

 private:
  // The expert items' code, one fragment per item, at site 81.
  static void AddExpertCode(ExpertColorFeatures& expert, ZKIJobTicket& ticket);

  PrinterInfoTicket* mInfoTicket;  // owned
  ZKIPPD* mModel;  // not owned
  PPDXRollDown* mGroup;
  PPDXPopupControl* mColorMode;
  CString mCMYKKeyword;
  CString mCMYKName;
  CString mGrayKeyword;
  CString mGrayName;
  CString mExpertKeyword;
  PPDXPopupControl* mSeparation;
  PPDXPopupControl* mBrightness;
  PPDXPopupControl* mImageSmoothing;
  PPDXPopupControl* mSubstColors;
  ExpertColorFeatures* mExpert;  // owned
  CFStringRef mPrinterName;  // owned
  CFStringRef mServerAddress;  // retained
  ZKITesselPrinterPList* mPrinterList;  // owned
  bool mValid;
  CFStringRef mColorModeValueString;  // owned
  CFStringRef mPrintModeTitle;  // owned
  SInt32 mColorModeValue;
};
