// Carbon events of the headless toolbox.
//
// Events carry typed parameters (bytes copied in, copied out; the size is
// whatever the caller gives, so pointer-wide values fit under any type).
// Reference counting of events is thread-safe; an event is used by one
// thread at a time.
//
// Handlers are installed per target for lists of (class, kind); on a target
// the last installed runs first. An event sent to a control goes to the
// control, then to each of its embedders, then to its window, then to the
// application, for as long as handlers answer eventNotHandledErr (-9874).
// CallNextEventHandler runs the rest of that chain. When the chain ends
// unhandled, the toolbox's standard behaviour runs:
// - control click (kEventControlClick): track the control (calling its
//   action procedure), toggle check boxes and radio buttons that toggle
//   automatically, send kEventControlHit and, unless that was handled, the
//   command-process event of the control's command id (for a popup without
//   one, the chosen item's command id; for a radio button without one, its
//   radio group's);
// - Unicode text (kEventTextInputUnicodeForKeyEvent) to an edit field: the
//   key filter, then the text change (Tab moves the focus, Return and Enter
//   press the default button, Escape the cancel button);
// - the paste command ('past') to an edit field: the scrap's text replaces
//   the selection;
// - kEventCommandProcess 'ok  ' or 'not!' to a window with a default or
//   cancel button that carries that command: nothing more (the buttons send
//   their own commands when clicked).
//
// The main event queue is thread-safe: any thread may create an event, set
// its parameters and post it (PostEventToQueue), and wake the main loop.
// Everything else is main-thread only. A posted event goes to the target in
// its kEventParamPostTarget parameter, else to the application.
//
// Time: event times and event-loop timers use the toolbox's clock, which
// starts at 1000 s and moves only when the driver advances it
// (ZKIAdvanceClock). Waiting for events (RunCurrentEventLoop, the driver's
// run-until) waits in real time.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/Menus.h"

typedef double EventTime;
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;
#define kEventDurationSecond ((EventTime)1.0)
#define kEventDurationMillisecond ((EventTime)(kEventDurationSecond / 1000))
#define kEventDurationNoWait ((EventTime)0.0)
#define kEventDurationForever ((EventTime)(-1.0))

typedef UInt32 EventClass;
typedef UInt32 EventKind;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;

struct EventTypeSpec {
  EventClass eventClass;
  EventKind eventKind;
};

enum { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 << 0,
       kEventAttributeMonitored = 1 << 3 };
