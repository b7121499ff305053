// Carbon events of the headless toolbox: events and their parameters,
// handlers and dispatch, the thread-safe main event queue, the run loop
// behind it, event-loop timers and the toolbox's clock.

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

// ---------------------------------------------------------------------------
// Clock

namespace {
// The clock counts whole microseconds and starts at 1000 seconds, so GetCurrentEventTime first
// reads 1000.0 and never reads 0. An event time of 0 given to CreateEvent therefore always means
// "now", never a real clock reading.
const int64_t kClockStart = 1000LL * 1000000LL;
// Atomic so that any thread can read the clock while the main thread moves it.
std::atomic<int64_t> gClockMicros{kClockStart};

// Rounds to the nearest microsecond. For example, 1000.0000014 becomes 1000000001.4 + 0.5, which
// truncates to 1000000001 microseconds. Only setClock and resetEvents move the clock; it never
// runs on its own.
void setClock(EventTime t) { gClockMicros.store((int64_t)(t * 1e6 + 0.5)); }
}  // namespace

// Divides the microsecond count back into seconds, so 1000000001 reads as 1000.000001.
EventTime GetCurrentEventTime(void) { return (double)gClockMicros.load() / 1e6; }
EventTime ZKIClockNow() { return GetCurrentEventTime(); }

// ---------------------------------------------------------------------------
// Events

OSStatus CreateEvent(CFAllocatorRef, EventClass eventClass, EventKind kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent) {
  // A null out pointer fails before anything is allocated.
  if (!outEvent) return paramErr;
  // The caller owns the new event and must release it with ReleaseEvent.
  EventRef e = new OpaqueEventRef();
  e->eventClass = eventClass;
  e->eventKind = kind;
  // A time of 0 takes the toolbox clock's current reading.
  e->time = when == 0 ? GetCurrentEventTime() : when;
  e->attributes = flags;
  *outEvent = e;
  return noErr;
}
// Copies class, kind, time, attributes and every parameter's bytes. The reference count is not
// copied: the copy starts with its own.
EventRef CopyEvent(EventRef event) {
  if (!event) return nullptr;
  EventRef e = new OpaqueEventRef();
  e->eventClass = event->eventClass;
  e->eventKind = event->eventKind;
  e->time = event->time;
  e->attributes = event->attributes;
  e->params = event->params;
  return e;
}
// Relaxed ordering is enough for an increment, because only the release that reaches zero needs to
// see earlier writes.
EventRef RetainEvent(EventRef event) {
  if (event) event->refs.fetch_add(1, std::memory_order_relaxed);
  return event;
}
void ReleaseEvent(EventRef event) {
  // The release that takes the count from 1 to 0 deletes the event. acq_rel makes the other
  // threads' writes visible to that delete.
  if (event && event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}
// A null event counts as 0 references.
ItemCount GetEventRetainCount(EventRef event) { return event ? (ItemCount)event->refs.load() : 0; }
EventClass GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
EventKind GetEventKind(EventRef event) { return event ? event->eventKind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->time : 0; }
OSStatus SetEventTime(EventRef event, EventTime when) {
  if (!event) return paramErr;
  event->time = when;
  return noErr;
}
EventAttributes GetEventAttributes(EventRef event) { return event ? event->attributes : 0; }

// A size of 0 with null data is allowed and stores an empty value.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data) {
  if (!event || (size && !data)) return paramErr;
  // The bytes are copied, so the caller's buffer may go away once the call returns.
  std::vector<unsigned char> bytes((const unsigned char*)data, (const unsigned char*)data + size);
  // Names stay unique: setting an existing name replaces its type and bytes in place instead of
  // adding a second entry.
  for (ZKIEventParam& p : event->params) {
    if (p.name == name) {
      p.type = type;
      p.data.swap(bytes);
      return noErr;
    }
  }
  event->params.push_back(ZKIEventParam{name, type, std::move(bytes)});
  return noErr;
}
// On a type mismatch, unless typeWildCard is asked for, the parameter counts as missing. A small
// buffer gets a truncated copy while outActualSize still reports the full size. For example, a
// 4-byte UInt32 read into a 2-byte buffer copies 2 bytes and reports 4.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize,
                           ByteCount* outActualSize, void* outData) {
  if (!event) return paramErr;
  for (const ZKIEventParam& p : event->params) {
    if (p.name != name) continue;
    if (desiredType != typeWildCard && desiredType != p.type) return eventParameterNotFoundErr;
    if (outActualType) *outActualType = p.type;
    if (outActualSize) *outActualSize = p.data.size();
    // An empty value, a zero-sized buffer or a null outData copies nothing but still answers
    // noErr.
    if (outData && bufferSize && !p.data.empty())
      memcpy(outData, p.data.data(), std::min<size_t>(bufferSize, p.data.size()));
    return noErr;
  }
  return eventParameterNotFoundErr;
}
// Because SetEventParameter keeps names unique, erasing the first match removes the only one.
OSStatus RemoveEventParameter(EventRef event, EventParamName name) {
  if (!event) return paramErr;
  for (auto it = event->params.begin(); it != event->params.end(); ++it) {
    if (it->name == name) {
      event->params.erase(it);
      return noErr;
    }
  }
  return eventParameterNotFoundErr;
}

