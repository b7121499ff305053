#include "EventHack.h"

#include "HIToolbox/CarbonEvents.h"

void TkMacOSXRunLoopSourcePeform(void*) {}

EventHack::EventHack() : mInstalled(false), mRunLoop(nullptr), mSource(nullptr) {}

EventHack::~EventHack() {
  CFRunLoopSourceRef source = mSource.exchange(nullptr);
  if (source == nullptr) return;
  CFRunLoopSourceInvalidate(source);
  if (mRunLoop != nullptr) CFRunLoopRemoveSource(mRunLoop, source, kCFRunLoopCommonModes);
  CFRelease(source);
}

EventHack& EventHack::shared() {
  // Made on first use, which the glue makes the loading of the plug-in
  // (whatever the order in which the plug-in's globals are built); gone when
  // the plug-in is unloaded.
  static EventHack hack;
  return hack;
}

OSStatus EventHack::testHack() {
  if (mInstalled) return -1;
  mRunLoop = CFRunLoopGetCurrent();
  CFRunLoopSourceContext context = {};
  context.version = 0;
  context.perform = &TkMacOSXRunLoopSourcePeform;
  CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
  if (source == nullptr) return -5;
  CFRunLoopAddSource(mRunLoop, source, kCFRunLoopCommonModes);
  mSource.store(source);
  mInstalled = true;
  return 0;
}

void EventHack::wakeHack() {
  CFRunLoopSourceRef source = shared().mSource.load();
  if (source == nullptr) return;
  CFRunLoopSourceSignal(source);
  CFRunLoopWakeUp(static_cast<CFRunLoopRef>(
      const_cast<void*>(GetCFRunLoopFromEventLoop(GetMainEventLoop()))));
}
