/*
 * Helpers for a pane's initialize and sync. GetPPDFile resolves the current printer's PPD to a URL
 * and a file reference. SetupPPD passes that URL and the printer list from the bundle's Contents
 * folder to a new ZKIPPD. A PointerList whose address is stored as a Gestalt value shares models
 * across the process: InstallSharedPPDManager appends and retains, GetSharedPPDManager hands out
 * the newest entry, and ReleasePPDManager releases every entry once. The remaining functions
 * centre a control in its parent and add or remove a command handler that passes every event on.
 */
#include "PDEUtils.h"

#include <cstdint>
#include <new>

#include "CarbonCore/Gestalt.h"
#include "CarbonCore/Resources.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "PDEBundle.h"
#include "PointerList.h"
#include "PropertyListFile.h"
#include "ZKIPPD.h"

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref) {
  // url is cleared first, so it is null on every failure path.
  url = nullptr;
  PMPrinter printer = nullptr;
  OSStatus err = PMSessionGetCurrentPrinter(session, &printer);
  if (err != noErr) return err;
  CFURLRef found = nullptr;
  err = PMPrinterCopyDescriptionURL(printer, kPMPPDDescriptionType, &found);
  if (err != noErr) return err;
  // Success with no URL is reported as fnfErr.
  if (!found) return fnfErr;
  // A URL that names no existing file is released and reported as fnfErr.
  if (!CFURLGetFSRef(found, &ref)) {
    CFRelease(found);
    return fnfErr;
  }
  // The URL's reference passes to the caller only here.
  url = found;
  return noErr;
}

ZKIPPD* SetupPPD(PMPrintSession session, CFStringRef bundleID) {
  CFURLRef url = nullptr;
  FSRef ref;
  if (GetPPDFile(session, url, ref) != noErr) return nullptr;
  CFURLRef contents = CreatePDEContentsURL(bundleID);
  if (!contents) {
    CFRelease(url);
    return nullptr;
  }
  ZKIPPD* ppd = nullptr;
  {
    // The block ends the printer list's life before contents and url are released.
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    if (printers.Valid()) {
      _PARSE_OPTIONS_ options = kParseAll;
      // nothrow makes a failed allocation return null instead of throwing.
      ppd = new (std::nothrow) ZKIPPD(url, options, printers.Get());
      if (ppd && ppd->IsValidPrinterName()) (void)ppd->IsValidPPD();
    }
  }
  CFRelease(contents);
  CFRelease(url);
  return ppd;
}

OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket) {
  if (!ticket) return paramErr;
  *ticket = nullptr;
  CFTypeRef data = nullptr;
  OSStatus err = PMSessionGetDataFromSession(session, key, &data);
  if (err != noErr) return err;
  SInt32 value = 0;
  // The value must be a CFNumber that fits in SInt32. It is sign-extended through intptr_t into
  // the handle, so the number 4096 becomes the handle 0x1000.
  if (!data || CFGetTypeID(data) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &value))
    return kPMInvalidValue;
  *ticket = reinterpret_cast<PMTicketRef>(static_cast<intptr_t>(value));
  return noErr;
}

// The destructor restores this file on every exit path, early returns included.
SaveRestoreResFile::SaveRestoreResFile() : mSaved(CurResFile()) {}

SaveRestoreResFile::~SaveRestoreResFile() { UseResFile(mSaved); }

// ---- Shared model list -----------------------------------------------------

static PointerList* SharedList(OSErr* error = nullptr) {
  intptr_t value = 0;
  // The list's address is kept as the Gestalt value itself; gestaltUndefSelectorErr means no list
  // was ever registered.
  OSErr err = Gestalt(kZKISharedPPDSelector, &value);
  if (error) *error = err;
  if (err != noErr) return nullptr;
  return reinterpret_cast<PointerList*>(value);
}

