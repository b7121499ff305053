/*
 * Builds the expert color item list from a print server's color setup. The constructor copies the
 * server name, and setServerName points a Marlin connection at it. initialize then runs
 * getMarlinData to connect, read the features and the device name, fetch the color settings and
 * copy the server's options into the PPD model. After that it runs addColorGroupItems to make
 * items from the color group's visible popups, and optionally InitializeDeviceLinks. Items whose
 * control keyword passes isBidiKeyword drop its last four characters to form their feature
 * keyword, and the special ones write a dynamic-option block. Device links are kept in a list
 * keyed by kind and by the 1-based option positions of the two items.
 */
#include "PrismarBIDIItem.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ColrSession.h"
#include "Controls/PPDXPopupControl.h"
#include "CoreFoundation/CFString.h"
#include "HostLookup.h"
#include "Localization.h"
#include "Marlin.h"
#include "MarlinText.h"
#include "PPDXControls.h"
#include "PPDXRollDown.h"
#include "PrismarSession.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "ZKIPPD.h"

// --------------------------------------------------------- PrismarBIDIItem

namespace {

// The name is no more than the keyword, with or without its asterisk.
bool IsKeywordItself(char const* name, char const* keyword) {
  // A null on either side is never a match.
  if (!name || !keyword) return false;
  if (std::strcmp(name, keyword) == 0) return true;
  // A keyword stored with a leading asterisk also matches the bare name, so keyword "*Foo" matches
  // name "Foo"; a keyword without one never matches a starred name.
  return keyword[0] == '*' && std::strcmp(name, keyword + 1) == 0;
}

}  // namespace

PrismarBIDIItem::PrismarBIDIItem(PPDXControl* control)
    : PrismarPPDItem(control), mFeatureKeyword(nullptr), mPPDPopup(nullptr) {
  char const* keyword = mControl ? mControl->Keyword() : nullptr;
  // Without a control or keyword, mFeatureKeyword stays null, and every method built on it sees
  // null.
  if (!keyword) return;
  size_t length = std::strlen(keyword);
  // When isBidiKeyword accepts the keyword, its last four characters are left out: a 12-character
  // keyword copies 8.
  if (isBidiKeyword(keyword)) length -= 4;
  // The allocation does not throw; on failure the feature keyword stays null.
  mFeatureKeyword = new (std::nothrow) char[length + 1];
  if (!mFeatureKeyword) return;
  std::memcpy(mFeatureKeyword, keyword, length);
  mFeatureKeyword[length] = 0;
}

PrismarBIDIItem::~PrismarBIDIItem() { delete[] mFeatureKeyword; }

char const* PrismarBIDIItem::getFeatureKeyword() { return mFeatureKeyword; }

char const* PrismarBIDIItem::getFeatureDisplayName() {
  // The server's option is named after the server's text for its key, and
  // after the key itself when the server has none.
  auto names = [this](char const* name) {
    // A name is accepted only when it is non-empty and is not merely one of the two keywords. A
    // server that echoes a keyword as its label therefore falls through to the PPD popup's name.
    return name && *name && !IsKeywordItself(name, mFeatureKeyword) && !IsKeywordItself(name, getBidiFeatureKeyword());
  };
  char const* server = PrismarPPDItem::getFeatureDisplayName();
  if (names(server)) return server;
  char const* ppd = mPPDPopup ? mPPDPopup->UserName() : nullptr;
  if (names(ppd)) return ppd;
  // Without a feature keyword, the server's text comes back even though it was rejected, so it may
  // be null, empty or a keyword.
  if (!mFeatureKeyword) return server;
  return mFeatureKeyword[0] == '*' ? mFeatureKeyword + 1 : mFeatureKeyword;
}

char const* PrismarBIDIItem::getBidiFeatureKeyword() { return mControl ? mControl->Keyword() : nullptr; }

bool PrismarBIDIItem::isSpecialBidiKeyword() {
  // True only for indices from kPrismarRGBOverrideIdx through kPrismarOutProfileIdx inclusive.
  SInt32 index = ExpertColorKeywords::findPrismarKeywordIdx(mFeatureKeyword);
  return index >= kPrismarRGBOverrideIdx && index <= kPrismarOutProfileIdx;
}