namespace zkiui {
// True only when the name is present with exactly that type. The copy is capped at size, and out
// is left untouched on failure.
bool getParam(EventRef e, EventParamName name, EventParamType type, void* out, ByteCount size) {
  return GetEventParameter(e, name, type, nullptr, size, nullptr, out) == noErr;
}
}  // namespace zkiui

// ---------------------------------------------------------------------------
// Procedure pointers

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
// Procedure pointers are plain function pointers here, so there is nothing to allocate or free.
void DisposeEventHandlerUPP(EventHandlerUPP) {}
OSStatus InvokeEventHandlerUPP(EventHandlerCallRef callRef, EventRef event, void* userData,
                               EventHandlerUPP upp) {
  // A null procedure answers paramErr instead of being called.
  return upp ? upp(callRef, event, userData) : paramErr;
}
EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

// ---------------------------------------------------------------------------
// Targets and handlers

namespace {
// Created once on first use and never deleted, so the address stays valid for the whole process.
// Handlers may therefore keep pointing at it.
OpaqueEventTargetRef& appTarget() {
  static OpaqueEventTargetRef* t = [] {
    OpaqueEventTargetRef* x = new OpaqueEventTargetRef();
    x->kind = OpaqueEventTargetRef::kApplication;
    return x;
  }();
  return *t;
}

// The registry of every installed handler record. Records are shared, so a dispatch that holds one
// in its snapshot keeps it alive after removal.
std::vector<std::shared_ptr<ZKIHandlerRec>>& allHandlers() {
  static auto* v = new std::vector<std::shared_ptr<ZKIHandlerRec>>();
  return *v;
}
// Matches by address. A handler already removed, or dropped with its target, is not found and
// answers null.
std::shared_ptr<ZKIHandlerRec> findHandler(EventHandlerRef h) {
  for (auto& p : allHandlers())
    if (p.get() == h) return p;
  return nullptr;
}
}  // namespace

EventTargetRef GetApplicationEventTarget(void) { return &appTarget(); }
EventTargetRef GetEventDispatcherTarget(void) { return &appTarget(); }
// Goes to the front window's live focused control, else the front window, else the application
// when no window is open.
EventTargetRef GetUserFocusEventTarget(void) {
  WindowRef w = FrontWindow();
  if (!w) return &appTarget();
  if (w->focus && liveControl(w->focus)) return &w->focus->target;
  return &w->target;
}

// outRef is cleared first, so every failure leaves it null. A handler installed with no types
// handles nothing until AddEventTypesToHandler gives it some.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (outRef) *outRef = nullptr;
  if (!target || !handler || (numTypes && !list)) return paramErr;
  // Only the application target or a target that liveTarget still accepts may take handlers.
  if (target != &appTarget() && !liveTarget(target)) return paramErr;
  auto rec = std::shared_ptr<ZKIHandlerRec>(new OpaqueEventHandlerRef());
  rec->proc = handler;
  rec->userData = userData;
  rec->types.assign(list, list + numTypes);
  rec->target = target;
  // Appended last, but dispatch runs a target's handlers newest first, so this handler runs before
  // those installed earlier.
  target->handlers.push_back(rec);
  allHandlers().push_back(rec);
  if (outRef) *outRef = static_cast<OpaqueEventHandlerRef*>(rec.get());
  return noErr;
}
// The removed flag matters for a dispatch already in flight: its snapshot still holds the record,
// and runFrom skips any record marked removed.
OSStatus RemoveEventHandler(EventHandlerRef handler) {
  auto rec = findHandler(handler);
  if (!rec) return paramErr;
  rec->removed = true;
  if (rec->target) {
    auto& hs = rec->target->handlers;
    hs.erase(std::remove(hs.begin(), hs.end(), rec), hs.end());
  }
  auto& all = allHandlers();
  all.erase(std::remove(all.begin(), all.end(), rec), all.end());
  return noErr;
}
// Types the handler already handles are not added twice.
OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes,
                                const EventTypeSpec* list) {
  auto rec = findHandler(handler);
  if (!rec || (numTypes && !list)) return paramErr;
  for (ItemCount i = 0; i < numTypes; ++i)
    if (!rec->handles(list[i].eventClass, list[i].eventKind)) rec->types.push_back(list[i]);
  return noErr;
}
// Every entry matching a listed class and kind is removed. Listed types the handler lacks are
// ignored.
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes,
                                     const EventTypeSpec* list) {
  auto rec = findHandler(handler);
  if (!rec || (numTypes && !list)) return paramErr;
  for (ItemCount i = 0; i < numTypes; ++i) {
    auto& t = rec->types;
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const EventTypeSpec& s) {
                             return s.eventClass == list[i].eventClass &&
                                    s.eventKind == list[i].eventKind;
                           }),
            t.end());
  }
  return noErr;
}

