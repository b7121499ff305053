// The data of the mixed-media pane: the three paper-source options the pane
// shows (an item list over the PPD model) and the controller of the
// mixed-media entries, with the presets it writes into the print settings,
// the cache kept while the mixed-media window is open, the summary lines of
// the paper-source options and the mixed-media fragment of the job ticket.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PrintCore/PrintCore.h"

class PrintSettingsTicket;
class QBMainEntryController;
class QuilboPPDItemList;
class ZKIJobTicket;
class ZKIPPD;

// The key of the presets in the print settings (after the bundle
// identifier), and the key prefixes of the presets and of the cache.
#define kQuilboPresetsKeySuffix CFSTR(".QuilboKey")
#define kQuilboCachePrefix "foo"
// Paper-source summary lines at most.
enum { kQuilboMaxSummaryLines = 100 };

class QuilboData {
 public:
  // Builds the item list over the model; only when it is valid the
  // controller is built and the presets of the session's print settings are
  // restored. The data object keeps a reference to the model for as long as
  // it lives. The flag is not used.
  QuilboData(ZKIPPD* model, PMPrintSession session, bool flag);
  virtual ~QuilboData();

  QuilboData(QuilboData const&) = delete;
  QuilboData& operator=(QuilboData const&) = delete;

  bool Valid() const { return mValid; }

  // The entries as key/value pairs under "SaveNum0", stored as one
  // dictionary in the print settings.
  OSStatus SaveQBPresets(PrintSettingsTicket* ticket, CFStringRef client);
  OSStatus RestoreQBPresets(PrintSettingsTicket* ticket);
  // The snapshot of the entries taken when the mixed-media window opens,
  // put back when the window is cancelled. Each data object keeps its own.
  void CacheCurrentQBSettings();
  // Puts back the snapshot; without one the entries stay as they are (and
  // the answer is false).
  bool ResetQBFromCache();
  void EraseCachedQBSettings();
  bool HasCachedQBSettings() const { return mCache != nullptr; }
  void SaveQBSettings() {}
  // The callbacks of the snapshot: they write and read gCacheDict.
  static SInt16 QBSaveToDict(CFStringRef key, CFStringRef value);
  static SInt16 QBReadFromDict(CFStringRef key, CFStringRef& value);
  static SInt16 SaveQuilboCallback(CFStringRef key, CFStringRef value);
  static SInt16 RestoreQuilboCallback(CFStringRef key, CFStringRef& value);

  // The next paper-source summary line; false (and the walk starts over)
  // after the last item or the 100th line.
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& show);
  // The mixed-media text as one fragment at site 81; -50 for a job ticket
  // that is not valid.
  OSStatus OutPostscriptData(ZKIJobTicket& jobTicket);

  QuilboPPDItemList* ItemList() const { return mItems; }
  QBMainEntryController* Controller() const { return mController; }
  ZKIPPD* Model() const { return mPPD; }

  // Class-wide state: the presets dictionary being written or read and the
  // controller the preset callbacks serve.
  static CFMutableDictionaryRef mPresetsDict;
  static QBMainEntryController* mMainQBController;

 private:
  bool mValid;
  QuilboPPDItemList* mItems;
  ZKIPPD* mPPD;  // one reference, released on destruction
  QBMainEntryController* mController;
  CFMutableDictionaryRef mCache;  // the snapshot, null when there is none
};

// The snapshot being taken or put back (null otherwise), the preset number
// and the summary counter.
extern CFMutableDictionaryRef gCacheDict;
extern int gNumSaves;
extern int gQuilboSummaryCount;
