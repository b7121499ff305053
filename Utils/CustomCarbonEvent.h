// A custom Carbon event carrying an HICommand, posted to a window from any
// thread. The event lives for one send: build it, add parameters, send it.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/CarbonEvents.h"

class CustomCarbonEvent {
 public:
  // With a window: an event of that class and kind, stamped with the
  // current event time and the user-event attribute, whose direct object is
  // the command. Without a window nothing is made.
  CustomCarbonEvent(HICommand command, WindowRef window, unsigned long eventClass,
                    unsigned long eventKind);
  virtual ~CustomCarbonEvent();

  CustomCarbonEvent(const CustomCarbonEvent&) = delete;
  CustomCarbonEvent& operator=(const CustomCarbonEvent&) = delete;

  // SetEventParameter's result; -50 when the event is not ready.
  OSStatus addParameter(unsigned long name, const void* data, unsigned long size,
                        unsigned long type);
  // Sets the post target; -50 when not ready or the target is null.
  OSStatus setEventTarget(EventTargetRef target);
  // Posts the event to the window's event target through the queue (the
  // main event queue when null) and wakes the main run loop; -50 when not
  // ready, else the queue's result.
  OSStatus send(EventQueueRef queue, short priority);

  bool isReady() const { return mReady; }
  EventRef getEvent() const { return mEvent; }

 private:
  WindowRef mWindow;
  bool mReady;
  EventRef mEvent;
};
