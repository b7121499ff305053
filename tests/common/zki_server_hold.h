// A simulated server that keeps a worker waiting in one SDK call until the
// test lets it on: a test sees what its thread does while the worker is
// surely still on the server, instead of racing a slow server. The hold is
// the simulator's (TesselSimHold): a worker waits at the very start of the
// call, ordered with nothing the test's thread does meanwhile, so that a
// race detector still sees what the product leaves unguarded.
#pragma once

#include <string>

#include "TesselSDK/TesselSimulator.h"

namespace zki_test {

class ServerHold {
 public:
  // The hold runs out after this long on its own; only a product that waits
  // for the held call ever gets there, and its test then fails (Release
  // answers false) instead of hanging.
  static constexpr UInt32 kLimitMilliseconds = 30000;

  // Holds the calls of the SDK function to the server of that name (null:
  // to every server) from now on, for at most limit milliseconds.
  explicit ServerHold(const char* function, const char* server = nullptr, UInt32 limit = kLimitMilliseconds)
      : mFunction(function), mServer(server ? server : ""), mServerGiven(server != nullptr) {
    TesselSimHold(function, server, limit);
  }
  ~ServerHold() { Release(); }
  ServerHold(const ServerHold&) = delete;
  ServerHold& operator=(const ServerHold&) = delete;

  // Calls of the function held now (on any server).
  UInt32 Held() const { return TesselSimHeldCalls(mFunction.c_str()); }
  // Waits, running no event, until n calls of the function are held; false
  // if they never came.
  bool WaitForHeld(UInt32 n = 1) const { return TesselSimWaitForHeldCalls(mFunction.c_str(), n, kLimitMilliseconds); }
  // Lets the calls held now go on and holds the later ones; how many went
  // on.
  UInt32 LetOn() { return mReleased ? 0 : TesselSimLetOn(mFunction.c_str(), server()); }
  // Lets the held calls go on (later calls are held no more). True when the
  // hold was in force until now: nothing waited for it to run out.
  bool Release() {
    if (mReleased) return mHeldThrough;
    mReleased = true;
    mHeldThrough = TesselSimRelease(mFunction.c_str(), server());
    return mHeldThrough;
  }

 private:
  const char* server() const { return mServerGiven ? mServer.c_str() : nullptr; }

  std::string mFunction, mServer;
  bool mServerGiven;
  bool mReleased = false;
  bool mHeldThrough = false;
};

}  // namespace zki_test