// Removes every handler of a target that goes away.
namespace zkiui {
// Clearing each record's target and taking it out of the registry means a later RemoveEventHandler
// on it answers paramErr rather than touching the gone target.
void dropTargetHandlers(EventTargetRef target) {
  for (auto& rec : target->handlers) {
    rec->removed = true;
    rec->target = nullptr;
    auto& all = allHandlers();
    all.erase(std::remove(all.begin(), all.end(), rec), all.end());
  }
  target->handlers.clear();
}
}  // namespace zkiui

// ---------------------------------------------------------------------------
// Dispatch

struct OpaqueEventHandlerCallRef {
  // The targets the event may visit, from the origin outward to the application.
  std::vector<EventTargetRef> chain;
  size_t targetIndex = 0;
  // Copied when a target is entered, so handlers installed or removed meanwhile do not change the
  // order for this event.
  std::vector<std::shared_ptr<ZKIHandlerRec>> snapshot;  // in run order
  size_t handlerIndex = 0;
  // Set by CallNextEventHandler on the caller's state; it tells runFrom that the rest of the chain
  // already ran.
  bool nextCalled = false;
  EventTargetRef origin = nullptr;
};

namespace {
// For a control, the chain is the control, each control it is embedded in up to the top, its
// window, then the application. A window or menu goes straight to the application. The application
// target alone gives just the application.
std::vector<EventTargetRef> chainOf(EventTargetRef target) {
  std::vector<EventTargetRef> chain;
  if (!target) return chain;
  switch (target->kind) {
    case OpaqueEventTargetRef::kControl: {
      ControlRef c = (ControlRef)target->owner;
      for (ControlRef x = c; x; x = x->parent) chain.push_back(&x->target);
      if (c->window) chain.push_back(&c->window->target);
      break;
    }
    case OpaqueEventTargetRef::kWindow:
    case OpaqueEventTargetRef::kMenu:
      chain.push_back(target);
      break;
    case OpaqueEventTargetRef::kApplication:
      break;
  }
  chain.push_back(&appTarget());
  return chain;
}
// Reversed so the most recently installed handler of the target runs first.
void loadSnapshot(OpaqueEventHandlerCallRef& st) {
  st.snapshot.assign(st.chain[st.targetIndex]->handlers.rbegin(),
                     st.chain[st.targetIndex]->handlers.rend());
  st.handlerIndex = 0;
}
// A handler answering anything but eventNotHandledErr ends the dispatch with that result. A
// handler that called CallNextEventHandler ends it too, even when it answers eventNotHandledErr,
// since the rest already ran. When every handler passes, standardBehaviour decides for the origin.
OSStatus runFrom(OpaqueEventHandlerCallRef& st, EventRef e) {
  while (st.targetIndex < st.chain.size()) {
    while (st.handlerIndex < st.snapshot.size()) {
      std::shared_ptr<ZKIHandlerRec> h = st.snapshot[st.handlerIndex++];
      if (h->removed || !h->handles(e->eventClass, e->eventKind)) continue;
      st.nextCalled = false;
      OSStatus r = h->proc(&st, e, h->userData);
      if (st.nextCalled || r != eventNotHandledErr) return r;
    }
    // The guard keeps loadSnapshot from indexing past the end after the application target.
    if (++st.targetIndex < st.chain.size()) loadSnapshot(st);
  }
  return standardBehaviour(e, st.origin);
}

std::vector<ZKICommandRecord>& commandLog() {
  static auto* v = new std::vector<ZKICommandRecord>();
  return *v;
}
}  // namespace