// The result is the written length, or its negative when there is no buffer or the buffer is
// short. A caller can measure with a null buffer first, then call again with enough room.
long PrismarBIDIItem::getBidiPostScript(unsigned char* buffer, int length) {
  char const* keyword = getFeatureKeyword();
  char const* value = getValueKeyword();
  if (!keyword || !value) return 0;

  std::string escaped;
  // The value goes into a PostScript string literal. CR and LF become three-digit octal escapes
  // (LF gives "\012"). Parentheses and backslashes get a backslash, so "a(b)" becomes "a\(b\)".
  for (char const* p = value; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n' || c == '\r') {
      char octal[5];
      // Five bytes hold the backslash, three digits and the terminator.
      std::snprintf(octal, sizeof(octal), "\\%03o", c);
      escaped += octal;
    } else {
      if (c == '(' || c == ')' || c == '\\') escaped += '\\';
      escaped += static_cast<char>(c);
    }
  }
  // A value that does not fit its escape buffer writes no block at all
  // rather than a cut one.
  if (escaped.size() >= kBidiEscapeBufferSize) return 0;

  std::string block = "%%BeginFeature: ";
  block += keyword;
  block += " ";
  // The comment line carries the raw value; only the literal inside the procedure call carries the
  // escaped one.
  block += value;
  block += "\n /XJXsetDynamicOption where\n        { pop (";
  block += keyword;
  block += ") (";
  block += escaped;
  block += ") XJXsetDynamicOption } if\n%%EndFeature\n";
  if (block.size() >= kBidiWorkBufferSize) return 0;

  long size = static_cast<long>(block.size());
  // A buffer shorter than the block gets nothing written, not a partial copy.
  if (buffer && size <= length) {
    std::memcpy(buffer, block.data(), block.size());
    return size;
  }
  return -size;
}

long PrismarBIDIItem::getFeaturePostScript(unsigned char* buffer, int length) {
  // Only the special items write the dynamic-option block; every other item uses the base class's
  // code.
  if (isSpecialBidiKeyword()) return getBidiPostScript(buffer, length);
  return PrismarPPDItem::getFeaturePostScript(buffer, length);
}

// ---------------------------------------------------------- device links

DeviceLinkItem::DeviceLinkItem(int k, int f, int s, CFStringRef n) : kind(k), first(f), second(s), name(n) {
  // The item holds its own reference, released in the destructor, so callers release theirs right
  // after construction.
  if (name) CFRetain(name);
}

DeviceLinkItem::~DeviceLinkItem() {
  if (name) CFRelease(name);
}

CFStringRef DeviceLinkList::getDeviceLink(int f, int s, int k) {
  // The walk is linear and the first match wins, so a later duplicate of the same kind and pair is
  // never returned.
  for (LinkElement_Dual* e = first(); e; e = e->getNext()) {
    DeviceLinkItem* item = static_cast<DeviceLinkItem*>(e);
    if (item->first == f && item->second == s && item->kind == k) return item->name;
  }
  return nullptr;
}

// ------------------------------------------------------- PrismarBIDIItemList

PrismarBIDIItemList::PrismarBIDIItemList(ZKIPPD* model, char const* serverName, ProgressHandler* handler,
                                         bool deviceLinks)
    : PrismarPPDItemList(model, false, handler), mServerName(nullptr), mMarlin(nullptr),
      mControlTable(nullptr), mDeviceLinksEnabled(deviceLinks), mDeviceLinks(nullptr) {
  // The device name stays empty until setDeviceName fills it from the server.
  mDeviceName[0] = 0;
  // Without a model or server name there is no control table and no Marlin, and initialize never
  // runs.
  if (!model || !serverName) return;
  mControlTable = new (std::nothrow) PPDXControl*[kPrismarSettingsCount];
  if (!mControlTable) {
    setPrismarErr(kPrismarMemoryErr);
    return;
  }
  // new[] of pointers leaves the slots unset, and getIndexPPDControl reads them.
  for (int i = 0; i < kPrismarSettingsCount; ++i) mControlTable[i] = nullptr;
  // setServerName also creates the Marlin object; its error stops construction before any fetch.
  unsigned long status = setServerName(serverName);
  if (status != 0) {
    setPrismarErr(status);
    return;
  }
  // The qualified call runs this class's initialize explicitly.
  mValid = PrismarBIDIItemList::initialize();
}

