// The language in which the server's attribute values, color keywords and
// settings are shown, and the lookup of their localized texts.
//
// The session is never marked open: every open request opens a new server
// session, which replaces the kept one, and every server session stays open
// until the connection goes. Lookups therefore keep answering from the last
// session also after CloseSession(), which the device-link names rely on.
#pragma once

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBase.h"
#include "MarlinText.h"  // CreateServerString, with which the lookups decode the server's texts
#include "SessionBasedClass.h"

// Sizes of the locale and encoding fields (with the NUL), and the most
// entries of a locale or encoding list (the default and 255 from the server).
enum { kLocaleFieldSize = 64, kMaxLocaleListEntries = 256 };

class Localization : public SessionBasedClass {
 public:
  // The locale is the pane bundle's text for "ServerLanguage" (its default
  // strings table; the bundle its pane object stored in PDEBundle) when there
  // is one other than the key itself, else "en_US". The encoding starts
  // empty.
  explicit Localization(Marlin* connection);
  // Closes an open session and releases the lists.
  ~Localization() override;

  // The session opens only with an option: -1 and null.
  SInt16 OpenSession() override { return -1; }
  AsyncTicket* OpenSessionAsync() override { return nullptr; }
  virtual SInt16 OpenSession(int option);
  virtual AsyncTicket* OpenSessionAsync(int option);
  // When open: LOCL_closeSession's status; else 0 without a call.
  SInt16 CloseSession() override;
  void AsyncCompletion(AsyncTicket* ticket) override { SessionBasedClass::AsyncCompletion(ticket); }

  // When open, asks the server to cache its strings.
  SInt16 CacheStrings();
  // Replaces the locale (when given and different) and the encoding (when
  // given), then reopens the session; 0 without a change, -50 (nothing
  // changed) for a text that does not fit its field.
  SInt16 SetLocaleAndEncoding(char const* locale, char const* encoding);
  char const* GetCurrentLocale() const { return mLocale; }
  char const* GetCurrentEncoding() const { return mEncoding; }

  // The localized text of key in the context, then without context; null
  // when there is none. The caller releases it.
  CFStringRef GetKeywordString(char* key, char const* context);
  // The localized text of a keyword's option (the keyword is the context);
  // null when there is none. The caller releases it.
  CFStringRef GetOptionString(char const* keyword, char const* option);

  // The server's locales, its default first; a new list replaces the kept
  // one (which the session owns).
  CFArrayRef FetchValidLocaleList();
  CFArrayRef GetLocaleList() { return mLocales ? mLocales : FetchValidLocaleList(); }
  CFArrayRef FetchEncodingList();
  CFArrayRef GetEncodingList() { return mEncodings ? mEncodings : FetchEncodingList(); }

  bool IsCacheWanted() const { return mCacheWanted; }
  SInt32 GetOpenOption() const { return mOption; }

  // The release callback of the lists.
  static void Releaser(CFAllocatorRef allocator, const void* value);

 private:
  typedef TesselStatus (*DefaultCall)(TesselHandle, char**, UInt32);
  typedef TesselStatus (*ListCall)(TesselHandle, char***, SInt32*, UInt32);
  CFArrayRef FetchList(DefaultCall defaultCall, ListCall listCall, char* field);

  CFArrayCallBacks mCallbacks;
  CFArrayRef mLocales;
  CFArrayRef mEncodings;
  bool mCacheWanted;
  SInt32 mOption;
  char mLocale[kLocaleFieldSize];
  char mEncoding[kLocaleFieldSize];
};