namespace zkiui {

// Retaining the event keeps it alive even if a handler releases the caller's reference during the
// dispatch.
OSStatus dispatch(EventRef e, EventTargetRef target) {
  if (!e || !target) return paramErr;
  if (target != &appTarget() && !liveTarget(target)) return paramErr;
  BusyGuard guard(target);
  RetainEvent(e);
  OpaqueEventHandlerCallRef st;
  st.chain = chainOf(target);
  st.origin = target;
  loadSnapshot(st);
  OSStatus r = runFrom(st, e);
  // Only process-command events are logged, with the final result, so a test can tell whether the
  // command was handled.
  if (e->eventClass == kEventClassCommand && e->eventKind == kEventCommandProcess) {
    HICommand cmd = {};
    if (getParam(e, kEventParamDirectObject, typeHICommand, &cmd, sizeof cmd))
      logCommand(cmd.commandID, target, r);
  }
  ReleaseEvent(e);
  return r;
}

// The window is the target's own window, or a control's window. Application and menu targets log a
// null window.
void logCommand(UInt32 commandID, EventTargetRef target, OSStatus result) {
  WindowRef w = nullptr;
  if (target && target->kind == OpaqueEventTargetRef::kWindow) w = (WindowRef)target->owner;
  if (target && target->kind == OpaqueEventTargetRef::kControl)
    w = ((ControlRef)target->owner)->window;
  commandLog().push_back(ZKICommandRecord{commandID, w, result});
}

// A control that liveControl rejects answers errInvalidControl, and no event is built.
OSStatus sendControlEvent(ControlRef c, EventKind kind, ControlPartCode part,
                          EventModifiers modifiers) {
  if (!liveControl(c)) return errInvalidControl;
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassControl, kind, 0, kEventAttributeUserEvent, &e);
  SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
  SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  UInt32 mods = modifiers;
  SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
  // Clicks also carry the driver's mouse position, given as both the global and the window
  // location, and its click count.
  if (kind == kEventControlClick) {
    Point where = mouse().where;
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(e, kEventParamWindowMouseLocation, typeQDPoint, sizeof where, &where);
    UInt32 clicks = mouse().clickCount;
    SetEventParameter(e, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
  }
  OSStatus r = dispatch(e, &c->target);
  ReleaseEvent(e);
  return r;
}

// The source is one or the other: a control wins over a menu, and with neither the command has no
// source.
OSStatus sendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes, ControlRef source,
                     MenuRef menu, MenuItemIndex item) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &e);
  HICommandExtended cmd = {};
  cmd.attributes = attributes;
  cmd.commandID = commandID;
  if (source) {
    cmd.source.control = source;
  } else if (menu) {
    cmd.source.menu.menuRef = menu;
    cmd.source.menu.menuItemIndex = item;
  }
  SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
  OSStatus r = dispatch(e, target);
  ReleaseEvent(e);
  return r;
}

}  // namespace zkiui

// Works on a copy of the caller's state, so the rest of the chain runs from the handler after the
// current one without moving the caller's place. For example, with handlers A then B on a window,
// A calling this runs B and then the application target. Marking the caller's state makes runFrom
// return A's answer instead of going on to B again.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
  if (!callRef || !event) return paramErr;
  OpaqueEventHandlerCallRef rest = *callRef;
  rest.nextCalled = false;
  OSStatus r = runFrom(rest, event);
  callRef->nextCalled = true;
  return r;
}
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  return dispatch(event, target);
}
// Sent to the user focus, the same target that GetUserFocusEventTarget finds.
OSStatus ProcessHICommand(const HICommand* command) {
  if (!command) return paramErr;
  return sendCommand(GetUserFocusEventTarget(), command->commandID, command->attributes, nullptr,
                     command->menu.menuRef, command->menu.menuItemIndex);
}

// Answers a copy, so clearing the log afterwards does not change what the caller holds.
std::vector<ZKICommandRecord> ZKICommandLog() { return commandLog(); }
void ZKIClearCommandLog() { commandLog().clear(); }

// ---------------------------------------------------------------------------
// The main event queue and the run loop

struct OpaqueEventQueueRef {
  // Guards the event lists, the woken flag and the run loop's source list.
  std::mutex mutex;
  std::condition_variable cv;
  // Indexed by EventPriority, from low to high. popEvent takes from the highest non-empty list,
  // first in first out.
  std::deque<EventRef> events[3];  // by priority
  // Set by wake-ups and source signals so waitForWork returns. runSources clears it.
  bool woken = false;
  std::atomic<int> signalled{0};
};
struct OpaqueEventLoopRef {
  // Set by QuitEventLoop. RunCurrentEventLoop clears it when it answers eventLoopQuitErr.
  bool quit = false;
};

