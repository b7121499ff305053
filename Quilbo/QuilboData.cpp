/*
 * Holds the mixed-media pane's data: an item list over the PPD model and the controller of the
 * mixed-media entries, which owns no storage of its own and hands its key/value pairs to static
 * callbacks. The callbacks write to or read from dictionaries shared through class-wide or global
 * pointers: mPresetsDict for presets kept in the print settings, and gCacheDict for the snapshot
 * each object keeps in mCache. Each save or restore first points the shared dictionary at the
 * right target and then runs the controller. The same object also walks the items for summary
 * lines and adds the controller's text to the job ticket.
 */
#include "QuilboData.h"

#include <cstdio>
#include <string>

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PPDItemWrappers.h"
#include "QBMainEntryController.h"
#include "QuilboIdentity.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

CFMutableDictionaryRef QuilboData::mPresetsDict = nullptr;
QBMainEntryController* QuilboData::mMainQBController = nullptr;
CFMutableDictionaryRef gCacheDict = nullptr;
int gNumSaves = 0;
int gQuilboSummaryCount = 0;

namespace {

// The prefix depends only on gNumSaves, which this code never changes; with gNumSaves 0 it is
// "SaveNum0". A 32-byte buffer holds "SaveNum" plus any int.
std::string PresetPrefix() {
  char prefix[32];
  snprintf(prefix, sizeof prefix, "SaveNum%d", gNumSaves);
  return prefix;
}

// Takes over the caller's reference to presets and releases the dictionary it replaces. Passing
// nullptr only drops the current one.
void ReplacePresets(CFMutableDictionaryRef presets) {
  if (QuilboData::mPresetsDict) CFRelease(QuilboData::mPresetsDict);
  QuilboData::mPresetsDict = presets;
}

// The reader of the entries' callbacks over a dictionary: the value under
// the key, retained for the caller, or null; -1 without a dictionary.
SInt16 ReadFrom(CFDictionaryRef dictionary, CFStringRef key, CFStringRef& value) {
  value = nullptr;
  if (!dictionary) return -1;
  // A null key reads as not found, so the result is 0 with a null value.
  CFTypeRef found = key ? CFDictionaryGetValue(dictionary, key) : nullptr;
  if (found) {
    CFRetain(found);
    value = static_cast<CFStringRef>(found);
  }
  return 0;
}

}  // namespace

QuilboData::QuilboData(ZKIPPD* model, PMPrintSession session, bool)
    : mValid(false), mItems(nullptr), mPPD(model), mController(nullptr), mCache(nullptr) {
  // The reference taken here is the one the destructor releases.
  if (mPPD) mPPD->Retain();
  mItems = new QuilboPPDItemList(model, true, nullptr);
  mValid = mItems->isValid();
  // An invalid list leaves mController null, so later preset, cache and PostScript calls return
  // early.
  if (!mValid) return;
  mController = new QBMainEntryController();
  mController->SetPPDManager(model);
  mController->SetBundle(PDEBundle::GetBundle());
  // Drops any presets dictionary left behind by another data object, so a restore that finds
  // nothing in the settings cannot reuse its entries.
  ReplacePresets(nullptr);
  PrintSettingsTicket settings(session);
  RestoreQBPresets(&settings);
}

QuilboData::~QuilboData() {
  // The static pointer must not outlive the controller deleted below.
  if (mMainQBController == mController) mMainQBController = nullptr;
  delete mItems;
  mItems = nullptr;
  delete mController;
  mController = nullptr;
  EraseCachedQBSettings();
  if (mPPD) mPPD->Release();
  mPPD = nullptr;
}

OSStatus QuilboData::SaveQBPresets(PrintSettingsTicket* ticket, CFStringRef client) {
  if (!mController) return paramErr;
  CFMutableDictionaryRef presets =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!presets) return memFullErr;
  // The new dictionary becomes the class-wide target before SaveSettings runs, because
  // SaveQuilboCallback writes only there. The dictionary stays owned by mPresetsDict after the
  // ticket stores it.
  ReplacePresets(presets);
  mMainQBController = mController;
  mController->SaveSettings(SaveQuilboCallback, PresetPrefix());
  if (!ticket || !ticket->Valid()) return paramErr;
  CFMutableStringRef key = kQuilboIdentity.CreateClientIdentifier(kQuilboPresetsKeySuffix);
  if (!key) return memFullErr;
  OSStatus status = ticket->Set(client, key, static_cast<CFDictionaryRef>(presets), false);
  CFRelease(key);
  return status;
}

