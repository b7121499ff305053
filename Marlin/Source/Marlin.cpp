/*
 * Owns one server connection: the server text, the library handle and helper objects made on
 * demand. It connects either blocking or through a ticket that IsDone polls, and counts as
 * connected only once the handle is live. Helpers are created only after connecting, and are
 * deleted before the handle is disconnected and the library unloaded.
 */
#include "Marlin.h"

#include <cstdlib>
#include <cstring>

#include "Localization.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"

namespace {

char* CopyServer(char const* server) {
  return server ? strdup(server) : nullptr;
}

}  // namespace

Marlin::Marlin(char const* server, int timeout)
    : mServer(CopyServer(server)), mHandle(nullptr), mConnected(false), mTimeout(timeout),
      mFeatures(nullptr), mServerInfo(nullptr), mPrismar(nullptr), mColr(nullptr),
      mLocalization(nullptr), mConnectTicket{0}, mConnectState(kConnectIdle) {}

Marlin::Marlin() : Marlin(nullptr, 0) {}

Marlin::~Marlin() {
  // A connect still pending is cancelled before the helpers and the handle are torn down.
  if (mConnectState == kConnectPending) {
    NB_cancel(&mConnectTicket);
    mConnectState = kConnectIdle;
  }
  // The helpers go before the disconnect below, since their sessions were opened on this handle.
  delete mPrismar;
  mPrismar = nullptr;
  delete mColr;
  mColr = nullptr;
  delete mLocalization;
  mLocalization = nullptr;
  delete mServerInfo;
  mServerInfo = nullptr;
  delete mFeatures;
  mFeatures = nullptr;
  // A live connection is ended; the handle of a connect that never went live
  // (failed or cancelled) is given back all the same, and so is one whose
  // server text was dropped after the connect.
  if (mHandle) INIT_disconnectFromServer(mHandle, 0);
  mHandle = nullptr;
  free(mServer);
  mServer = nullptr;
  // Unloaded last, after every library call this object makes.
  tessel_unload();
}

void Marlin::SetTargetServer(char const* server) {
  char* copy = CopyServer(server);  // before the old one goes: server may be it
  free(mServer);
  mServer = copy;
}

bool Marlin::HandleIsLive() const {
  return mHandle != nullptr && mHandle->live != 0;
}

void Marlin::ApplyTimeout() {
  // A zero or negative timeout leaves the server's own setting in place.
  if (mTimeout > 0) SetServerTimeout(mTimeout);
}

SInt32 Marlin::SetServerTimeout(int seconds) {
  mTimeout = seconds;
  // Before a connection exists the seconds are only stored; ApplyTimeout sends them once
  // connected.
  if (mConnected && seconds > 0) return INIT_setTimeout(mHandle, seconds, 0);
  return 0;
}

bool Marlin::ConnectToServer(bool async, bool) {
  // A second call while connected or pending does nothing and reports success.
  if (mConnected || mConnectState == kConnectPending) return true;
  // A handle left by an earlier connect that never went live.
  if (mHandle) INIT_disconnectFromServer(mHandle, 0);
  mHandle = nullptr;
  if (!async) {
    TesselStatus status = INIT_connect(mServer, nullptr, nullptr, nullptr, 0, nullptr, -1, -1, 5,
                                       1, 0, &mHandle, nullptr);
    // A zero status is not enough: the handle must also be live before the object counts as
    // connected.
    if (status == kTesselNoErr && HandleIsLive()) {
      mConnected = true;
      ApplyTimeout();
      INIT_handleIsValid(mHandle, 0);
    }
    return mConnected;
  }
  TesselStatus status = INIT_connect(mServer, nullptr, nullptr, nullptr, 0, "trpc", -1, -1, 10, 1,
                                     1, &mHandle, &mConnectTicket);
  // The async path answers true as soon as the request is accepted; the caller learns the outcome
  // by polling IsDone.
  if (status == kTesselNoErr) {
    mConnectState = kConnectPending;
    return true;
  }
  return mConnected;
}

bool Marlin::IsDone(float* percent) {
  if (mConnectState == kConnectIdle) {
    if (percent) *percent = 100.0f;
    return true;
  }
  if (mConnectState != kConnectPending) return false;
  float p = 0.0f;
  UInt32 word = 0;
  UInt16 status = 0;
  TesselStatus check = NB_checkTicket(&mConnectTicket, &p, &word, &status);
  if (percent) *percent = p;
  if (check != kTesselNoErr) {
    // The request is gone: the connect is over, without a connection.
    mConnectState = kConnectIdle;
    return true;
  }
  // Below 100 percent the request is still running; at 100 the ticket's status and the handle's
  // liveness decide the outcome, and the state returns to idle either way.
  if (p < 100.0f) return false;
  mConnectState = kConnectIdle;
  if (status == kTesselNoErr && HandleIsLive()) {
    mConnected = true;
    ApplyTimeout();
  }
  return true;
}

ServerFeatures* Marlin::GetFeaturesObject() {
  // Before a connection exists this answers null without creating anything; once made, the object
  // lives until the destructor.
  if (mConnected && !mFeatures) mFeatures = new ServerFeatures(this);
  return mFeatures;
}

ServerInfo* Marlin::GetServerInfoObject() {
  if (mConnected && !mServerInfo) mServerInfo = new ServerInfo(this);
  return mServerInfo;
}

Localization* Marlin::GetLocalizationObject() {
  if (mConnected && !mLocalization) mLocalization = new Localization(this);
  return mLocalization;
}

CFArrayRef Marlin::GetLanguages() {
  Localization* l = GetLocalizationObject();
  return l ? l->FetchValidLocaleList() : nullptr;
}

CFArrayRef Marlin::GetEncodings() {
  Localization* l = GetLocalizationObject();
  return l ? l->FetchEncodingList() : nullptr;
}

bool Marlin::SetLanguage(char const* locale) {
  Localization* l = GetLocalizationObject();
  return l && l->SetLocaleAndEncoding(locale, nullptr) == 0;
}

bool Marlin::SetEncoding(char const* encoding) {
  Localization* l = GetLocalizationObject();
  return l && l->SetLocaleAndEncoding(nullptr, encoding) == 0;
}
