/*
 * Reads one device's color setup from the server into keyword containers and copies them into a
 * PPD model as popup options. PrismarSession opens a color-setup session, synchronously or through
 * a ticket. GetColorSettings then walks the session's keys, building for each a KeywordContainer
 * with its localized name, default and settings, and keeping it in a map ordered by keyword.
 * StPrismarToPPDManager creates the popups the model lacks and then runs
 * StResyncPrismarToPPDManager, which reconciles every keyword's popup with the session. Each
 * container, setting and CFString belongs to the object holding it and is freed in that object's
 * destructor.
 */
#include "PrismarSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ColrSession.h"
#include "Controls/PPDXPopupControl.h"
#include "CoreFoundation/CFString.h"
#include "CString.h"
#include "Localization.h"
#include "Marlin.h"
#include "MarlinText.h"
#include "PPDXControls.h"
#include "PointerList.h"
#include "TesselSDK/kzki_color.h"
#include "ZKIPPD.h"

namespace {

// Returns a malloc'd copy to be released with free. It is null for null and when malloc fails.
char* CopyText(char const* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// ---------------------------------------------------------- MenuItemsTriplet

MenuItemsTriplet::MenuItemsTriplet(char const* v, CFStringRef d, char const* desc)
    : value(CopyText(v)), display(d), description(CopyText(desc)) {}

MenuItemsTriplet::~MenuItemsTriplet() {
  std::free(value);
  std::free(description);
  // display came in owned through the constructor, so it is released here. value and description
  // came from CopyText, so they are freed.
  if (display) CFRelease(display);
}

// ---------------------------------------------------------- KeywordContainer

KeywordContainer::KeywordContainer(char const* keyword) : mLocalizedName(nullptr) {
  // The keyword is cut to whole UTF-8 characters within 255 bytes. The map is keyed by this cut
  // form.
  CopyServerText(mKeyword, sizeof(mKeyword), keyword);
  mDefault[0] = 0;
}

KeywordContainer::~KeywordContainer() {
  for (MenuItemsTriplet* t : mSettings) delete t;
  if (mLocalizedName) CFRelease(mLocalizedName);
}

void KeywordContainer::SetLocalizedName(CFStringRef name) {
  // The container takes the name either way; CreateServerString can still give null, leaving the
  // name null.
  if (!name) name = CreateServerString(mKeyword);
  if (mLocalizedName) CFRelease(mLocalizedName);
  mLocalizedName = name;
}

void KeywordContainer::SetDefaultItem(char const* value) { CopyServerText(mDefault, sizeof(mDefault), value); }

void KeywordContainer::AddSettingString(char const* value, CFStringRef display, char const* description) {
  if (!display) display = CreateServerString(value);
  mSettings.push_back(new MenuItemsTriplet(value, display, description));
}

// ------------------------------------------------------------ PrismarSession

PrismarSession::PrismarSession(Marlin* connection, char const* device)
    : SessionBasedClass(connection), mDevice(CopyText(device)) {}

PrismarSession::~PrismarSession() {
  // A ColrSession has closed its own session in its destructor already.
  if (mOpen) CLDF_closeSession(&mSession, 0);
  mOpen = false;
  for (auto& entry : mKeywords) delete entry.second;
  mKeywords.clear();
  std::free(mDevice);
}

void PrismarSession::ReplaceCopy(char*& field, char const* text) {
  if (!text) return;
  char* copy = CopyText(text);
  if (!copy) return;
  std::free(field);
  field = copy;
}

TesselColorStatus PrismarSession::OpenColorSetup(char const* device, TesselTicket* ticket) {
  ReplaceCopy(mDevice, device);
  // A null device keeps the earlier one, which is the one given at construction unless replaced.
  return CLDF_openSession(Handle(), mDevice, "", "", "", "", 2, &mSession, ticket);
}

SInt16 PrismarSession::OpenSession(char const* device) {
  TesselColorStatus status = OpenColorSetup(device, nullptr);
  // Only the synchronous open marks the session open. mLastError records 0 on success too.
  if (status == 0) mOpen = true;
  mLastError = status;
  return status;
}

AsyncTicket* PrismarSession::OpenSessionAsync(char const* device) {
  AsyncTicket* ticket = new AsyncTicket(this);
  TesselColorStatus status = OpenColorSetup(device, &mTicket);
  // The returned ticket is the caller's whether or not the request started. A request that did not
  // start leaves the state unchanged and records its status.
  if (status == 0)
    mState = kSessionOpening;
  else
    mLastError = status;
  return ticket;
}

SInt16 PrismarSession::CloseSession() {
  // Closing a session that is not open returns 0 without calling the SDK.
  if (!mOpen) return 0;
  TesselColorStatus status = CLDF_closeSession(&mSession, 0);
  mOpen = false;
  return status;
}

void PrismarSession::AsyncCompletion(AsyncTicket* ticket) { SessionBasedClass::AsyncCompletion(ticket); }

SInt16 PrismarSession::GetColorSettings() {
  // Localization is optional. Without it, names and settings fall back to the server's own texts.
  Localization* localization = mConnection ? mConnection->GetLocalizationObject() : nullptr;
  TesselColorStatus status = CLDF_setNextKey(&mSession, 0);
  while (status == 0) {
    char* key = nullptr;
    status = CLDF_getCurrentKey(&mSession, &key, 0);
    // The walk stops at getCurrentKey's failure, returning that status. A null key stops it with
    // status 0. Otherwise setNextKey's first non-zero status ends it.
    if (status != 0 || !key) break;
    // The key belongs to the SDK: keep a copy for the lookups.
    char keyword[kKeywordFieldSize];
    // The copy is cut to the same 255 bytes as the container's keyword, so the localization
    // lookups and the map use the same text.
    CopyServerText(keyword, sizeof(keyword), key);
    Keep(ReadCurrentKey(keyword, localization));
    status = CLDF_setNextKey(&mSession, 0);
  }
  return status;
}

KeywordContainer* PrismarSession::ReadCurrentKey(char* keyword, Localization* localization) {
  KeywordContainer* container = new KeywordContainer(keyword);
  container->SetLocalizedName(localization ? localization->GetKeywordString(keyword, nullptr) : nullptr);

  char* value = nullptr;
  // The SDK's value is freed whether or not the call reported success.
  if (CLDF_getDefaultValue(&mSession, &value, 0) == 0 && value) container->SetDefaultItem(value);
  if (value) tessel_free(value);

  for (;;) {
    value = nullptr;
    // Settings are read until getNextValue fails or returns no value. Any value it handed out is
    // freed even on failure.
    if (CLDF_getNextValue(&mSession, &value, 0) != 0) {
      if (value) tessel_free(value);
      break;
    }
    if (!value) break;
    CFStringRef display = localization ? localization->GetOptionString(keyword, value) : nullptr;
    // A null display makes the container use the value itself. The raw value also serves as the
    // description.
    container->AddSettingString(value, display, value);
    tessel_free(value);
  }
  return container;
}

void PrismarSession::Keep(KeywordContainer* container) {
  // A key reported again replaces the container kept for it.
  auto found = mKeywords.find(container->GetKeyword());
  if (found != mKeywords.end()) {
    delete found->second;
    found->second = container;
  } else {
    mKeywords[container->GetKeyword()] = container;
  }
}

KeywordContainer* PrismarSession::GetKeywordObject(char const* keyword) {
  // The null check comes first because constructing the std::string map key from a null pointer is
  // not allowed.
  if (!keyword) return nullptr;
  auto found = mKeywords.find(keyword);
  return found == mKeywords.end() ? nullptr : found->second;
}

// ------------------------------------------------------- the model's popups

namespace {

struct PopupDefinition {
  // Four more bytes hold the "Bidi" suffix. A 255-byte keyword plus "Bidi" plus the NUL needs 260.
  char keyword[kKeywordFieldSize + 4];
  char name[kKeywordFieldSize];
  PointerList items;  // _PopupItem*, handed to the model
  CString* defaultKeyword;
};

void BuildDefinition(KeywordContainer* container, PopupDefinition& d) {
  std::snprintf(d.keyword, sizeof(d.keyword), "%sBidi", container->GetKeyword());
  // A long name keeps its start, cut after a whole character.
  CopySystemText(d.name, sizeof(d.name), container->GetLocalizedName());
  for (auto it = container->FirstSetting(); it != container->EndSetting(); it = container->NextSetting(it)) {
    MenuItemsTriplet* setting = *it;
    _PopupItem* item = new _PopupItem;
    item->keyword = new CString(setting->value ? setting->value : "");
    item->SetName(setting->display ? CFStringCreateCopy(nullptr, setting->display) : nullptr);
    d.items.PushBack(item);
  }
  // The container's default is empty when the session reported none.
  d.defaultKeyword = new CString(container->GetDefaultItem());
}

// What the model did not take is the caller's to free.
void DropDefinition(PopupDefinition& d) {
  // MakeEmpty follows the deletes so the list holds no dangling pointers afterwards.
  for (PointerListItr it = d.items.Begin(); it != d.items.End(); ++it) delete static_cast<_PopupItem*>(*it);
  d.items.MakeEmpty();
  delete d.defaultKeyword;
  d.defaultKeyword = nullptr;
}

// Whether the model has a control of the keyword (orphans and hidden ones
// included); walked directly, as this runs on the color pane's worker.
bool ModelHasControl(ZKIPPD* model, char const* keyword) {
  PPDXControls* controls = model->GetControls();
  if (!controls) return false;
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = static_cast<PPDXControl*>(*it);
    if (control && control->Keyword() && std::strcmp(control->Keyword(), keyword) == 0) return true;
  }
  return false;
}

}  // namespace

StPrismarToPPDManager::StPrismarToPPDManager(PrismarSession* session, ZKIPPD* model, char const* group)
    : mCreated(0) {
  // Without a session or a model, nothing is created and nothing is reconciled.
  if (!session || !model) return;
  if (!group) group = "TPPrismar";
  // std::map iterates in keyword order, so popups are created alphabetically by keyword.
  for (auto it = session->KeywordObjectBegin(); it != session->KeywordObjectEnd(); ++it) {
    PopupDefinition d;
    BuildDefinition(it->second, d);
    // A second popup of the same keyword would only grow the model: the
    // existing one is reconciled below.
    if (ModelHasControl(model, d.keyword)) {
      DropDefinition(d);
      continue;
    }
    // On success the model keeps the items and the default keyword. On failure they are freed
    // here.
    if (model->PPDCreatePopupMenu(group, d.keyword, d.name, d.items, d.defaultKeyword))
      ++mCreated;
    else
      DropDefinition(d);
  }
  // Reconciling runs after every creation and builds each definition anew, so newly created popups
  // are reconciled too.
  StResyncPrismarToPPDManager resync(session, model);
}

StResyncPrismarToPPDManager::StResyncPrismarToPPDManager(PrismarSession* session, ZKIPPD* model)
    : mReconciled(0) {
  if (!session || !model) return;
  for (auto it = session->KeywordObjectBegin(); it != session->KeywordObjectEnd(); ++it) {
    PopupDefinition d;
    BuildDefinition(it->second, d);
    // The same ownership rule as creation applies: what the model did not take is freed.
    if (model->PPDReconcilePopupMenu(d.keyword, d.name, d.items, d.defaultKeyword))
      ++mReconciled;
    else
      DropDefinition(d);
  }
}

// ------------------------------------------------- the connection's sessions

PrismarSession* Marlin::GetPrismarObject(char const* device) {
  // The session is created only while connected, and only the device of the first request is used.
  // It stays null if it was never created.
  if (mConnected && !mPrismar) mPrismar = new PrismarSession(this, device);
  return static_cast<PrismarSession*>(mPrismar);
}

ColrSession* Marlin::GetColrObject(char const* device) {
  if (mConnected && !mColr) mColr = new ColrSession(this, device);
  return static_cast<ColrSession*>(mColr);
}
