/*
 * Wraps the server's color calls for one device. The session opens with the connection's current
 * locale. Profile descriptions are turned into profile identifiers, and two identifiers are then
 * asked for the device-link profile that joins them. Identifier and name buffers hold 256 bytes,
 * and each string the library hands back is freed with tessel_free on every path. DeviceLinkHelper
 * supplies the two descriptions from a setup session's keyword menus by matching each keyword's
 * chosen value.
 */
#include "ColrSession.h"

#include <cstdlib>
#include <cstring>

#include "Localization.h"
#include "Marlin.h"
#include "TesselSDK/k10.h"
#include "TesselSDK/kzki_color.h"

namespace {

enum { kProfileIdSize = 256 };

// Copies at most 255 bytes; false (the field emptied) for a longer text.
bool CopyId(char* field, char const* text) {
  // Example: a 256-byte text is refused because the field could not also hold its NUL, while a
  // 255-byte text is copied with its terminator.
  size_t length = std::strlen(text);
  if (length >= kProfileIdSize) {
    field[0] = 0;
    return false;
  }
  std::memcpy(field, text, length + 1);
  return true;
}

}  // namespace

ColrSession::ColrSession(Marlin* connection, char const* device)
    : PrismarSession(connection, device), mColrDevice(nullptr) {}

ColrSession::~ColrSession() {
  if (mOpen) COLR_closeSession(&mSession, 0);
  mOpen = false;
  std::free(mColrDevice);
}

namespace {
char const* ConnectionLocale(Marlin* connection) {
  // GetLocalizationObject creates the connection's Localization on first use once connected;
  // without one the session opens with an empty locale.
  Localization* localization = connection ? connection->GetLocalizationObject() : nullptr;
  return localization ? localization->GetCurrentLocale() : "";
}
}  // namespace

TesselColorStatus ColrSession::OpenColorSession(char const* device, TesselTicket* ticket) {
  ReplaceCopy(mColrDevice, device);
  return COLR_openSession(Handle(), mColrDevice, "PBQA", "GUEST", ConnectionLocale(mConnection), "MacMarlin", "",
                          &mSession, ticket);
}

SInt16 ColrSession::OpenSession(char const* device) {
  // The synchronous open passes no ticket, and only a zero status marks the session open; any
  // status, zero included, is kept as mLastError.
  TesselColorStatus status = OpenColorSession(device, nullptr);
  if (status == 0) mOpen = true;
  mLastError = status;
  return status;
}

AsyncTicket* ColrSession::OpenSessionAsync(char const* device) {
  AsyncTicket* ticket = new AsyncTicket(this);
  // The open goes through the session's own mTicket, while the ticket returned was made before the
  // call and is handed back even when the call fails.
  TesselColorStatus status = OpenColorSession(device, &mTicket);
  if (status == 0)
    mState = kSessionOpening;
  else
    mLastError = status;
  return ticket;
}

SInt16 ColrSession::CloseSession() {
  if (!mOpen) return 0;
  TesselColorStatus status = COLR_closeSession(&mSession, 0);
  mOpen = false;
  return status;
}

bool ColrSession::DescriptionToProfileID(char const* description, char* id) {
  id[0] = 0;
  char* profile = nullptr;
  TesselColorStatus status = ICCM_mapDescriptionToProfile(&mSession, description, &profile, 0);
  if (status == 0 && profile) {
    bool fits = CopyId(id, profile);
    tessel_free(profile);
    return fits;
  }
  if (profile) tessel_free(profile);
  // Reached on failure, or on success without a profile; in that second case the answer is true
  // with id empty, which callers must test for themselves.
  return status == 0;
}

bool ColrSession::GetDeviceLinkNameByProfileID(char const* source, char const* destination, char* name,
                                               CFStringRef* localized) {
  // localized is cleared up front so every false return leaves it null, and the translation is
  // fetched only once the name has fitted.
  if (localized) *localized = nullptr;
  char* text = nullptr;
  TesselColorStatus status =
      ICCM_doesDeviceLinkProfileExist(&mSession, source, destination, 2147483647, &text, 0);
  if (status != 0 || !text) {
    if (text) tessel_free(text);
    return false;
  }
  bool fits = CopyId(name, text);
  tessel_free(text);
  if (!fits) return false;
  if (localized) {
    Localization* localization = mConnection ? mConnection->GetLocalizationObject() : nullptr;
    *localized = localization ? localization->GetKeywordString(name, nullptr) : nullptr;
  }
  return true;
}

bool ColrSession::GetDeviceLinkNameByKeywords(char const* description1, char const* description2,
                                              char* name, CFStringRef* localized) {
  char first[kProfileIdSize];
  char second[kProfileIdSize];
  if (!DescriptionToProfileID(description1, first)) return false;
  if (!DescriptionToProfileID(description2, second)) return false;
  return GetDeviceLinkNameByProfileID(first, second, name, localized);
}

bool DeviceLinkHelper::FindDeviceLink(char const* keyword1, char const* value1, char const* keyword2,
                                      char const* value2, char* name, CFStringRef* localized) {
  if (!mColr || !mSetup || !keyword1 || !value1 || !keyword2 || !value2) return false;
  char first[kProfileIdSize] = {0};
  char second[kProfileIdSize] = {0};
  // Every keyword container is scanned; when keyword1 equals keyword2 one container feeds both
  // identifiers, and a later matching setting overwrites an earlier one.
  for (auto it = mSetup->KeywordObjectBegin(); it != mSetup->KeywordObjectEnd(); ++it) {
    KeywordContainer* container = it->second;
    bool isFirst = std::strcmp(container->GetKeyword(), keyword1) == 0;
    bool isSecond = std::strcmp(container->GetKeyword(), keyword2) == 0;
    if (!isFirst && !isSecond) continue;
    for (auto s = container->FirstSetting(); s != container->EndSetting(); s = container->NextSetting(s)) {
      MenuItemsTriplet* setting = *s;
      if (!setting->value || !setting->description) continue;
      // Success is judged afterwards by whether the buffer ended non-empty, not by this call's
      // return value.
      if (isFirst && std::strcmp(setting->value, value1) == 0) mColr->DescriptionToProfileID(setting->description, first);
      if (isSecond && std::strcmp(setting->value, value2) == 0)
        mColr->DescriptionToProfileID(setting->description, second);
    }
  }
  if (!first[0] || !second[0]) return false;
  return mColr->GetDeviceLinkNameByProfileID(first, second, name, localized);
}
