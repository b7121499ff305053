/*
 * Runs one status query on a worker thread. The worker reports its start, queries the server
 * through UI_Statra::QueryMarlin into the shared records block, reports an error if no connection
 * was made, and then reports an update and its end. Each report goes through the ProgressLink to
 * StatraProgressHandler, which turns it into a custom Carbon event sent to the pane's window. On
 * the main thread, the handler installed on that window reads those events and runs the chasing
 * arrows or the error alert. When the thread is done, threadDone asks the handler to post the end
 * command, which fEnd can hold back, release or take back.
 */
#include "StatraThread.h"

#include <cstdio>
#include <new>

#include "CarbonCore/Misc.h"
#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CustomCarbonEvent.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/Dialogs.h"
#include "HIToolbox/MacWindows.h"
#include "MarlinText.h"
#include "UI_Panel.h"
#include "UI_Statra.h"
#include "UI_ZKIAlert.h"

namespace {

// kStatraStepDone is the step id of the worker's last update, sent just before its end.
enum { kStatraAlertFlags = 514, kStatraStepDone = 5 };

HICommand MakeCommand(UInt32 commandID, UInt32 attributes) {
  HICommand command = {};
  command.attributes = attributes;
  command.commandID = commandID;
  return command;
}

}  // namespace

// ---------------------------------------------------------------------------
// StatraProgressHandler

StatraProgressHandler::StatraProgressHandler(WindowRef window, void* data)
    : ProgressHandler(window, data), fHandlerRef(nullptr), fHandlerProc(nullptr), fArrows(nullptr),
      fEnd(kEventPriorityStandard) {
  // Without a window there is no handler and no arrows, and post later returns without sending
  // anything.
  if (!window) return;
  fHandlerProc = NewEventHandlerUPP(&StatraProgressHandler::EventProc);
  EventTypeSpec spec = {kStatraEventClass, kStatraEventKind};
  // If installation fails, the handler gets no arrows either. The UPP is still disposed by the
  // destructor.
  if (InstallEventHandler(GetWindowEventTarget(window), fHandlerProc, 1, &spec, this, &fHandlerRef) != noErr) {
    fHandlerRef = nullptr;
    return;
  }
  ControlRef place = FindControlInWindow(window, kStatraArrowsSignature, kStatraArrowsID);
  if (!place) return;
  Rect bounds;
  GetControlBounds(place, &bounds);
  fArrows = new (std::nothrow) UI_ChasingArrows(window, bounds, false, place, true, CFSTR(""));
}

// The queued end is taken back before the handler is removed, so no late event reaches this
// object.
StatraProgressHandler::~StatraProgressHandler() {
  // The pane goes: an end of its query still in the queue is nobody's.
  retractDone();
  if (fHandlerRef) RemoveEventHandler(fHandlerRef);
  fHandlerRef = nullptr;
  if (fHandlerProc) DisposeEventHandlerUPP(fHandlerProc);
  fHandlerProc = nullptr;
  delete fArrows;
  fArrows = nullptr;
}

void StatraProgressHandler::reset() { ProgressHandler::reset(); }

// Always returns 0, whether or not the event went out. The step id and the error code are narrowed
// to UInt32.
int StatraProgressHandler::post(UInt32 attributes, unsigned long id, bool withCode, unsigned long code) {
  WindowRef window = getWindow();
  if (!window) return 0;
  CustomCarbonEvent event(MakeCommand(kStatraProgressCommand, attributes), window, kStatraEventClass,
                          kStatraEventKind);
  UInt32 step = static_cast<UInt32>(id);
  event.addParameter(kStatraCodeParam, &step, sizeof(step), typeUInt32);
  if (withCode) {
    UInt32 error = static_cast<UInt32>(code);
    event.addParameter(kStatraErrorParam, &error, sizeof(error), typeUInt32);
  }
  event.send(nullptr, kEventPriorityStandard);
  return 0;
}

int StatraProgressHandler::startImp(unsigned long id, void*, int) {
  return post(kProgressStartCode, id, false, 0);
}

int StatraProgressHandler::updateImp(unsigned long id, void*, int) {
  return post(kProgressUpdateCode, id, false, 0);
}

int StatraProgressHandler::endImp(unsigned long id, void*, int) {
  return post(kProgressEndCode, id, false, 0);
}

int StatraProgressHandler::errorImp(unsigned long code, unsigned long id, void*, int) {
  return post(kProgressErrorCode, id, true, code);
}