PrismarBIDIItemList::~PrismarBIDIItemList() {
  // The device links own retained names; they are freed here along with the connection and
  // buffers.
  delete mDeviceLinks;
  delete mMarlin;
  delete[] mControlTable;
  delete[] mServerName;
}

PrismarItem* PrismarBIDIItemList::findByKeyword(char const* keyword) {
  return PrismarPPDItemList::findByKeyword(keyword);
}

char const* PrismarBIDIItemList::Keyword(char const* keyword) {
  // One buffer per thread: the fetch worker and the main thread both use it.
  static thread_local char buffer[kPrismarNameBufferSize];
  // The returned pointer stays valid only until the next call on the same thread.
  buffer[0] = 0;
  if (!keyword) return buffer;
  size_t length = std::strlen(keyword);
  // Keywords of four characters or fewer give an empty string, never a trimmed one.
  if (length <= 4) return buffer;
  if (length >= sizeof(buffer)) length = sizeof(buffer) - 1;
  std::memcpy(buffer, keyword, length);
  buffer[length] = 0;
  // The copy is cut to 255 bytes before isBidiKeyword checks it. A 9-character keyword it accepts
  // comes back as its first 5 characters.
  if (isBidiKeyword(buffer)) buffer[length - 4] = 0;
  return buffer;
}

void PrismarBIDIItemList::setPrismarErr(unsigned long code) {
  if (code == 0) return;
  // Each non-zero code overwrites the previous one, so the last failure is what remains.
  mError = static_cast<UInt32>(code);
  reportError(code, 0, nullptr);
}

bool PrismarBIDIItemList::itemIsAvailable(char const* keyword) {
  // The keyword is trimmed first, so a control's untrimmed keyword and the feature keyword find
  // the same item.
  return findByKeyword(Keyword(keyword)) != nullptr;
}

PPDXControl* PrismarBIDIItemList::getIndexPPDControl(int index) {
  if (!mControlTable || index < 0 || index >= kPrismarSettingsCount) return nullptr;
  return mControlTable[index];
}

unsigned long PrismarBIDIItemList::setServerName(char const* name) {
  char* copy = nullptr;
  if (name) {
    copy = new (std::nothrow) char[std::strlen(name) + 1];
    // The copy is made before the old name is freed, so an allocation failure keeps the old name
    // and the Marlin target unchanged.
    if (!copy) return kPrismarMemoryErr;
    std::strcpy(copy, name);
  }
  delete[] mServerName;
  mServerName = copy;
  // A null name clears the stored name, and setMarlinServerName then answers
  // kPrismarServerNameErr.
  return setMarlinServerName();
}

unsigned long PrismarBIDIItemList::setMarlinServerName() {
  if (!mServerName) return kPrismarServerNameErr;
  char address[256];
  CopyBounded(address, sizeof(address), mServerName);
  // A name that parses as an address is used as is. Otherwise it is resolved, and when resolving
  // fails, the raw name (cut to 255 bytes) is passed on.
  if (InetToAddr(mServerName) == INADDR_NONE) {
    char resolved[256];
    if (ResolveHostToAddrString(mServerName, resolved)) std::strcpy(address, resolved);
  }
  // The first call creates the connection object; later calls only retarget it.
  if (!mMarlin)
    mMarlin = new (std::nothrow) Marlin(address, 0);
  else
    mMarlin->SetTargetServer(address);
  return mMarlin ? 0 : kPrismarMarlinInitErr;
}

bool PrismarBIDIItemList::initialize() {
  initializeProgress();
  // A non-zero answer from the progress handler ends initialization with false and sets no error
  // code.
  if (startProgress(4, "Initalizing... ") != 0) return false;
  // The table is cleared again, so a repeated initialize keeps no popups from an earlier model.
  if (mControlTable)
    for (int i = 0; i < kPrismarSettingsCount; ++i) mControlTable[i] = nullptr;
  unsigned long status = getMarlinData();
  if (status != 0) {
    setPrismarErr(status);
    return false;
  }
  if (updateProgress(4, nullptr) != 0) return false;

  bool added = false;
  // A false answer from either onModel or addColorGroupItems ends here, before device links and
  // endProgress.
  if (!onModel([&] { added = addColorGroupItems(); }) || !added) return false;
  // The device-link status is ignored; a failure there leaves the items usable.
  if (mDeviceLinksEnabled) InitializeDeviceLinks();
  endProgress(5, "Done ");
  mHasItems = first() != nullptr;
  // A list that ends up empty counts as not supported, even when every fetch succeeded.
  mError = mHasItems ? kPrismarNoErr : kPrismarNotSupportedErr;
  return mHasItems;
}

