/*
 * Holds the server's localization session. The constructor picks the locale, and opening sends the
 * locale, the encoding and an option to LOCL_openSession. Lookups translate keywords and options
 * through that session. SetLocaleAndEncoding stores new fields and reopens with the option last
 * used. The locale and encoding lists are cached and owned here, and each fresh fetch releases the
 * array it replaces.
 */
#include "Localization.h"

#include <cstring>
#include <vector>

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "Marlin.h"
#include "PDEBundle.h"

namespace {

// Copies text into a field of kLocaleFieldSize bytes; false (field as it
// was) when it does not fit.
bool CopyField(char* field, char const* text) {
  size_t n = strlen(text);
  if (n >= kLocaleFieldSize) return false;
  memcpy(field, text, n + 1);
  return true;
}

}  // namespace

void Localization::Releaser(CFAllocatorRef, const void* value) {
  // Lists are made with this as release callback and no retain callback, so an array takes over
  // the reference each entry was created with.
  if (value) CFRelease(value);
}

Localization::Localization(Marlin* connection)
    : SessionBasedClass(connection), mCallbacks{0, nullptr, &Localization::Releaser, nullptr, nullptr},
      mLocales(nullptr), mEncodings(nullptr), mCacheWanted(true), mOption(0), mLocale{0},
      mEncoding{0} {
  bool chosen = false;
  CFBundleRef bundle = PDEBundle::GetBundle();
  if (bundle) {
    CFStringRef key = CFSTR("ServerLanguage");
    CFStringRef text = CFBundleCopyLocalizedString(bundle, key, key, nullptr);
    if (text) {
      // The localized lookup answers the key itself when the bundle has no translation, which
      // counts as no choice; a non-ASCII or too long text leaves the locale empty instead of
      // "en_US".
      if (CFStringCompare(text, key, 0) != kCFCompareEqualTo) {
        chosen = true;
        if (!CFStringGetCString(text, mLocale, sizeof mLocale, kCFStringEncodingASCII))
          mLocale[0] = '\0';
      }
      CFRelease(text);
    }
  }
  if (!chosen) CopyField(mLocale, "en_US");
}

Localization::~Localization() {
  if (mOpen) CloseSession();
  if (mLocales) CFRelease(mLocales);
  if (mEncodings) CFRelease(mEncodings);
}

SInt16 Localization::OpenSession(int option) { return AwaitAndDelete(OpenSessionAsync(option), -1); }

AsyncTicket* Localization::OpenSessionAsync(int option) {
  AsyncTicket* ticket = new AsyncTicket(this);
  // An already open session gets a ticket back without a new request and without storing the new
  // option.
  if (mOpen) return ticket;
  mOption = option;
  TesselStatus status =
      LOCL_openSession(Handle(), option, mLocale, mEncoding, &mSession, ticket->GetTicket());
  if (status != kTesselNoErr) mLastError = static_cast<SInt16>(status);
  return ticket;
}

SInt16 Localization::CloseSession() {
  if (!mOpen) return 0;
  SInt16 status = static_cast<SInt16>(LOCL_closeSession(&mSession, 0));
  mOpen = false;
  return status;
}

SInt16 Localization::CacheStrings() {
  if (!mOpen) return 0;
  SInt16 status = static_cast<SInt16>(LOCL_cacheStrings(&mSession, 0));
  mCacheWanted = status == 0;
  return status;
}

SInt16 Localization::SetLocaleAndEncoding(char const* locale, char const* encoding) {
  // Both lengths are checked before anything is written, so a refused call changes neither field.
  if ((locale && strlen(locale) >= kLocaleFieldSize) ||
      (encoding && strlen(encoding) >= kLocaleFieldSize))
    return -50;
  bool changed = false;
  if (locale && strcmp(locale, mLocale) != 0) {
    CopyField(mLocale, locale);
    changed = true;
  }
  // Any given encoding counts as a change, even one equal to the current encoding, so it always
  // leads to a reopen.
  if (encoding) {
    CopyField(mEncoding, encoding);
    changed = true;
  }
  if (!changed) return 0;
  CloseSession();
  SInt16 result = OpenSession(mOption);
  // The flag is cleared first; CacheStrings sets it again only when the cache succeeds, and leaves
  // it clear when the session is not open.
  if (result == 0 && mCacheWanted) {
    mCacheWanted = false;
    CacheStrings();
  }
  return result;
}

CFStringRef Localization::GetKeywordString(char* key, char const* context) {
  char* text = nullptr;
  TesselStatus status = LOCL_getStringWithContext(&mSession, context, key, &text, 0);
  // A failed lookup in a context is retried without one; with no context the first call is final.
  if (status != kTesselNoErr && context) {
    text = nullptr;
    status = LOCL_getStringWithContext(&mSession, nullptr, key, &text, 0);
  }
  if (status != kTesselNoErr) return nullptr;
  return CreateServerString(text);
}

CFStringRef Localization::GetOptionString(char const* keyword, char const* option) {
  char* text = nullptr;
  if (LOCL_getStringWithContext(&mSession, keyword, option, &text, 0) != kTesselNoErr)
    return nullptr;
  return CreateServerString(text);
}

CFArrayRef Localization::FetchList(DefaultCall defaultCall, ListCall listCall, char* field) {
  std::vector<const void*> entries;
  char* fallback = nullptr;
  // The server's default comes first and also fills the field when it is still empty, so an unset
  // encoding takes the server's default.
  if (defaultCall(Handle(), &fallback, 0) == kTesselNoErr && fallback) {
    if (field[0] == '\0') CopyField(field, fallback);
    CFStringRef entry = CreateServerString(fallback);
    if (entry) entries.push_back(entry);
  }
  char** texts = nullptr;
  SInt32 count = 0;
  if (listCall(Handle(), &texts, &count, 0) == kTesselNoErr && count > 0 && texts) {
    // The default plus list entries are capped at 256: with a default and 300 locales, the first
    // 255 locales are kept.
    for (SInt32 i = 0; i < count && entries.size() < kMaxLocaleListEntries; ++i) {
      if (!texts[i]) continue;
      CFStringRef entry = CreateServerString(texts[i]);
      if (entry) entries.push_back(entry);
    }
  }
  CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, entries.data(),
                                  static_cast<CFIndex>(entries.size()), &mCallbacks);
  // Without an array nothing took over the entries' references, so they are released here.
  if (!list)
    for (const void* e : entries) CFRelease(e);
  return list;
}

CFArrayRef Localization::FetchValidLocaleList() {
  CFArrayRef list = FetchList(&LOCL_getDefaultLocale, &LOCL_getLocales, mLocale);
  if (mLocales) CFRelease(mLocales);
  mLocales = list;
  return mLocales;
}

CFArrayRef Localization::FetchEncodingList() {
  CFArrayRef list = FetchList(&LOCL_getDefaultEncoding, &LOCL_getEncodings, mEncoding);
  if (mEncodings) CFRelease(mEncodings);
  mEncodings = list;
  return mEncodings;
}
