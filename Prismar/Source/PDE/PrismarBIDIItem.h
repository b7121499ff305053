// Two-way color items: the expert list built from the server's color setup.
// The list connects to the server, copies its color settings into the PPD
// model as popups whose keywords end in "Bidi", and builds its items from
// them. The four special options write a block that hands the chosen value
// to the printer's "XJXsetDynamicOption" procedure.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"

class Marlin;
class ColrSession;
class PPDXControl;

enum {
  kDeviceLinkRGBProfile = 1,
  kDeviceLinkCMYKSimulation = 2,
  kBidiWorkBufferSize = 1140,
  kBidiEscapeBufferSize = 512,
  kPrismarNameBufferSize = 256
};

class PrismarBIDIItem : public PrismarPPDItem {
 public:
  explicit PrismarBIDIItem(PPDXControl* control);
  ~PrismarBIDIItem() override;

  // The option's name, for the expert dialog's labels and the summary
  // alike: the server's name for it, else the PPD's (its own option of the
  // feature keyword), else the feature keyword without its asterisk. A
  // server without a name of its own for an option names it by its keyword.
  char const* getFeatureDisplayName() override;
  // The control's keyword without a trailing "Bidi".
  char const* getFeatureKeyword() override;
  // Special items: the dynamic-option block; others: the popup's code.
  long getFeaturePostScript(unsigned char* buffer, int length) override;
  using PrismarItem::getFeatureDisplayName;
  using PrismarItem::getFeatureKeyword;

  // The PPD's own popup of the feature keyword (not owned), or null; the
  // list sets it when it builds its items.
  void setPPDPopup(PPDXPopupControl* popup) { mPPDPopup = popup; }
  PPDXPopupControl* getPPDPopup() const { return mPPDPopup; }

  // The control's own keyword (with "Bidi").
  char const* getBidiFeatureKeyword();
  // The feature keyword's expert index lies in 1 to 4.
  bool isSpecialBidiKeyword();
  // +L written, -L without a buffer or when it is too short, 0 without a
  // keyword or value (or when the value or the block does not fit its
  // buffer).
  long getBidiPostScript(unsigned char* buffer, int length);

 private:
  char* mFeatureKeyword;  // new[]'d
  PPDXPopupControl* mPPDPopup;  // not owned
};

class DeviceLinkItem : public LinkElement_Dual {
 public:
  // Retains name.
  DeviceLinkItem(int kind, int first, int second, CFStringRef name);
  ~DeviceLinkItem() override;
  int kind;
  int first;
  int second;
  CFStringRef name;
};

class DeviceLinkList : public PtrLinkList {
 public:
  // The first matching item's name (not retained), or null.
  CFStringRef getDeviceLink(int first, int second, int kind);
};

class PrismarBIDIItemList : public PrismarPPDItemList {
 public:
  PrismarBIDIItemList(ZKIPPD* model, char const* serverName, ProgressHandler* handler,
                      bool deviceLinks);
  ~PrismarBIDIItemList() override;

  PrismarItem* findByKeyword(char const* keyword) override;
  // A copy in a process-wide 256-byte buffer without a trailing "Bidi";
  // empty for 4 characters or fewer.
  char const* Keyword(char const* keyword) override;
  bool initialize() override;
  // A non-zero code is stored and reported; 0 changes nothing.
  void setPrismarErr(unsigned long code) override;

  bool itemIsAvailable(char const* keyword);
  PPDXControl* getIndexPPDControl(int index);

  unsigned long setServerName(char const* name);
  unsigned long setMarlinServerName();
  unsigned long getMarlinData();
  unsigned long initPrismarFeatures();
  unsigned long setDeviceName();
  unsigned long getPrismarData();
  unsigned long verifyPrismarKeywords(ZKIPPD* model, bool& expert, bool& twoWay);

  unsigned long InitializeDeviceLinks();
  unsigned long GetRGBProfileDeviceLinks(PrismarPPDItem* rgb, PrismarPPDItem* out,
                                         ColrSession* session);
  unsigned long GetCMYKSimulationDeviceLinks(PrismarPPDItem* sim, PrismarPPDItem* out,
                                             ColrSession* session);
  CFStringRef RGBDeviceLinkExists(PrismarPPDItem* rgb, PrismarPPDItem* out);
  CFStringRef CMYKDeviceLinkExists(PrismarPPDItem* sim, PrismarPPDItem* out);
  bool isDeviceLinkEnabled() const { return mDeviceLinksEnabled; }

  char const* getServerName() const { return mServerName; }
  char const* getDeviceName() const { return mDeviceName; }
  Marlin* getMarlin() const { return mMarlin; }

 private:
  // The color group's visible expert popups: items of the server's options
  // and of the PPD's custom RGB settings, the PPD's own in the control
  // table. False when an item cannot be made.
  bool addColorGroupItems();
  // verifyPrismarKeywords' work on the model.
  unsigned long copyServerOptions(ZKIPPD* model, bool& expert, bool& twoWay);
  unsigned long collectDeviceLinks(PrismarPPDItem* a, PrismarPPDItem* b, ColrSession* session,
                                   int kind);

  char* mServerName;  // new[]'d
  Marlin* mMarlin;    // owned
  char mDeviceName[kPrismarNameBufferSize];
  PPDXControl** mControlTable;  // owned array of kPrismarSettingsCount
  bool mDeviceLinksEnabled;
  DeviceLinkList* mDeviceLinks;  // owned
};