bool PrismarBIDIItemList::addColorGroupItems() {
  PPDXControls* controls = getPPDControlList();
  // A model without controls is not a failure; the list just stays empty.
  if (!controls) return true;
  // Walked directly: the collection's cursor belongs to the main thread.
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(*it));
    if (!popup || !popup->IsVisible()) continue;
    char const* keyword = popup->Keyword();
    SInt32 index = ExpertColorKeywords::findPrismarKeywordIdx(Keyword(keyword));
    // Trimming before the lookup gives a server popup and the PPD's own popup of one feature the
    // same index. Indices of zero or below are not expert keywords.
    if (index <= 0) continue;
    // The server's options are the items; of the PPD's own, only the custom
    // RGB settings (the server has none), and every one goes into the table.
    bool bidi = isBidiKeyword(keyword);
    bool customRGB =
        index == kPrismarRGBOtherGammaIdx || index == kPrismarRGBOtherWtPtIdx || index == kPrismarRGBOtherPhosIdx;
    PrismarItem* item = nullptr;
    if (bidi || customRGB) {
      item = bidi ? static_cast<PrismarItem*>(new (std::nothrow) PrismarBIDIItem(popup))
                  : new (std::nothrow) PrismarPPDItem(popup);
      if (!item) {
        setPrismarErr(kPrismarMemoryErr);
        return false;
      }
    }
    // Only the PPD's own popups go into the table; a later popup with the same index replaces an
    // earlier one.
    if (!bidi && mControlTable) mControlTable[index] = popup;
    if (item) {
      item->setIndex(index);
      add(item);
    }
  }
  // Each server option knows the PPD's own option of its feature, whose
  // name stands in for a server that gives none.
  for (PrismarItem* item = firstItem(); item; item = nextItem(item))
    if (PrismarBIDIItem* bidi = dynamic_cast<PrismarBIDIItem*>(item))
      bidi->setPPDPopup(dynamic_cast<PPDXPopupControl*>(getIndexPPDControl(bidi->getIndex())));
  return true;
}

unsigned long PrismarBIDIItemList::getMarlinData() {
  // A progress step answered non-zero (a cancel) ends the fetch with that
  // answer.
  auto step = [this](unsigned long n) { return static_cast<unsigned long>(updateProgress(n, nullptr)); };
  // Each stage runs only while the status is zero, with progress steps 1 to 4 between them; the
  // first non-zero status is returned.
  unsigned long status = step(1);
  if (status == 0 && !mMarlin) status = kPrismarMarlinInitErr;
  if (status == 0 && !mMarlin->ConnectToServer(false, false)) status = kPrismarConnErr;
  if (status == 0) status = step(2);
  if (status == 0) status = initPrismarFeatures();
  if (status == 0) status = step(3);
  if (status == 0) status = getPrismarData();
  if (status == 0) status = step(4);
  if (status != 0) return status;
  bool expert = false;
  bool twoWay = false;
  // The expert and two-way flags are computed but discarded here.
  return verifyPrismarKeywords(mModel, expert, twoWay);
}

unsigned long PrismarBIDIItemList::initPrismarFeatures() {
  ServerFeatures* features = mMarlin->GetFeaturesObject();
  // A server reporting no features at all is not rejected; only one that lists features without
  // Prismar support is.
  if (features && features->GetFeatureCount() > 0 && !features->SupportsPrismar())
    return kPrismarNotSupportedErr;
  unsigned long status = setDeviceName();
  if (status != 0) return status;
  // The results of these two queries are not checked.
  mMarlin->GetEncodings();
  mMarlin->GetLanguages();
  return 0;
}

unsigned long PrismarBIDIItemList::setDeviceName() {
  ServerInfo* info = mMarlin->GetServerInfoObject();
  if (!info) return kPrismarTesselFeaturesErr;
  // The device name is the server's first pretty name.
  if (!info->GetPrettyNames() || info->CountPrettyNames() < 1) return kPrismarDeviceErr;
  char const* name = info->GetPrettyNameIndex(0);
  if (!name) return kPrismarDeviceErr;
  CopyServerText(mDeviceName, sizeof(mDeviceName), name);
  return 0;
}

