/*
 * Builds one Carbon event around an HICommand, lets the caller attach parameters, then posts it to
 * its window's event target and wakes the main run loop through EventHack. mReady gates every
 * step: it is set only when the event was created and its direct object stored, so addParameter,
 * setEventTarget and send otherwise answer paramErr.
 */
#include "CustomCarbonEvent.h"

#include "EventHack.h"
#include "HIToolbox/MacWindows.h"

CustomCarbonEvent::CustomCarbonEvent(HICommand command, WindowRef window,
                                     unsigned long eventClass, unsigned long eventKind)
    : mWindow(window), mReady(false), mEvent(nullptr) {
  if (window == nullptr) return;
  OSStatus status =
      CreateEvent(nullptr, static_cast<EventClass>(eventClass), static_cast<EventKind>(eventKind),
                  GetCurrentEventTime(), kEventAttributeUserEvent, &mEvent);
  // On failure mEvent is nulled, so the destructor releases nothing and mReady stays false.
  if (status != noErr || mEvent == nullptr) {
    mEvent = nullptr;
    return;
  }
  // If this fails the event is still kept and released by the destructor, but it stays unusable.
  mReady = SetEventParameter(mEvent, kEventParamDirectObject, typeHICommand, sizeof(command),
                             &command) == noErr;
}

CustomCarbonEvent::~CustomCarbonEvent() {
  if (mEvent != nullptr) ReleaseEvent(mEvent);
}

OSStatus CustomCarbonEvent::addParameter(unsigned long name, const void* data, unsigned long size,
                                         unsigned long type) {
  if (!mReady) return paramErr;
  return SetEventParameter(mEvent, static_cast<EventParamName>(name),
                           static_cast<EventParamType>(type), size, data);
}

OSStatus CustomCarbonEvent::setEventTarget(EventTargetRef target) {
  if (!mReady || target == nullptr) return paramErr;
  return SetEventParameter(mEvent, kEventParamPostTarget, typeEventTargetRef, sizeof(target),
                           &target);
}

OSStatus CustomCarbonEvent::send(EventQueueRef queue, short priority) {
  if (!mReady) return paramErr;
  // A failure storing the window's target stops the send before anything is queued.
  OSStatus status = setEventTarget(GetWindowEventTarget(mWindow));
  if (status != noErr) return status;
  status = PostEventToQueue(queue != nullptr ? queue : GetMainEventQueue(), mEvent,
                            static_cast<EventPriority>(priority));
  // Runs after every post attempt, whatever its status.
  EventHack::wakeHack();
  return status;
}