OSStatus QuilboData::RestoreQBPresets(PrintSettingsTicket* ticket) {
  if (!mController || !ticket || !ticket->Valid()) return paramErr;
  CFMutableStringRef key = kQuilboIdentity.CreateClientIdentifier(kQuilboPresetsKeySuffix);
  if (!key) return memFullErr;
  CFDictionaryRef stored = nullptr;
  OSStatus status = ticket->Get(key, stored);
  CFRelease(key);
  // The print settings are input: only a dictionary is taken.
  if (status != noErr || !stored || CFGetTypeID(stored) != CFDictionaryGetTypeID()) return status;
  // Taking a mutable copy gives mPresetsDict a dictionary it owns, independent of the ticket's
  // value. A missing or non-dictionary value returns above and leaves the current presets in
  // place.
  CFMutableDictionaryRef presets = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, stored);
  if (!presets) return memFullErr;
  ReplacePresets(presets);
  mMainQBController = mController;
  mController->RestoreSettings(RestoreQuilboCallback, PresetPrefix());
  return noErr;
}

void QuilboData::CacheCurrentQBSettings() {
  EraseCachedQBSettings();
  if (!mController) return;
  // The first write makes the dictionary.
  gCacheDict = nullptr;
  mController->SaveSettings(QBSaveToDict, kQuilboCachePrefix);
  // The snapshot's ownership moves to this object. If the controller wrote no pair, no dictionary
  // was made, so mCache stays null and ResetQBFromCache later returns false.
  mCache = gCacheDict;
  gCacheDict = nullptr;
}

bool QuilboData::ResetQBFromCache() {
  // Without a snapshot there is nothing to go back to: reading an empty one
  // would throw every entry away.
  if (!mController || !mCache) return false;
  // gCacheDict only borrows the snapshot for the read and is cleared right after, so it never
  // points at a dictionary that EraseCachedQBSettings has released.
  gCacheDict = mCache;
  mController->RestoreSettings(QBReadFromDict, kQuilboCachePrefix);
  gCacheDict = nullptr;
  return true;
}

void QuilboData::EraseCachedQBSettings() {
  if (mCache) CFRelease(mCache);
  mCache = nullptr;
}

SInt16 QuilboData::QBSaveToDict(CFStringRef key, CFStringRef value) {
  if (!key || !value) return -1;
  if (!gCacheDict)
    gCacheDict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
  if (!gCacheDict) return -1;
  // SetValue replaces an earlier value under the same key, so the last write wins.
  CFDictionarySetValue(gCacheDict, key, value);
  return 0;
}

SInt16 QuilboData::QBReadFromDict(CFStringRef key, CFStringRef& value) { return ReadFrom(gCacheDict, key, value); }

SInt16 QuilboData::SaveQuilboCallback(CFStringRef key, CFStringRef value) {
  if (!mPresetsDict || !key || !value) return -1;
  // AddValue leaves an existing key untouched, so for a duplicate key the first value written is
  // the one kept.
  CFDictionaryAddValue(mPresetsDict, key, value);
  return 0;
}

SInt16 QuilboData::RestoreQuilboCallback(CFStringRef key, CFStringRef& value) {
  return ReadFrom(mPresetsDict, key, value);
}

bool QuilboData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& show) {
  show = true;
  PPDItem* item = nullptr;
  // The global counter selects between starting and continuing the walk. With items A and B, the
  // first call gives A (count 1), the second gives B (count 2), and the third finds no item,
  // resets the count to 0 and returns false. With more than 100 items, the 101st call sees a count
  // of 100 and stops.
  if (mItems) item = gQuilboSummaryCount == 0 ? mItems->getFirstFeature() : mItems->getNextFeature();
  if (!item || gQuilboSummaryCount >= kQuilboMaxSummaryLines) {
    gQuilboSummaryCount = 0;
    return false;
  }
  CFStringRef itemTitle = nullptr, itemValue = nullptr;
  if (item->getFeatureSummaryInfo(itemTitle, itemValue, show) && itemTitle && itemValue) {
    if (title) CFStringReplaceAll(title, itemTitle);
    if (value) CFStringReplaceAll(value, itemValue);
  } else {
    show = false;  // nothing to show for it
  }
  // Both strings are released here whether or not the line is shown, so the item's strings are
  // treated as the caller's to release.
  if (itemTitle) CFRelease(itemTitle);
  if (itemValue) CFRelease(itemValue);
  ++gQuilboSummaryCount;
  return true;
}

OSStatus QuilboData::OutPostscriptData(ZKIJobTicket& jobTicket) {
  if (!jobTicket.Valid()) return paramErr;
  // Without a controller there is nothing to add, and no error is reported. An empty text likewise
  // adds no fragment.
  if (!mController) return noErr;
  std::string text = mController->GetCompleteOutput();
  if (!text.empty()) jobTicket.Add(kPSInjectionFeatureCode, text.data(), static_cast<unsigned long>(text.size()));
  return noErr;
}