unsigned long PrismarBIDIItemList::getPrismarData() {
  // Once a session exists, this always returns 0; the results of the open, cache and fetch calls
  // are not checked. Localization opens inside the Prismar session and closes before it.
  PrismarSession* session = mMarlin ? mMarlin->GetPrismarObject(mDeviceName) : nullptr;
  if (!session) return kPrismarSesssionErr;
  session->OpenSession(mDeviceName);
  if (Localization* localization = mMarlin->GetLocalizationObject()) {
    localization->OpenSession(0);
    localization->CacheStrings();
  }
  session->GetColorSettings();
  if (Localization* localization = mMarlin->GetLocalizationObject()) localization->CloseSession();
  session->CloseSession();
  return 0;
}

unsigned long PrismarBIDIItemList::verifyPrismarKeywords(ZKIPPD* model, bool& expert, bool& twoWay) {
  expert = false;
  twoWay = false;
  // The server's options go into the model, which a worker let go by its
  // owner no longer touches.
  unsigned long status = kPrismarUserCancelErr;
  onModel([&] { status = copyServerOptions(model, expert, twoWay); });
  return status;
}

unsigned long PrismarBIDIItemList::copyServerOptions(ZKIPPD* model, bool& expert, bool& twoWay) {
  PPDXControls* controls = getPPDControlList();
  int bidi = 0;
  int experts = 0;
  if (controls) {
    PointerList& all = controls->AllControls();
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
      PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(*it));
      if (!popup) continue;
      // A server popup counts toward both tallies, and a PPD expert popup only toward expert.
      if (isBidiKeyword(popup->Keyword())) {
        ++bidi;
        ++experts;
      } else if (ExpertColorKeywords::findPrismarKeywordIdx(popup->Keyword()) > 0) {
        ++experts;
      }
    }
  }
  expert = experts > 0;
  twoWay = bidi > 0;
  PrismarSession* session = mMarlin ? mMarlin->GetPrismarObject(mDeviceName) : nullptr;
  // Without a session or model this reports success and copies nothing.
  if (!session || !model) return 0;
  // With no server popups in the model yet, the options are added into the color group; once some
  // exist, they are resynced. Each manager object lives only for its branch.
  if (!twoWay) {
    // Into the color group the PPD has ("TPPrismar", else "TPColor"): there
    // the items and the next fetch find them.
    PPDXRollDown* group = getColorGroup();
    StPrismarToPPDManager add(session, model, group && group->Keyword() ? group->Keyword() : "TPPrismar");
  } else {
    StResyncPrismarToPPDManager resync(session, model);
  }
  return 0;
}

namespace {

// The item's option keywords in order, each cut to a name buffer.
std::vector<std::string> OptionKeywords(PrismarPPDItem* item) {
  std::vector<std::string> keywords;
  char buffer[kPrismarNameBufferSize];
  // Positions run from 1 to itemCount and stop at the first null keyword, so vector entry k is
  // option position k+1.
  for (int i = 1, count = item->itemCount(); i <= count; ++i) {
    char const* keyword = item->getNthKeyword(i);
    if (!keyword) break;
    CopyBounded(buffer, sizeof(buffer), keyword);
    keywords.push_back(buffer);
  }
  return keywords;
}

}  // namespace