struct __CFRunLoop {};
struct __CFRunLoopSource : __CFObject {
  CFRunLoopSourceContext context = {};
  std::atomic<bool> signalled{false};
  std::atomic<bool> valid{true};
  CFTypeID typeID() const override;
  // The source owns the retained info and gives it back through the context's release callback
  // when it is destroyed.
  ~__CFRunLoopSource() override {
    if (context.release && context.info) context.release(context.info);
  }
};

namespace {
// The queue, loop and run loop are each created once and never deleted.
OpaqueEventQueueRef& mainQueue() {
  static OpaqueEventQueueRef* q = new OpaqueEventQueueRef();
  return *q;
}
OpaqueEventLoopRef& mainLoop() {
  static OpaqueEventLoopRef* l = new OpaqueEventLoopRef();
  return *l;
}
__CFRunLoop& theRunLoop() {
  static __CFRunLoop* r = new __CFRunLoop();
  return *r;
}
CFTypeID sourceTypeID() {
  static CFTypeID id = ZKICFRegisterType("CFRunLoopSource");
  return id;
}
// Sources added to the run loop (guarded by the queue's mutex).
std::vector<__CFRunLoopSource*>& sources() {
  static auto* v = new std::vector<__CFRunLoopSource*>();
  return *v;
}
}  // namespace

CFTypeID __CFRunLoopSource::typeID() const { return sourceTypeID(); }

// Modes are accepted but ignored: a source added in any mode runs on every turn.
const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

// There is one run loop, the main one, whichever thread asks.
CFRunLoopRef CFRunLoopGetCurrent(void) { return &theRunLoop(); }
CFRunLoopRef CFRunLoopGetMain(void) { return &theRunLoop(); }
// The flag is set under the mutex before notifying, so a waiter's predicate cannot miss it between
// its check and its wait.
void CFRunLoopWakeUp(CFRunLoopRef rl) {
  if (!rl) return;
  OpaqueEventQueueRef& q = mainQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.woken = true;
  }
  q.cv.notify_all();
}
// Only version 0 contexts are accepted. When there is a retain callback, its answer becomes the
// stored info.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex, CFRunLoopSourceContext* context) {
  if (!context || context->version != 0) return nullptr;
  __CFRunLoopSource* s = new __CFRunLoopSource();
  s->context = *context;
  if (s->context.retain && s->context.info) s->context.info = (void*)s->context.retain(s->context.info);
  return s;
}
// Adding a source twice does nothing. The run loop holds one retain on each source it lists.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode) {
  if (!rl || !source) return;
  OpaqueEventQueueRef& q = mainQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto& v = sources();
  if (std::find(v.begin(), v.end(), source) != v.end()) return;
  CFRetain(source);
  v.push_back(source);
}
// The release happens after the lock is dropped, so a destructor's release callback runs without
// the queue's mutex held.
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode) {
  if (!rl || !source) return;
  bool found = false;
  {
    OpaqueEventQueueRef& q = mainQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    auto& v = sources();
    auto it = std::find(v.begin(), v.end(), source);
    if (it != v.end()) {
      v.erase(it);
      found = true;
    }
  }
  if (found) CFRelease(source);
}
// The flag is atomic, so signalling from another thread needs no lock. The lock is taken only to
// set woken for the waiter.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
  if (!source) return;
  source->signalled.store(true);
  OpaqueEventQueueRef& q = mainQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.woken = true;
  }
  q.cv.notify_all();
}
// An invalidated source that runSources has already collected still skips its perform, because
// valid is checked again just before calling it.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  if (!source) return;
  source->valid.store(false);
  CFRunLoopRemoveSource(&theRunLoop(), source, kCFRunLoopCommonModes);
}
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) { return source && source->valid.load(); }

