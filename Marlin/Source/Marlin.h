// The connection to one Tovak server through the Tessel SDK. It keeps the
// server's name or dotted address, connects once, creates the session objects
// on demand, owns them and deletes them with itself.
//
// A Marlin is used by the thread that created it only (each pane's worker
// makes its own); it takes no locks.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "TesselSDK/k10.h"

class SessionBasedClass;
class ServerFeatures;
class ServerInfo;
class Localization;
class PrismarSession;
class ColrSession;

// Connect states.
enum { kConnectIdle = -1, kConnectPending = 1 };

class Marlin {
 public:
  // Keeps a copy of the server text (none for null). Not connected.
  Marlin(char const* server, int timeout);
  Marlin();
  // Cancels a pending connect, deletes the sessions (color setup, device
  // links, localization, server info, features), disconnects and, last,
  // calls tessel_unload().
  ~Marlin();

  // Replaces the server text; neither disconnects nor reconnects.
  void SetTargetServer(char const* server);
  char const* GetTargetServer() const { return mServer; }
  // Stores the timeout; while connected a timeout above 0 is applied at once
  // (INIT_setTimeout's status is returned), else 0.
  SInt32 SetServerTimeout(int seconds);
  SInt32 GetServerTimeout() const { return mTimeout; }

  // Synchronous: whether the connection is up. Asynchronous: true when the
  // connect was started (or is up), IsDone then tells its end. A connection
  // that is up or on its way is not made again.
  bool ConnectToServer(bool async, bool unused = false);
  // Idle: true. Not pending: false. Pending: whether the connect is over
  // (connected only when it succeeded); percent tells its progress.
  bool IsDone(float* percent);
  bool IsConnected() const { return mConnected; }
  TesselHandle GetServerHandle() const { return mHandle; }

  // While connected, the session is created on the first request and kept;
  // the kept one (null when it was never created) is returned.
  ServerFeatures* GetFeaturesObject();
  ServerInfo* GetServerInfoObject();
  Localization* GetLocalizationObject();
  // The color-setup and device-link sessions for the device given on the
  // first request; defined with those sessions.
  PrismarSession* GetPrismarObject(char const* device);
  ColrSession* GetColrObject(char const* device);

  // A list fetched anew from the server through the localization session,
  // which owns it; null without the session.
  CFArrayRef GetLanguages();
  CFArrayRef GetEncodings();
  // Through the localization session: true when the change took (or there
  // was none).
  bool SetLanguage(char const* locale);
  bool SetEncoding(char const* encoding);

  Marlin(Marlin const&) = delete;
  Marlin& operator=(Marlin const&) = delete;

 private:
  // Whether the handle is a live connection.
  bool HandleIsLive() const;
  void ApplyTimeout();

  char* mServer;
  TesselHandle mHandle;
  bool mConnected;
  SInt32 mTimeout;
  ServerFeatures* mFeatures;
  ServerInfo* mServerInfo;
  // The color sessions, kept through their base so that the connection can
  // delete them.
  SessionBasedClass* mPrismar;
  SessionBasedClass* mColr;
  Localization* mLocalization;
  TesselTicket mConnectTicket;
  SInt32 mConnectState;
};
