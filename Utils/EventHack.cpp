#include "EventHack.h"

#include "HIToolbox/CarbonEvents.h"

namespace {
// Built when the plug-in is loaded, gone when it is unloaded.
EventHack gEventHack;
}  // namespace

void TkMacOSXRunLoopSourcePeform(void*) {}

EventHack::EventHack() : mInstalled(false), mRunLoop(nullptr), mSource(nullptr) {}

EventHack::~EventHack() {
  CFRunLoopSourceRef source = mSource.exchange(nullptr);
  if (source == nullptr) return;
  CFRunLoopSourceInvalidate(source);
  if (mRunLoop != nullptr) CFRunLoopRemoveSource(mRunLoop, source, kCFRunLoopCommonModes);
  CFRelease(source);
}

EventHack& EventHack::shared() { return gEventHack; }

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
  CFRunLoopSourceRef source = gEventHack.mSource.load();
  if (source == nullptr) return;
  CFRunLoopSourceSignal(source);
  CFRunLoopWakeUp(static_cast<CFRunLoopRef>(
      const_cast<void*>(GetCFRunLoopFromEventLoop(GetMainEventLoop()))));
}