namespace zkiui {
// Drops events posted to a target that goes away. Their references are released only after the
// mutex is dropped.
void dropPostedEvents(EventTargetRef target) {
  std::vector<EventRef> dropped;
  {
    OpaqueEventQueueRef& q = mainQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto& d : q.events) {
      for (auto it = d.begin(); it != d.end();) {
        EventTargetRef to = nullptr;
        if (getParam(*it, kEventParamPostTarget, typeEventTargetRef, &to, sizeof to) && to == target) {
          dropped.push_back(*it);
          it = d.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  for (EventRef e : dropped) ReleaseEvent(e);
}
}  // namespace zkiui

EventQueueRef GetMainEventQueue(void) { return &mainQueue(); }
EventQueueRef GetCurrentEventQueue(void) { return &mainQueue(); }

// An out-of-range priority falls back to standard. The queue takes its own reference, so the
// caller still releases theirs.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (!queue || !event) return paramErr;
  if (priority < kEventPriorityLow || priority > kEventPriorityHigh) priority = kEventPriorityStandard;
  RetainEvent(event);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->events[priority].push_back(event);
  }
  queue->cv.notify_all();
  return noErr;
}
// Removes only the first occurrence found and releases the queue's reference to it.
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event) {
  if (!queue || !event) return paramErr;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    for (auto& d : queue->events) {
      auto it = std::find(d.begin(), d.end(), event);
      if (it != d.end()) {
        d.erase(it);
        found = true;
        break;
      }
    }
  }
  if (!found) return eventNotInQueueErr;
  ReleaseEvent(event);
  return noErr;
}
ItemCount GetNumEventsInQueue(EventQueueRef queue) {
  if (!queue) return 0;
  std::lock_guard<std::mutex> lock(queue->mutex);
  return queue->events[0].size() + queue->events[1].size() + queue->events[2].size();
}
// Events are gathered under the lock and released after it, so an event's destruction never runs
// with the mutex held.
OSStatus FlushEventQueue(EventQueueRef queue) {
  if (!queue) return paramErr;
  std::vector<EventRef> drop;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    for (auto& d : queue->events) {
      drop.insert(drop.end(), d.begin(), d.end());
      d.clear();
    }
  }
  for (EventRef e : drop) ReleaseEvent(e);
  return noErr;
}

// ---------------------------------------------------------------------------
// Timers

struct OpaqueEventLoopTimerRef {
  // An absolute time on the toolbox clock.
  EventTime fire = 0;
  // 0 makes a one-shot timer.
  EventTimerInterval interval = 0;
  EventLoopTimerUPP proc = nullptr;
  void* userData = nullptr;
  // Marked on removal. The timer is deleted by the next sweep that finds it not firing.
  bool removed = false;
  // Set while the procedure runs, so that a procedure removing its own timer does not have it
  // deleted under it.
  bool firing = false;
  // A one-shot that has fired, or one parked with a negative next fire time. It stays listed and
  // can be rescheduled.
  bool spent = false;
};

namespace {
// Timer times add up intervals in floating point; the clock counts whole
// microseconds. A timer due within half a microsecond is due.
const double kClockSlack = 5e-7;

std::vector<EventLoopTimerRef>& timers() {
  static auto* v = new std::vector<EventLoopTimerRef>();
  return *v;
}
// Deletes only removed timers that are not mid-fire. A timer removed by its own procedure goes at
// a later sweep.
void sweepTimers() {
  auto& v = timers();
  for (auto it = v.begin(); it != v.end();) {
    if ((*it)->removed && !(*it)->firing) {
      delete *it;
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}
// The earliest active timer due at or before the time, or null.
EventLoopTimerRef nextDue(EventTime until) {
  EventLoopTimerRef best = nullptr;
  for (EventLoopTimerRef t : timers()) {
    // The slack counts a timer due at 1000.0000004 as due at 1000.0.
    if (t->removed || t->spent || t->firing || t->fire > until + kClockSlack) continue;
    if (!best || t->fire < best->fire) best = t;
  }
  return best;
}
// The next fire time is advanced, or the one-shot marked spent, before the procedure runs. A
// procedure calling SetEventLoopTimerNextFireTime therefore has the last word.
void fire(EventLoopTimerRef t) {
  if (t->interval > 0) {
    t->fire += t->interval;
  } else {
    t->spent = true;
  }
  t->firing = true;
  if (t->proc) t->proc(t, t->userData);
  t->firing = false;
}
// The due list is taken before any timer fires, so timers installed or rescheduled by a procedure
// wait for the next turn.
int fireDueTimers() {
  int n = 0;
  EventTime now = GetCurrentEventTime();
  // Each due timer fires once per turn (a repeating timer that fell far
  // behind catches up one interval at a time over the following turns).
  std::vector<EventLoopTimerRef> due;
  for (EventLoopTimerRef t : timers())
    if (!t->removed && !t->spent && t->fire <= now + kClockSlack) due.push_back(t);
  std::sort(due.begin(), due.end(),
            [](EventLoopTimerRef a, EventLoopTimerRef b) { return a->fire < b->fire; });
  for (EventLoopTimerRef t : due) {
    // Checked again because an earlier procedure in this turn may have removed or rescheduled this
    // timer.
    if (t->removed || t->spent || t->firing) continue;
    fire(t);
    ++n;
  }
  sweepTimers();
  return n;
}
}  // namespace

// The loop must not be null but is otherwise unused. A negative interval becomes a one-shot. A
// delay of 0 is due on the next turn.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP timerProc,
                               void* userData, EventLoopTimerRef* outTimer) {
  if (outTimer) *outTimer = nullptr;
  if (!loop || !timerProc || fireDelay < 0) return paramErr;
  EventLoopTimerRef t = new OpaqueEventLoopTimerRef();
  t->fire = GetCurrentEventTime() + fireDelay;
  t->interval = interval > 0 ? interval : 0;
  t->proc = timerProc;
  t->userData = userData;
  timers().push_back(t);
  if (outTimer) *outTimer = t;
  return noErr;
}
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  auto& v = timers();
  // Unknown or already removed timers answer paramErr.
  if (!timer || std::find(v.begin(), v.end(), timer) == v.end() || timer->removed) return paramErr;
  timer->removed = true;
  sweepTimers();
  return noErr;
}
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  auto& v = timers();
  if (!timer || std::find(v.begin(), v.end(), timer) == v.end() || timer->removed) return paramErr;
  // A negative time parks the timer. A time of 0 or more counts from now and revives a spent
  // timer.
  if (nextFire < 0) {
    timer->spent = true;  // kEventDurationForever: never again
    return noErr;
  }
  timer->fire = GetCurrentEventTime() + nextFire;
  timer->spent = false;
  return noErr;
}