enum { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

enum {
  eventAlreadyPostedErr = -9860,
  eventTargetBusyErr = -9861,
  eventClassInvalidErr = -9862,
  eventClassIncorrectErr = -9864,
  eventHandlerAlreadyInstalledErr = -9866,
  eventInternalErr = -9868,
  eventKindIncorrectErr = -9869,
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  eventNotInQueueErr = -9877,
  eventHotKeyExistsErr = -9878,
  eventHotKeyInvalidErr = -9879
};

// Classes.
enum {
  kEventClassMouse = ZKI_FOURCC('m', 'o', 'u', 's'),
  kEventClassKeyboard = ZKI_FOURCC('k', 'e', 'y', 'b'),
  kEventClassTextInput = ZKI_FOURCC('t', 'e', 'x', 't'),
  kEventClassApplication = ZKI_FOURCC('a', 'p', 'p', 'l'),
  kEventClassAppleEvent = ZKI_FOURCC('e', 'p', 'p', 'c'),
  kEventClassMenu = ZKI_FOURCC('m', 'e', 'n', 'u'),
  kEventClassWindow = ZKI_FOURCC('w', 'i', 'n', 'd'),
  kEventClassControl = ZKI_FOURCC('c', 'n', 't', 'l'),
  kEventClassCommand = ZKI_FOURCC('c', 'm', 'd', 's')
};

// Kinds.
enum { kEventCommandProcess = 1, kEventCommandUpdateStatus = 2 };
enum {
  kEventControlInitialize = 1000,
  kEventControlDispose = 1001,
  kEventControlHit = 1,
  kEventControlSimulateHit = 2,
  kEventControlHitTest = 3,
  kEventControlDraw = 4,
  kEventControlApplyBackground = 5,
  kEventControlSetFocusPart = 7,
  kEventControlGetFocusPart = 8,
  kEventControlActivate = 9,
  kEventControlDeactivate = 10,
  kEventControlClick = 13,
  kEventControlTrack = 51,
  kEventControlValueFieldChanged = 151,
  kEventControlBoundsChanged = 154,
  kEventControlTitleChanged = 158
};
enum { kEventTextInputUnicodeForKeyEvent = 2 };
enum { kEventRawKeyDown = 1, kEventRawKeyRepeat = 2, kEventRawKeyUp = 3 };
enum { kEventMouseDown = 1, kEventMouseUp = 2 };
enum {
  kEventWindowUpdate = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowClosed = 73
};

// Parameter names.
enum {
  kEventParamDirectObject = ZKI_FOURCC('-', '-', '-', '-'),
  kEventParamPostTarget = ZKI_FOURCC('p', 't', 'r', 'g'),
  kEventParamWindowRef = ZKI_FOURCC('w', 'i', 'n', 'd'),
  kEventParamControlRef = ZKI_FOURCC('c', 't', 'r', 'l'),
  kEventParamControlPart = ZKI_FOURCC('c', 'p', 'r', 't'),
  kEventParamControlClickActivation = ZKI_FOURCC('c', 'l', 'a', 'c'),
  kEventParamKeyMacCharCodes = ZKI_FOURCC('k', 'c', 'h', 'r'),
  kEventParamKeyCode = ZKI_FOURCC('k', 'c', 'o', 'd'),
  kEventParamKeyModifiers = ZKI_FOURCC('k', 'm', 'o', 'd'),
  kEventParamKeyUnicodes = ZKI_FOURCC('k', 'u', 'n', 'i'),
  kEventParamKeyboardType = ZKI_FOURCC('k', 'b', 'd', 't'),
  kEventParamTextInputSendText = ZKI_FOURCC('t', 's', 't', 'x'),
  kEventParamTextInputSendKeyboardEvent = ZKI_FOURCC('t', 's', 'k', 'e'),
  kEventParamMouseLocation = ZKI_FOURCC('m', 'l', 'o', 'c'),
  kEventParamWindowMouseLocation = ZKI_FOURCC('w', 'm', 'o', 'u'),
  kEventParamMouseButton = ZKI_FOURCC('m', 'b', 't', 'n'),
  kEventParamClickCount = ZKI_FOURCC('c', 'c', 'n', 't'),
  kEventParamControlDrawDepth = ZKI_FOURCC('c', 'd', 'd', 'p'),
  kEventParamRGBColor = ZKI_FOURCC('r', 'g', 'b', 'c'),
  kEventParamCurrentBounds = ZKI_FOURCC('c', 'r', 'c', 't'),
  kEventParamPreviousBounds = ZKI_FOURCC('p', 'r', 'c', 't')
};

// Parameter types.
enum {
  typeNull = ZKI_FOURCC('n', 'u', 'l', 'l'),
  typeWildCard = ZKI_FOURCC('*', '*', '*', '*'),
  typeBoolean = ZKI_FOURCC('b', 'o', 'o', 'l'),
  typeChar = ZKI_FOURCC('T', 'E', 'X', 'T'),
  typeUnicodeText = ZKI_FOURCC('u', 't', 'x', 't'),
  typeCFStringRef = ZKI_FOURCC('c', 'f', 's', 't'),
  typeSInt16 = ZKI_FOURCC('s', 'h', 'o', 'r'),
  typeUInt16 = ZKI_FOURCC('u', 's', 'h', 'r'),
  typeSInt32 = ZKI_FOURCC('l', 'o', 'n', 'g'),
  typeUInt32 = ZKI_FOURCC('m', 'a', 'g', 'n'),
  typeSInt64 = ZKI_FOURCC('c', 'o', 'm', 'p'),
  typeUInt64 = ZKI_FOURCC('u', 'c', 'o', 'm'),
  typeIEEE32BitFloatingPoint = ZKI_FOURCC('s', 'i', 'n', 'g'),
  typeIEEE64BitFloatingPoint = ZKI_FOURCC('d', 'o', 'u', 'b'),
  typeVoidPtr = ZKI_FOURCC('v', 'o', 'i', 'd'),
  typeQDPoint = ZKI_FOURCC('Q', 'D', 'p', 't'),
  typeQDRectangle = ZKI_FOURCC('q', 'd', 'r', 't'),
  typeRGBColor = ZKI_FOURCC('c', 'R', 'G', 'B'),
  typeHICommand = ZKI_FOURCC('h', 'c', 'm', 'd'),
  typeControlRef = ZKI_FOURCC('c', 't', 'r', 'l'),
  typeWindowRef = ZKI_FOURCC('w', 'i', 'n', 'd'),
  typeMenuRef = ZKI_FOURCC('m', 'e', 'n', 'u'),
  typeEventRef = ZKI_FOURCC('e', 'v', 'r', 'f'),
  typeEventTargetRef = ZKI_FOURCC('e', 't', 'r', 'g'),
  typeControlPartCode = ZKI_FOURCC('c', 'p', 'r', 't'),
  typeMouseButton = ZKI_FOURCC('m', 'b', 't', 'n'),
  typeEventHotKeyID = ZKI_FOURCC('h', 'k', 'i', 'd')
};

// Modifier bits.
enum {
  activeFlag = 1 << 0,
  btnState = 1 << 7,
  cmdKey = 1 << 8,
  shiftKey = 1 << 9,
  alphaLock = 1 << 10,
  optionKey = 1 << 11,
  controlKey = 1 << 12
};

// Character codes.
enum {
  kNullCharCode = 0,
  kEnterCharCode = 3,
  kBackspaceCharCode = 8,
  kTabCharCode = 9,
  kLineFeedCharCode = 10,
  kReturnCharCode = 13,
  kEscapeCharCode = 27,
  kLeftArrowCharCode = 28,
  kRightArrowCharCode = 29,
  kUpArrowCharCode = 30,
  kDownArrowCharCode = 31,
  kSpaceCharCode = 32,
  kDeleteCharCode = 127
};

// Commands.
struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
  struct {
    MenuRef menuRef;
    MenuItemIndex menuItemIndex;
  } menu;
};
struct HICommandExtended {
  UInt32 attributes;
  UInt32 commandID;
  union {
    ControlRef control;
    WindowRef window;
    struct {
      MenuRef menuRef;
      MenuItemIndex menuItemIndex;
    } menu;
  } source;
};
enum { kHICommandFromMenu = 1 << 0, kHICommandFromControl = 1 << 1,
       kHICommandFromWindow = 1 << 2 };