bool InstallSharedPPDManager(ZKIPPD* ppd) {
  if (!ppd) return false;
  OSErr err = noErr;
  PointerList* list = SharedList(&err);
  // Any Gestalt error other than an undefined selector stops here, before the list is touched.
  if (err != noErr && err != gestaltUndefSelectorErr) return false;
  if (list) {
    // PushBack answers End when it cannot append.
    if (list->PushBack(ppd) == list->End()) return false;
  } else {
    list = new (std::nothrow) PointerList;
    if (!list) return false;
    if (list->PushBack(ppd) == list->End()) {
      delete list;
      return false;
    }
    intptr_t value = reinterpret_cast<intptr_t>(list);
    // A selector that does not exist is created; a selector that exists but holds no list, so the
    // value is zero, is overwritten.
    OSErr registered = err == gestaltUndefSelectorErr ? NewGestaltValue(kZKISharedPPDSelector, value)
                                                      : ReplaceGestaltValue(kZKISharedPPDSelector, value);
    // If registration fails the new list is deleted and the model is not retained.
    if (registered != noErr) {
      delete list;
      return false;
    }
  }
  // The retain happens only once the model is in the list; it is the list's reference.
  ppd->Retain();
  return true;
}

ZKIPPD* GetSharedPPDManager() {
  PointerList* list = SharedList();
  // Back is the most recently installed model.
  if (!list || list->Empty()) return nullptr;
  // Only the returned model gains a reference: it is the caller's.
  ZKIPPD* last = static_cast<ZKIPPD*>(list->Back());
  if (last) last->Retain();
  return last;
}

void ReleasePPDManager() {
  PointerList* list = SharedList();
  if (!list) return;
  // One pass: each entry is released once; the walk goes on after an entry
  // that its release deleted.
  PointerListItr it = list->Begin();
  while (it != list->End()) {
    ZKIPPD* ppd = static_cast<ZKIPPD*>(*it);
    // Release answers true when the model deleted itself; Erase then gives the next position. A
    // surviving entry stays in the list with one fewer reference.
    if (ppd && ppd->Release())
      it = list->Erase(it);
    else
      ++it;
  }
  // The list is deleted only after it has been unregistered, so Gestalt never holds the address of
  // a deleted list. An empty list that cannot be unregistered stays registered.
  if (list->Empty() && DeleteGestaltValue(kZKISharedPPDSelector) == noErr) delete list;
}

// ---- Pane helpers ----------------------------------------------------------

OSStatus MyEmbedControl(ControlRef parent, ControlRef control) {
  if (!parent || !control) return paramErr;
  Rect outer = {0, 0, 0, 0};
  Rect inner = {0, 0, 0, 0};
  GetControlBounds(parent, &outer);
  GetControlBounds(control, &inner);
  // Both bounds are read before embedding, and the new bounds are set after it.
  OSStatus status = EmbedControl(control, parent);
  if (status != noErr) return status;
  int width = inner.right - inner.left;
  int height = inner.bottom - inner.top;
  Rect centred;
  // Integer halving centres the control: a parent from 0 to 200 and a 50-wide control give left 75
  // and right 125. A control wider than its parent starts before the parent's left edge.
  centred.left = static_cast<SInt16>(outer.left + (outer.right - outer.left - width) / 2);
  centred.top = static_cast<SInt16>(outer.top + (outer.bottom - outer.top - height) / 2);
  centred.right = static_cast<SInt16>(centred.left + width);
  centred.bottom = static_cast<SInt16>(centred.top + height);
  SetControlBounds(control, &centred);
  return noErr;
}

static OSStatus MyHelpEventHandler(EventHandlerCallRef, EventRef event, void*) {
  HICommand command = {};
  // If the command cannot be read, nothing is printed.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr,
                        &command) == noErr &&
      command.commandID == kPDEHelpCommand)
    MyDebugMessage("MyHelpEventHandler: help command", eventNotHandledErr);
  return eventNotHandledErr;
}

OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handler, EventHandlerUPP* handlerUPP) {
  if (!window || !handler || !handlerUPP) return paramErr;
  *handler = nullptr;
  // An existing routine is reused, so repeated installs share one routine.
  if (!*handlerUPP) *handlerUPP = NewEventHandlerUPP(&MyHelpEventHandler);
  if (!*handlerUPP) return memFullErr;
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  // The handler receives no user data.
  return InstallWindowEventHandler(window, *handlerUPP, GetEventTypeCount(kEvents), kEvents, nullptr, handler);
}

void MyRemoveHelpEventHandler(EventHandlerRef* handler, EventHandlerUPP* handlerUPP) {
  // Each pointer may be null on its own; whatever is given is disposed of and left null.
  if (handler) {
    if (*handler) RemoveEventHandler(*handler);
    *handler = nullptr;
  }
  if (handlerUPP) {
    if (*handlerUPP) DisposeEventHandlerUPP(*handlerUPP);
    *handlerUPP = nullptr;
  }
}
