// Wakes the dialog's main run loop after a worker posted an event, so that
// the event is handled even while the loop sleeps.
//
// testHack() installs, once per loaded plug-in, a run-loop source with an
// empty perform routine on the current run loop; wakeHack() (any thread)
// signals that source and wakes the main event loop's run loop. The plug-in
// entry glue installs it when the plug-in is loaded (PDEGlue.h). The source
// is taken off the run loop when the plug-in goes, since its perform
// routine lives in the plug-in's code.
#pragma once

#include <atomic>

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/CFRunLoop.h"

class EventHack {
 public:
  EventHack();
  ~EventHack();

  EventHack(const EventHack&) = delete;
  EventHack& operator=(const EventHack&) = delete;

  // 0 when installed now, -1 when it was installed already, -5 when the
  // source cannot be made.
  OSStatus testHack();
  // Signals the source (when installed) and wakes the main run loop.
  static void wakeHack();

  // The plug-in's one object.
  static EventHack& shared();
  // Whether testHack() has installed the source.
  bool isInstalled() const { return mInstalled; }

 private:
  bool mInstalled;
  CFRunLoopRef mRunLoop;
  // Read by workers in wakeHack while the main thread installs it.
  std::atomic<CFRunLoopSourceRef> mSource;
};

// The empty perform routine of the wake-up source.
void TkMacOSXRunLoopSourcePeform(void* info);