enum {
  kHICommandOK = ZKI_FOURCC('o', 'k', ' ', ' '),
  kHICommandCancel = ZKI_FOURCC('n', 'o', 't', '!'),
  kHICommandQuit = ZKI_FOURCC('q', 'u', 'i', 't'),
  kHICommandUndo = ZKI_FOURCC('u', 'n', 'd', 'o'),
  kHICommandCut = ZKI_FOURCC('c', 'u', 't', ' '),
  kHICommandCopy = ZKI_FOURCC('c', 'o', 'p', 'y'),
  kHICommandPaste = ZKI_FOURCC('p', 'a', 's', 't'),
  kHICommandClear = ZKI_FOURCC('c', 'l', 'e', 'a'),
  kHICommandSelectAll = ZKI_FOURCC('s', 'a', 'l', 'l'),
  kHICommandClose = ZKI_FOURCC('c', 'l', 'o', 's'),
  kHICommandOther = ZKI_FOURCC('o', 't', 'h', 'r')
};

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void* inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

ZKI_EXTERN_C_BEGIN

// Events (any thread).
ZKI_EXPORT OSStatus CreateEvent(CFAllocatorRef allocator, EventClass eventClass, EventKind kind,
                                EventTime when, EventAttributes flags, EventRef* outEvent);
ZKI_EXPORT EventRef CopyEvent(EventRef event);
ZKI_EXPORT EventRef RetainEvent(EventRef event);
ZKI_EXPORT void ReleaseEvent(EventRef event);
ZKI_EXPORT ItemCount GetEventRetainCount(EventRef event);
ZKI_EXPORT EventClass GetEventClass(EventRef event);
ZKI_EXPORT EventKind GetEventKind(EventRef event);
ZKI_EXPORT EventTime GetEventTime(EventRef event);
ZKI_EXPORT OSStatus SetEventTime(EventRef event, EventTime when);
ZKI_EXPORT EventAttributes GetEventAttributes(EventRef event);
ZKI_EXPORT OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type,
                                      ByteCount size, const void* data);
// desiredType typeWildCard takes any type; another type must match the stored
// one (eventParameterNotFoundErr otherwise). Copies at most bufferSize bytes;
// outData may be null to ask for the size only.
ZKI_EXPORT OSStatus GetEventParameter(EventRef event, EventParamName name,
                                      EventParamType desiredType, EventParamType* outActualType,
                                      ByteCount bufferSize, ByteCount* outActualSize,
                                      void* outData);
ZKI_EXPORT OSStatus RemoveEventParameter(EventRef event, EventParamName name);
// The toolbox's clock (any thread).
ZKI_EXPORT EventTime GetCurrentEventTime(void);

