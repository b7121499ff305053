// Run loops, as far as the toolbox needs them: the main run loop behind the
// main event loop, and sources that another thread signals to wake it. The
// loop runs inside the toolbox's event pump (CarbonEvents.h): signalling a
// source and waking the loop are safe from any thread; a signalled source's
// perform routine runs on the main thread at the pump's next turn.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;

struct CFRunLoopSourceContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
  Boolean (*equal)(const void* info1, const void* info2);
  CFHashCode (*hash)(const void* info);
  void (*schedule)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
  void (*cancel)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
  void (*perform)(void* info);
};

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT extern const CFRunLoopMode kCFRunLoopDefaultMode;
ZKI_EXPORT extern const CFRunLoopMode kCFRunLoopCommonModes;

// There is one run loop: the main one. Every thread's "current" run loop is
// that loop, since the toolbox is driven from the main thread only.
ZKI_EXPORT CFRunLoopRef CFRunLoopGetCurrent(void);
ZKI_EXPORT CFRunLoopRef CFRunLoopGetMain(void);
// Wakes a pump that waits for events (any thread).
ZKI_EXPORT void CFRunLoopWakeUp(CFRunLoopRef rl);

// A version-0 source (retain count 1; CFRelease frees it after removal).
ZKI_EXPORT CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order,
                                                    CFRunLoopSourceContext* context);
ZKI_EXPORT void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
ZKI_EXPORT void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source,
                                      CFRunLoopMode mode);
// Marks the source ready (any thread); its perform routine runs once at the
// pump's next turn.
ZKI_EXPORT void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
ZKI_EXPORT void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
ZKI_EXPORT Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
ZKI_EXTERN_C_END