// ---------------------------------------------------------------------------
// The pump

namespace {
// Signalled sources are collected and retained under the lock. Their performs then run without it,
// so a perform may signal, add or remove sources.
int runSources() {
  std::vector<__CFRunLoopSource*> ready;
  {
    OpaqueEventQueueRef& q = mainQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.woken = false;
    for (__CFRunLoopSource* s : sources())
      if (s->signalled.exchange(false)) {
        CFRetain(s);
        ready.push_back(s);
      }
  }
  for (__CFRunLoopSource* s : ready) {
    if (s->valid.load() && s->context.perform) s->context.perform(s->context.info);
    CFRelease(s);
  }
  // The count of sources collected, whether or not they performed.
  return (int)ready.size();
}
EventRef popEvent() {
  OpaqueEventQueueRef& q = mainQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  for (int p = kEventPriorityHigh; p >= kEventPriorityLow; --p) {
    if (!q.events[p].empty()) {
      EventRef e = q.events[p].front();
      q.events[p].pop_front();
      return e;
    }
  }
  return nullptr;
}
// An event without a post target goes to the application. One posted to a target that is no longer
// live is dropped silently.
void dispatchPosted(EventRef e) {
  EventTargetRef target = nullptr;
  if (!getParam(e, kEventParamPostTarget, typeEventTargetRef, &target, sizeof target))
    target = &appTarget();
  if (target == &appTarget() || liveTarget(target)) dispatch(e, target);
}
// Called only as waitForWork's predicate, with the queue's mutex held. Due timers are not counted
// as work.
bool hasWork() {
  OpaqueEventQueueRef& q = mainQueue();
  if (q.woken) return true;
  for (auto& d : q.events)
    if (!d.empty()) return true;
  for (__CFRunLoopSource* s : sources())
    if (s->signalled.load()) return true;
  return false;
}
}  // namespace

namespace zkiui {
// One turn: signalled sources, due timers, every queued event (also those
// posted meanwhile, up to a bound), then pending window redraws.
int pumpOnce() {
  // The sum of sources run, timers fired and events dispatched. A turn that also redraws still
  // answers 0 when nothing else happened.
  int n = runSources();
  n += fireDueTimers();
  // The bound ends the turn if handlers keep posting new events forever.
  for (int guard = 0; guard < 100000; ++guard) {
    EventRef e = popEvent();
    if (!e) break;
    dispatchPosted(e);
    ReleaseEvent(e);
    ++n;
  }
  // Redraws come after the events, so several invalidations in one turn draw a window once.
  for (WindowRef w : windowsFrontToBack()) {
    if (liveWindow(w) && w->needsDraw) {
      w->needsDraw = false;
      drawWindow(w);
    }
  }
  return n;
}
// Waits in real time until there is work or the time passes.
bool waitForWork(double seconds) {
  // A negative time waits without end. Answers false when the time passed with no work. Timers due
  // on the toolbox clock do not end the wait.
  OpaqueEventQueueRef& q = mainQueue();
  std::unique_lock<std::mutex> lock(q.mutex);
  if (hasWork()) return true;
  if (seconds < 0) {
    q.cv.wait(lock, [] { return hasWork(); });
    return true;
  }
  return q.cv.wait_for(lock, std::chrono::duration<double>(seconds), [] { return hasWork(); });
}
// Also moves the clock back to its start, so each test sees the same times.
void resetEvents() {
  FlushEventQueue(&mainQueue());
  for (EventLoopTimerRef t : timers()) t->removed = true;
  sweepTimers();
  dropTargetHandlers(&appTarget());
  commandLog().clear();
  mainLoop().quit = false;
  gClockMicros.store(kClockStart);
}
}  // namespace zkiui