// Procedure pointers.
ZKI_EXPORT EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
ZKI_EXPORT void DisposeEventHandlerUPP(EventHandlerUPP upp);
ZKI_EXPORT OSStatus InvokeEventHandlerUPP(EventHandlerCallRef callRef, EventRef event,
                                          void* userData, EventHandlerUPP upp);
ZKI_EXPORT EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
ZKI_EXPORT void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);

// Targets.
ZKI_EXPORT EventTargetRef GetApplicationEventTarget(void);
ZKI_EXPORT EventTargetRef GetEventDispatcherTarget(void);
ZKI_EXPORT EventTargetRef GetUserFocusEventTarget(void);

// Handlers (main thread). outRef may be null (the handler then lives as long
// as its target).
ZKI_EXPORT OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler,
                                        ItemCount numTypes, const EventTypeSpec* list,
                                        void* userData, EventHandlerRef* outRef);
ZKI_EXPORT OSStatus RemoveEventHandler(EventHandlerRef handler);
ZKI_EXPORT OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes,
                                           const EventTypeSpec* list);
ZKI_EXPORT OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes,
                                                const EventTypeSpec* list);
ZKI_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
// Sends the event along the target's chain at once; the answer is the first
// handler's answer other than eventNotHandledErr (or the standard
// behaviour's).
ZKI_EXPORT OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// Sends a command-process event for the command to the user focus (the
// front window's focused control, else the front window, else the
// application).
ZKI_EXPORT OSStatus ProcessHICommand(const HICommand* command);

// The main event queue.
ZKI_EXPORT EventQueueRef GetMainEventQueue(void);
ZKI_EXPORT EventQueueRef GetCurrentEventQueue(void);
// Any thread. The queue retains the event until it is dispatched.
ZKI_EXPORT OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
ZKI_EXPORT OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
ZKI_EXPORT ItemCount GetNumEventsInQueue(EventQueueRef queue);
ZKI_EXPORT OSStatus FlushEventQueue(EventQueueRef queue);
// The platform's own: the threads that may still post events to the main
// queue (the panes' workers) are counted, from the moment their owner lets
// them run until their last post, or until their owner cuts them off (after
// which they post nothing); any thread. A wait for an event that nothing
// counted here and nothing queued can bring ends at once
// (ZKIEventsCanStillCome, HIToolbox/ZKITestDriver.h).
ZKI_EXPORT void ZKIEventPosterBegan(void);
ZKI_EXPORT void ZKIEventPosterEnded(void);

// The event loop. RunCurrentEventLoop dispatches queued events and due
// timers, waiting in real time up to the timeout for the first event;
// answers eventLoopTimedOutErr when nothing came and eventLoopQuitErr after
// QuitEventLoop.
ZKI_EXPORT EventLoopRef GetMainEventLoop(void);
ZKI_EXPORT EventLoopRef GetCurrentEventLoop(void);
ZKI_EXPORT OSStatus RunCurrentEventLoop(EventTimeout timeout);
ZKI_EXPORT OSStatus QuitEventLoop(EventLoopRef loop);
// Runs until QuitApplicationEventLoop (used by hosts, not by panes).
ZKI_EXPORT void RunApplicationEventLoop(void);
ZKI_EXPORT void QuitApplicationEventLoop(void);
// The run loop of an event loop (a CFRunLoopRef, HIToolbox/CFRunLoop.h).
ZKI_EXPORT CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop);

// Event-loop timers (main thread), fired by the pump when the clock reaches
// them; interval 0 fires once. A timer may remove itself from its callback.
ZKI_EXPORT OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                                          EventTimerInterval interval,
                                          EventLoopTimerUPP timerProc, void* userData,
                                          EventLoopTimerRef* outTimer);
ZKI_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
ZKI_EXPORT OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer,
                                                  EventTimerInterval nextFire);

ZKI_EXTERN_C_END

#define InstallApplicationEventHandler(h, n, l, u, r) \
  InstallEventHandler(GetApplicationEventTarget(), (h), (n), (l), (u), (r))
#define InstallWindowEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetWindowEventTarget(t), (h), (n), (l), (u), (r))
#define InstallControlEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetControlEventTarget(t), (h), (n), (l), (u), (r))
#define InstallMenuEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetMenuEventTarget(t), (h), (n), (l), (u), (r))
#define GetEventTypeCount(t) (sizeof((t)) / sizeof(EventTypeSpec))