void StatraProgressHandler::done() { fEnd.post(getWindow()); }

void StatraProgressHandler::retractDone() { fEnd.retract(); }

void StatraProgressHandler::holdBackDone() { fEnd.holdBack(); }

void StatraProgressHandler::letDoneCome() { fEnd.letCome(getWindow()); }

void StatraProgressHandler::StopProgress() {
  if (fArrows) fArrows->hide();
}

// The handler pointer is the userData registered by the constructor.
OSStatus StatraProgressHandler::EventProc(EventHandlerCallRef, EventRef event, void* handler) {
  if (!handler) return eventNotHandledErr;
  return static_cast<StatraProgressHandler*>(handler)->HandleProgressEvent(event);
}

OSStatus StatraProgressHandler::HandleProgressEvent(EventRef event) {
  HICommand command = {};
  // Events that do not carry the progress command are passed on to other handlers.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr,
                        &command) != noErr ||
      command.commandID != kStatraProgressCommand)
    return eventNotHandledErr;
  // Without arrows the event is consumed but nothing happens, not even the error alert.
  if (!fArrows) return noErr;
  UInt32 step = 0;
  GetEventParameter(event, kStatraCodeParam, typeUInt32, nullptr, sizeof(step), nullptr, &step);
  // The caption may be null; it is released at the end of the function.
  CFStringRef caption = ProgressHandler::getProgressString(step);
  switch (command.attributes) {
    case kProgressStartCode:
      if (caption) fArrows->setCaption(caption, true);
      fArrows->show();
      break;
    case kProgressEndCode:
      fArrows->hide();
      break;
    case kProgressUpdateCode:
      fArrows->setCaption(caption, true);
      break;
    case kProgressErrorCode: {
      SysBeep(1);
      // The alert takes over both texts.
      CFStringRef line1 = BidiString(CFSTR("IP_NOT_CONFIG"));
      CFStringRef line2 = BidiString(CFSTR("PRESS_OKAY"));
      UInt32 answer = 0;
      // TellUser is called only when the first text exists. Otherwise the second text is released
      // here, since no alert takes it over.
      if (line1) {
        answer = UI_ZKIAlert::TellUser(line1, line2, kStatraAlertFlags, getWindow(), nullptr, nullptr);
      } else if (line2) {
        CFRelease(line2);
      }
      // "Click OK to correct it": OK brings up the address dialog, as the
      // configure button does; Cancel gives up.
      if (answer == kHICommandOK && getWindow()) {
        CustomCarbonEvent configure(MakeCommand(kStatraConfigureCommand, 0), getWindow(), kEventClassCommand,
                                    kEventCommandProcess);
        configure.send(nullptr, kEventPriorityStandard);
      }
      break;
    }
    default:
      break;
  }
  if (caption) CFRelease(caption);
  return noErr;
}

// ---------------------------------------------------------------------------
// StatraThread

StatraThread::StatraThread(std::shared_ptr<StatraRecords> records, char const* address,
                           StatraProgressHandler* handler)
    : ZKIThread(nullptr, false), fRecords(std::move(records)), fAddress(), fLink(handler) {
  // A null address becomes an empty string; a longer one is cut to fit the buffer.
  snprintf(fAddress, sizeof(fAddress), "%s", address ? address : "");
}

StatraThread::~StatraThread() { cancel(); }

void* StatraThread::threadProc(void*) {
  fLink.startProgress(kProgressStepConnecting, nullptr, 0);
  if (fRecords) {
    UI_Statra::QueryMarlin(fAddress, fRecords.get(), &fLink);
    // A query that did not connect reports an error with code 0, which the handler turns into the
    // alert.
    if (!fRecords->connected) fLink.reportError(0, 0, nullptr, 0);
  }
  // The update and the end are reported even after an error, so the arrows are always hidden.
  fLink.updateProgress(kStatraStepDone, nullptr, 0);
  fLink.endProgress(0, nullptr, 0);
  // Everything the main thread reads is written: it may draw from now on.
  if (fRecords) {
    fRecords->finished = true;
    fRecords->SetQueryRunning(false);
  }
  return nullptr;
}

// A cancel request is passed to the progress link.
void StatraThread::cancelProc() { fLink.user_cancel(); }

void StatraThread::threadDone(void*) {
  // The cast holds because the link was built on the StatraProgressHandler given to the
  // constructor.
  fLink.withOwner([](ProgressHandler* owner) { static_cast<StatraProgressHandler*>(owner)->done(); });
}