unsigned long PrismarBIDIItemList::collectDeviceLinks(PrismarPPDItem* a, PrismarPPDItem* b,
                                                      ColrSession* session, int kind) {
  // mDeviceLinks must already exist; InitializeDeviceLinks creates it before either collector
  // runs.
  if (!a || !b || !session || !a->getPPDXControl() || !b->getPPDXControl() || !mDeviceLinks)
    return kPrismarParamErr;
  // The options are read from the model first; the server is asked without
  // it.
  std::vector<std::string> firsts, seconds;
  // Both keyword lists are copied inside onModel, so the server queries that follow work on
  // copies, not on the model.
  if (!onModel([&] {
        firsts = OptionKeywords(a);
        seconds = OptionKeywords(b);
      }))
    return kPrismarUserCancelErr;
  char name[kPrismarNameBufferSize];
  // First and second are stored as 1-based option positions, which the Exists methods compare with
  // the items' getValue.
  for (size_t i = 1; i <= firsts.size(); ++i) {
    char const* first = firsts[i - 1].c_str();
    for (size_t j = 1; j <= seconds.size(); ++j) {
      char const* second = seconds[j - 1].c_str();
      CFStringRef localized = nullptr;
      // Pairs the server has no link for are skipped.
      if (!session->GetDeviceLinkNameByKeywords(first, second, name, &localized)) continue;
      CFStringRef linkName = localized;
      // The localized name is preferred; otherwise a string is made from the plain name, which may
      // give null.
      if (!linkName) linkName = CreateServerString(name);
      DeviceLinkItem* item = new (std::nothrow) DeviceLinkItem(kind, static_cast<int>(i), static_cast<int>(j), linkName);
      // The item holds its own reference, so this one is released on every path.
      if (linkName) CFRelease(linkName);
      // On memory failure, the links already added stay in the list.
      if (!item) return kPrismarMemoryErr;
      mDeviceLinks->add(item);
    }
  }
  return 0;
}

unsigned long PrismarBIDIItemList::GetRGBProfileDeviceLinks(PrismarPPDItem* rgb, PrismarPPDItem* out,
                                                             ColrSession* session) {
  return collectDeviceLinks(rgb, out, session, kDeviceLinkRGBProfile);
}

unsigned long PrismarBIDIItemList::GetCMYKSimulationDeviceLinks(PrismarPPDItem* sim, PrismarPPDItem* out,
                                                                 ColrSession* session) {
  return collectDeviceLinks(sim, out, session, kDeviceLinkCMYKSimulation);
}

namespace {
PrismarPPDItem* ItemWithIndex(PrismarItemList& list, int index) {
  for (PrismarItem* item = list.firstItem(); item; item = PrismarItemList::nextItem(item))
    if (item->getIndex() == index) return dynamic_cast<PrismarPPDItem*>(item);
  return nullptr;
}
}  // namespace

unsigned long PrismarBIDIItemList::InitializeDeviceLinks() {
  ColrSession* session = mMarlin ? mMarlin->GetColrObject(nullptr) : nullptr;
  // A server without a color session is not an error.
  if (!session) return 0;
  session->OpenSession(mDeviceName);
  PrismarPPDItem* rgb = ItemWithIndex(*this, kPrismarRGBOverrideIdx);
  PrismarPPDItem* sim = ItemWithIndex(*this, kPrismarSimulationIdx);
  PrismarPPDItem* out = ItemWithIndex(*this, kPrismarOutProfileIdx);
  unsigned long status = 0;
  // The list is rebuilt only when both the RGB and output items exist; otherwise the previous list
  // is kept.
  if (rgb && out) {
    delete mDeviceLinks;
    mDeviceLinks = new (std::nothrow) DeviceLinkList;
    if (!mDeviceLinks) {
      status = kPrismarMemoryErr;
    } else {
      status = GetRGBProfileDeviceLinks(rgb, out, session);
      // A parameter error from the RGB pass still lets the simulation pass run, and a null
      // simulation item makes that pass return kPrismarParamErr.
      if (status != kPrismarMemoryErr) status = GetCMYKSimulationDeviceLinks(sim, out, session);
    }
  }
  // The session opened above is closed on every path.
  session->CloseSession();
  return status;
}

CFStringRef PrismarBIDIItemList::RGBDeviceLinkExists(PrismarPPDItem* rgb, PrismarPPDItem* out) {
  if (!mDeviceLinks || !rgb || !out) return nullptr;
  // The items' current choices are looked up as a pair, and null means no link for that
  // combination.
  return mDeviceLinks->getDeviceLink(static_cast<int>(rgb->getValue()), static_cast<int>(out->getValue()),
                                     kDeviceLinkRGBProfile);
}

CFStringRef PrismarBIDIItemList::CMYKDeviceLinkExists(PrismarPPDItem* sim, PrismarPPDItem* out) {
  // Unlike the RGB check, both items must also have controls before the lookup.
  if (!mDeviceLinks || !sim || !out || !sim->getPPDXControl() || !out->getPPDXControl()) return nullptr;
  return mDeviceLinks->getDeviceLink(static_cast<int>(sim->getValue()), static_cast<int>(out->getValue()),
                                     kDeviceLinkCMYKSimulation);
}