// Runs up to 1000 turns, stopping at the first turn that did nothing, and answers the total count.
int ZKIRunPendingEvents() {
  int total = 0;
  for (int i = 0; i < 1000; ++i) {
    int n = pumpOnce();
    total += n;
    if (n == 0) break;
  }
  return total;
}

namespace {
// The number of threads that have begun and not yet ended posting events.
std::atomic<int> gEventPosters{0};
}  // namespace

void ZKIEventPosterBegan(void) { gEventPosters.fetch_add(1); }
void ZKIEventPosterEnded(void) { gEventPosters.fetch_sub(1); }

// True while a poster is active, an event is queued, a source is signalled, or a timer is due by
// the toolbox clock.
bool ZKIEventsCanStillCome() {
  // The posters first: a poster posts before it ends, so once none is
  // counted, whatever they posted is in the queue (or was run).
  if (gEventPosters.load() > 0) return true;
  {
    OpaqueEventQueueRef& q = mainQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto& d : q.events)
      if (!d.empty()) return true;
    for (__CFRunLoopSource* s : sources())
      if (s->signalled.load()) return true;
  }
  EventTime now = GetCurrentEventTime();
  for (EventLoopTimerRef t : timers())
    if (!t->removed && !t->spent && !t->firing && t->fire <= now + kClockSlack) return true;
  return false;
}

// The timeout is real time. The toolbox clock does not move here, so timers fire only when already
// due. At the timeout, done is asked one last time.
bool ZKIRunEventsUntil(const std::function<bool()>& done, UInt32 timeoutMilliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    ZKIRunPendingEvents();
    if (done && done()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= end) return done ? done() : false;
    waitForWork(std::chrono::duration<double>(end - now).count());
  }
}

// Milliseconds become seconds, so 1500 advances 1.5 seconds.
void ZKIAdvanceClock(UInt32 milliseconds) { advanceClockSeconds(milliseconds / 1000.0); }

// Each timer due up to the target fires at its own time, with the clock set to that time and
// pending events run after it. For example, from 1000.0 with a timer due at 1000.25 repeating
// every 0.5, advancing 1 second fires it at 1000.25 and 1000.75, then sets the clock to 1001.0;
// the next time, 1001.25, is past the target.
void zkiui::advanceClockSeconds(double seconds) {
  EventTime target = GetCurrentEventTime() + (seconds > 0 ? seconds : 0);
  for (int guard = 0; guard < 1000000; ++guard) {
    EventLoopTimerRef t = nextDue(target);
    if (!t) break;
    // The clock never moves back: an overdue timer fires at the current time.
    if (t->fire > GetCurrentEventTime()) setClock(t->fire);
    fire(t);
    sweepTimers();
    ZKIRunPendingEvents();
  }
  setClock(target);
  ZKIRunPendingEvents();
}

EventLoopRef GetMainEventLoop(void) { return &mainLoop(); }
EventLoopRef GetCurrentEventLoop(void) { return &mainLoop(); }
CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop) {
  return loop ? (CFTypeRef)&theRunLoop() : nullptr;
}
// A pending quit answers eventLoopQuitErr at once. Work already waiting answers noErr without any
// wait. Otherwise it waits for the timeout, without end when negative and not at all when 0, then
// runs a final round.
OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  if (mainLoop().quit) {
    mainLoop().quit = false;
    return eventLoopQuitErr;
  }
  if (ZKIRunPendingEvents() > 0) return noErr;
  if (timeout != 0) waitForWork(timeout < 0 ? -1 : timeout);
  int n = ZKIRunPendingEvents();
  if (mainLoop().quit) {
    mainLoop().quit = false;
    return eventLoopQuitErr;
  }
  return n > 0 ? (OSStatus)noErr : (OSStatus)eventLoopTimedOutErr;
}
// The wake-up lets a loop waiting in waitForWork return and see the quit.
OSStatus QuitEventLoop(EventLoopRef loop) {
  if (!loop) return paramErr;
  loop->quit = true;
  CFRunLoopWakeUp(&theRunLoop());
  return noErr;
}
void RunApplicationEventLoop(void) {
  mainLoop().quit = false;
  while (!mainLoop().quit) RunCurrentEventLoop(kEventDurationForever);
  mainLoop().quit = false;
}
void QuitApplicationEventLoop(void) { QuitEventLoop(&mainLoop()); }
