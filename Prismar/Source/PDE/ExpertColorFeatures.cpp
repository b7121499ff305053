#include "ExpertColorFeatures.h"

#include <cstring>
#include <new>

#include "Controls/PPDXPopupControl.h"
#include "CoreFoundation/CFString.h"
#include "ControlUtils.h"
#include "CustomCarbonEvent.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "MarlinText.h"
#include "PDE/PDEBundle.h"
#include "PPDXControls.h"
#include "PrismarBIDIItem.h"
#include "PrismarErrorCodes.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "UI_ChasingArrows.h"
#include "UI_ZKIAlert.h"
#include "ZKIPPD.h"

// ---------------------------------------------------- PrismarProgressHandler

PrismarProgressHandler::PrismarProgressHandler(WindowRef window, void* data)
    : ProgressHandler(window, data), mHandler(nullptr), mHandlerProc(nullptr), mArrows(nullptr), mError(0),
      mEnd(kEventPriorityHigh) {
  if (!window) return;
  mHandlerProc = NewEventHandlerUPP(&PrismarProgressHandler::EventProc);
  EventTypeSpec spec = {kPrismarEventClass, kPrismarEventKind};
  if (InstallEventHandler(GetWindowEventTarget(window), mHandlerProc, 1, &spec, this, &mHandler) != noErr) {
    mHandler = nullptr;
    return;
  }
  if (ControlRef place = FindControlInWindow(window, kPrismarArrowsSignature, 0)) {
    Rect bounds;
    GetControlBounds(place, &bounds);
    mArrows = new (std::nothrow) UI_ChasingArrows(window, bounds, false, nullptr, true, nullptr);
  }
}

PrismarProgressHandler::~PrismarProgressHandler() {
  // The pane no longer shows the fetch: an end of it still in the queue is
  // nobody's.
  retractDone();
  if (mHandler) RemoveEventHandler(mHandler);
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  delete mArrows;
}

OSStatus PrismarProgressHandler::EventProc(EventHandlerCallRef, EventRef event, void* self) {
  return static_cast<PrismarProgressHandler*>(self)->HandleProgressEvent(event);
}

OSStatus PrismarProgressHandler::HandleProgressEvent(EventRef event) {
  HICommand command;
  std::memset(&command, 0, sizeof(command));
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr,
                        &command) != noErr ||
      command.commandID != kPrismarProgressCommand)
    return eventNotHandledErr;
  if (!mArrows) return noErr;
  UInt32 step = 0;
  GetEventParameter(event, kPrismarEventParamCode, typeUInt32, nullptr, sizeof(step), nullptr, &step);
  CFStringRef text = ProgressHandler::getProgressString(step);
  switch (command.attributes) {
    case kProgressStartCode:
      mArrows->setCaption(text ? text : CFSTR("Contacting server ..."), true);
      mArrows->show();
      break;
    case kProgressEndCode:
      mArrows->hide();
      break;
    case kProgressUpdateCode:
      mArrows->setCaption(text ? text : CFSTR("Getting features..."), true);
      break;
    case kProgressErrorCode:
      // The error itself was kept when the worker reported it (errorImp):
      // the event may arrive after a newer fetch has started, whose error it
      // must not become.
      mArrows->hide();
      break;
    default:
      break;
  }
  if (text) CFRelease(text);
  return noErr;
}

int PrismarProgressHandler::post(UInt32 progressCode, unsigned long step, UInt32 errorCode) {
  WindowRef window = getWindow();
  if (!window) return 0;
  HICommand command;
  std::memset(&command, 0, sizeof(command));
  command.attributes = progressCode;
  command.commandID = kPrismarProgressCommand;
  CustomCarbonEvent event(command, window, kPrismarEventClass, kPrismarEventKind);
  UInt32 code = static_cast<UInt32>(step);
  event.addParameter(kPrismarEventParamCode, &code, sizeof(code), typeUInt32);
  if (progressCode == kProgressErrorCode)
    event.addParameter(kPrismarEventParamError, &errorCode, sizeof(errorCode), typeUInt32);
  event.send(nullptr, kEventPriorityHigh);
  return 0;
}

int PrismarProgressHandler::updateImp(unsigned long step, void*, int) {
  return post(kProgressUpdateCode, step, 0);
}

int PrismarProgressHandler::startImp(unsigned long step, void*, int) {
  return post(kProgressStartCode, step, 0);
}

int PrismarProgressHandler::endImp(unsigned long step, void*, int) { return post(kProgressEndCode, step, 0); }

int PrismarProgressHandler::errorImp(unsigned long code, unsigned long step, void*, int) {
  // Kept at once: the worker's end reads it before the main thread has seen
  // the event.
  mError.store(static_cast<UInt32>(code));
  return post(kProgressErrorCode, step, static_cast<UInt32>(code));
}

int PrismarProgressHandler::initImp() {
  mError.store(0);
  return 0;
}

void PrismarProgressHandler::reset() {
  ProgressHandler::reset();
  mError.store(0);
}

void PrismarProgressHandler::done() { mEnd.post(getWindow()); }

void PrismarProgressHandler::retractDone() { mEnd.retract(); }

void PrismarProgressHandler::holdBackDone() { mEnd.holdBack(); }

void PrismarProgressHandler::letDoneCome() { mEnd.letCome(getWindow()); }

void PrismarProgressHandler::StopProgress() {
  if (mArrows) mArrows->hide();
}

// ------------------------------------------------- ExpertColorFeaturesThread

namespace {

// A new[]'d copy of name; null for null and when no copy can be made.
char* CopyName(char const* name) {
  if (!name) return nullptr;
  char* copy = new (std::nothrow) char[std::strlen(name) + 1];
  if (copy) std::strcpy(copy, name);
  return copy;
}

}  // namespace

ExpertColorFeaturesThread::ExpertColorFeaturesThread(ZKIPPD* model, char const* serverName,
                                                     PrismarProgressHandler* handler)
    : ZKIThread(nullptr, false), mRunningFlag(true), mReports(handler != nullptr), mTaken(false), mLink(handler),
      mModel(model), mServerName(CopyName(serverName)), mNameLost(serverName && !mServerName), mList(nullptr),
      mError(0) {
  if (mModel) mModel->Retain();
}

ExpertColorFeaturesThread::~ExpertColorFeaturesThread() {
  cancel();
  delete mList;
  delete[] mServerName;
  if (mModel) mModel->Release();
}

void* ExpertColorFeaturesThread::threadProc(void*) {
  mLink.withOwner([](ProgressHandler* owner) { static_cast<PrismarProgressHandler*>(owner)->setError(0); });
  // Let go before it began: nothing to do.
  if (mLink.isCut()) return nullptr;
  UInt32 error = 0;
  if (mNameLost) {
    error = kPrismarMemoryErr;
  } else if (mServerName) {
    // The two-way list reads and changes the model through the link itself,
    // between its server calls.
    mList = ExpertColorFeatures::makeExpertList(mModel, mServerName, &mLink, error);
  } else if (!mLink.forOwner([this, &error] {
               mList = ExpertColorFeatures::makeExpertList(mModel, nullptr, nullptr, error);
             })) {
    error = kPrismarUserCancelErr;
  }
  mError.store(error);
  return nullptr;
}

void ExpertColorFeaturesThread::cancelProc() {
  // The fetch looks at the link at each progress step. The running flag
  // stays set until the fetch is really over (threadDone): until then the
  // worker may still change the list and the model.
  if (mRunningFlag.load()) mLink.user_cancel();
}

void ExpertColorFeaturesThread::threadDone(void*) {
  if (mLink.isCut()) {
    // Let go: nobody takes the list; it goes now, and its server
    // connection with it.
    delete mList;
    mList = nullptr;
  }
  // The flag is cleared before 'ZKFe' goes out, so that the main thread,
  // acting on it, finds the fetch over and its list ready.
  bool linked = mLink.withOwner([this](ProgressHandler* owner) {
    PrismarProgressHandler* handler = static_cast<PrismarProgressHandler*>(owner);
    if (handler->getError() != 0) mError.store(handler->getError());
    mRunningFlag.store(false);
    handler->done();
  });
  if (!linked) mRunningFlag.store(false);
}

bool ExpertColorFeaturesThread::takeResult(PrismarItemList*& list, UInt32& error) {
  if (mTaken || stillRunning()) return false;
  mTaken = true;
  list = mList;
  mList = nullptr;
  error = mError.load();
  return true;
}

// ------------------------------------------------------- ExpertColorFeatures

ExpertColorFeatures::ExpertColorFeatures(ZKIPPD* model, bool twoWay, char const* serverName, bool refreshNow,
                                         bool async, PrismarProgressHandler* handler)
    : mExpertList(nullptr), mPaneList(nullptr), mServerName(nullptr), mModel(nullptr),
      mExpertCursor(nullptr), mPaneCursor(nullptr), mWorker(nullptr), mHandler(handler), mError(0),
      mAsync(async), mDeviceLinkAvailable(false) {
  if (!model) {
    mError.store(kPrismarPPDInitErr);
    return;
  }
  unsigned long error = verifyExpertColor(model);
  if (error != 0) {
    mError.store(static_cast<UInt32>(error));
    return;
  }
  mPaneList = new (std::nothrow) PrismarPaneItemList(model);
  updatePrismarSettings(model, twoWay, serverName, refreshNow);
}

ExpertColorFeatures::~ExpertColorFeatures() {
  cancelExpertColorFeaturesAsync();
  delete mPaneList;
  delete mExpertList;
  delete[] mServerName;
}

unsigned long ExpertColorFeatures::verifyExpertColor(ZKIPPD* model) {
  PrismarPPDItemList trial(model, true, nullptr);
  if (trial.isValid()) return 0;
  return trial.getPrismarErr() ? trial.getPrismarErr() : static_cast<unsigned long>(kPrismarNotSupportedErr);
}

void ExpertColorFeatures::updatePrismarSettings(ZKIPPD* model, bool twoWay, char const* serverName, bool refresh) {
  if (model) setPPD(model);
  char const* name = serverName && twoWay ? serverName : nullptr;
  if (refresh && mAsync) {
    requestFetch(name);
    return;
  }
  setServerName(name);
  if (refresh) refreshFeatures(nullptr);
}

namespace {

bool SameServer(char const* a, char const* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

void ExpertColorFeatures::requestFetch(char const* name) {
  if (fetchIsRunning()) {
    // The fetch under way serves when its settings are the ones asked for
    // and its end is heard of (a worker without a progress handler posts
    // no 'ZKFe').
    if (mWorker->reports() && SameServer(mServerName, name)) return;
    settleFetch();
  }
  replaceServerName(name);
  getExpertColorFeaturesAsync(nullptr);
}

bool ExpertColorFeatures::collectFinishedWorker() {
  if (!mWorker || mWorker->stillRunning()) return false;
  takeFinishedFetch();
  // Its fetch is over: the join does not wait.
  delete mWorker;
  mWorker = nullptr;
  return true;
}

void ExpertColorFeatures::takeFinishedFetch() {
  PrismarItemList* list = nullptr;
  UInt32 error = 0;
  if (!mWorker || !mWorker->takeResult(list, error)) return;
  resetFeatures();
  mExpertList = list;
  mError.store(error);
}

void ExpertColorFeatures::settleFetch() {
  if (!mWorker) return;
  if (mWorker->stillRunning() && !mWorker->asksServer()) {
    // The PPD's list: memory work only.
    mWorker->join(nullptr);
  }
  if (collectFinishedWorker()) return;
  cancelExpertColorFeaturesAsync();
}

void ExpertColorFeatures::setPPD(ZKIPPD* model) {
  // A fetch on the old model is over or let go: it touches no model from
  // here on.
  settleFetch();
  mModel = model;
  resetFeatures();
  mDeviceLinkAvailable = false;
  if (model && model->GetControls()) {
    PointerList& all = model->GetControls()->AllControls();
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
      PPDXControl* control = static_cast<PPDXControl*>(*it);
      if (control && control->Type() == kSpecialOptionControl && control->Keyword() &&
          std::strcmp(control->Keyword(), "*DeviceLink") == 0) {
        mDeviceLinkAvailable = true;
        break;
      }
    }
  }
}

void ExpertColorFeatures::setServerName(char const* name) {
  settleFetch();
  replaceServerName(name);
}

void ExpertColorFeatures::replaceServerName(char const* name) {
  char* copy = CopyName(name);
  delete[] mServerName;
  mServerName = copy;
  resetFeatures();
}

PrismarItemList* ExpertColorFeatures::makeExpertList(ZKIPPD* model, char const* serverName,
                                                     ProgressHandler* handler, UInt32& error) {
  error = 0;
  PrismarItemList* list = nullptr;
  if (serverName)
    list = new (std::nothrow) PrismarBIDIItemList(model, serverName, handler, true);
  else
    list = new (std::nothrow) PrismarPPDItemList(model, true, nullptr);
  if (list && !list->isValid()) {
    // The failed list's error is kept for getPrismarErr().
    error = static_cast<UInt32>(list->getPrismarErr());
    delete list;
    list = nullptr;
  }
  return list;
}

PrismarItemList* ExpertColorFeatures::refreshFeatures(PrismarProgressHandler* handler) {
  resetFeatures();
  UInt32 error = 0;
  mExpertList = makeExpertList(mModel, mServerName, handler, error);
  mError.store(error);
  return mExpertList;
}

bool ExpertColorFeatures::fetchIsRunning() const { return mWorker && mWorker->stillRunning(); }

bool ExpertColorFeatures::servesSettings(char const* name, bool heard) {
  if (!SameServer(mServerName, name)) return false;
  if (fetchIsRunning()) return heard && mWorker->reports();
  takeFinishedFetch();
  return mExpertList != nullptr;
}

void ExpertColorFeatures::waitForFetch() {
  if (mWorker && mWorker->isStarted()) mWorker->join(nullptr);
  takeFinishedFetch();
}

int ExpertColorFeatures::getExpertColorFeaturesAsync(PrismarProgressHandler* handler) {
  mError.store(0);
  if (fetchIsRunning()) return 0;
  if (mWorker) cancelExpertColorFeaturesAsync();
  if (handler) mHandler = handler;
  if (mHandler) {
    // The end of an earlier fetch that still waits in the queue is not
    // this one's: the end that counts is the new fetch's.
    mHandler->retractDone();
    mHandler->reset();
  }
  // The old list goes here, before the worker starts.
  resetFeatures();
  mWorker = new (std::nothrow) ExpertColorFeaturesThread(mModel, mServerName, mHandler);
  if (!mWorker) {
    mError.store(kPrismarMemoryErr);
    return 0;
  }
  if (mWorker->run() != 0) {
    delete mWorker;
    mWorker = nullptr;
    mError.store(kPrismarGeneralErr);
  }
  return 0;
}

void ExpertColorFeatures::cancelExpertColorFeaturesAsync() {
  if (!mWorker) return;
  takeFinishedFetch();
  // Never waited for: a worker still on the server ends on its own.
  ZKIThread::letGo(mWorker);
  mWorker = nullptr;
}

PrismarItemList* ExpertColorFeatures::getExpertColorFeatures() {
  if (fetchIsRunning()) return nullptr;
  takeFinishedFetch();
  return mExpertList;
}

bool ExpertColorFeatures::isValid() {
  if (fetchIsRunning()) return false;
  takeFinishedFetch();
  if (!mExpertList) return false;
  return mExpertList->isValid();
}

unsigned long ExpertColorFeatures::getPrismarErr() {
  if (!fetchIsRunning()) takeFinishedFetch();
  UInt32 error = mError.load();
  if (error) return error;
  if (fetchIsRunning() || !mExpertList) return 0;
  return mExpertList->getPrismarErr();
}

void ExpertColorFeatures::resetFeatures() {
  delete mExpertList;
  mExpertList = nullptr;
  mExpertCursor = nullptr;
}

bool ExpertColorFeatures::setFeaturesToDefaults() {
  PrismarItemList* list = getExpertColorFeatures();
  if (!list) return false;
  list->setToDefaults();
  return true;
}

// ---------------------------------------------------------------- walks

PrismarItem* ExpertColorFeatures::FirstExpertColorItem() {
  PrismarItemList* list = getExpertColorFeatures();
  mExpertCursor = list ? list->firstItem() : nullptr;
  return mExpertCursor;
}

PrismarItem* ExpertColorFeatures::NextExpertColorItem() {
  if (fetchIsRunning()) return nullptr;
  mExpertCursor = PrismarItemList::nextItem(mExpertCursor);
  return mExpertCursor;
}

PrismarItem* ExpertColorFeatures::PrevItem() {
  if (fetchIsRunning()) return nullptr;
  if (mExpertCursor) mExpertCursor = static_cast<PrismarItem*>(mExpertCursor->getPrev());
  return mExpertCursor;
}

PrismarItem* ExpertColorFeatures::getCurrentExpertColorItem() {
  PrismarItemList* list = getExpertColorFeatures();
  if (!list) return nullptr;
  mExpertCursor = mExpertCursor ? PrismarItemList::nextItem(mExpertCursor) : list->firstItem();
  return mExpertCursor;
}

PrismarItem* ExpertColorFeatures::FirstPrismarItem() {
  mPaneCursor = mPaneList ? mPaneList->firstItem() : nullptr;
  return mPaneCursor;
}

PrismarItem* ExpertColorFeatures::NextPrismarItem() {
  mPaneCursor = PrismarItemList::nextItem(mPaneCursor);
  return mPaneCursor;
}

PrismarItem* ExpertColorFeatures::getCurrentPrismarItem() {
  if (!mPaneList) return nullptr;
  mPaneCursor = mPaneCursor ? PrismarItemList::nextItem(mPaneCursor) : mPaneList->firstItem();
  return mPaneCursor;
}

bool ExpertColorFeatures::summaryLine(PrismarItem* item, CFMutableStringRef title, CFMutableStringRef value) {
  if (!item) return false;
  CFStringRef name = nullptr;
  CFStringRef text = nullptr;
  bool enabled = false;
  if (!item->getFeatureSummaryInfo(name, text, enabled)) return false;
  if (title && name) CFStringReplaceAll(title, name);
  if (value && text) CFStringReplaceAll(value, text);
  if (name) CFRelease(name);
  if (text) CFRelease(text);
  return true;
}

bool ExpertColorFeatures::getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
  more = false;
  if (!getExpertColorFeatures()) return false;
  // An option without a choice sends nothing and has no line; the ones
  // after it still do.
  while (PrismarItem* item = getCurrentExpertColorItem()) {
    if (!summaryLine(item, title, value)) continue;
    twoWaySummary(item, value);
    return true;
  }
  return false;
}

void ExpertColorFeatures::twoWaySummary(PrismarItem* item, CFMutableStringRef value) {
  PrismarBIDIItem* bidi = dynamic_cast<PrismarBIDIItem*>(item);
  if (!bidi) return;
  PPDCode code;
  if (!value || !sendsPPDCode(bidi, code) || !code.popup || !code.option) return;
  PrismarPPDItem sent(code.popup);
  CFStringRef sentName = CreateApplicationString(sent.getNthItemName(static_cast<int>(sent.getValueByKeyword(code.option))));
  if (sentName) {
    CFStringReplaceAll(value, sentName);
    CFRelease(sentName);
  }
}

bool ExpertColorFeatures::getPrismarPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
  more = false;
  if (!mPaneList) return false;
  while (PrismarItem* item = getCurrentPrismarItem())
    if (summaryLine(item, title, value)) return true;
  return false;
}

// ------------------------------------------------------------- PostScript

namespace {

// The popup's code for one of its options, measured (-S) without a buffer,
// written only when the buffer holds it (+S).
long PopupOptionCode(PPDXPopupControl* popup, char const* option, unsigned char* buffer, int length) {
  long size = popup->GetKeywordPSData(option, nullptr);
  if (size <= 0) return 0;
  if (!buffer) return -size;
  if (length >= size) popup->GetKeywordPSData(option, buffer);
  return size;
}

}  // namespace

PPDXPopupControl* ExpertColorFeatures::ppdPopupOf(PrismarBIDIItem* item) {
  PrismarBIDIItemList* list = dynamic_cast<PrismarBIDIItemList*>(mExpertList);
  if (!item || !list) return nullptr;
  SInt32 index = ExpertColorKeywords::findPrismarKeywordIdx(item->getFeatureKeyword());
  return index > 0 ? dynamic_cast<PPDXPopupControl*>(list->getIndexPPDControl(index)) : nullptr;
}

bool ExpertColorFeatures::sendsPPDCode(PrismarItem* item, PPDCode& code) {
  code = PPDCode();
  PrismarBIDIItem* bidi = dynamic_cast<PrismarBIDIItem*>(item);
  if (!bidi || !isBidiKeyword(bidi->getBidiFeatureKeyword())) return false;
  PPDXPopupControl* own = ppdPopupOf(bidi);

  if (!bidi->isSpecialBidiKeyword()) {
    // The PPD's own code for the server's choice, else for the PPD's
    // choice; without the PPD's popup nothing is sent.
    code.popup = own;
    if (!own) return true;
    char const* chosen = bidi->getValueKeyword();
    PrismarPPDItem ppdItem(own);
    code.option = chosen && ppdItem.getValueByKeyword(chosen) ? chosen : ppdItem.getValueKeyword();
    return true;
  }

  // The media-defined profile and the server's default are choices of the
  // PPD's own popup (the server's list has neither): when one of them is
  // chosen there, that popup's code goes out instead of the server's
  // profile.
  if (!own || ExpertColorKeywords::findPrismarKeywordIdx(bidi->getFeatureKeyword()) != kPrismarOutProfileIdx)
    return false;
  if (own->GetKeywordPSData("DEFAULT_MEDIA", nullptr) == 0 || own->GetKeywordPSData("ZKOutProfileDEF", nullptr) == 0)
    return false;
  for (char const* choice : {"DEFAULT_MEDIA", "ZKOutProfileDEF"}) {
    if (!own->IsKeywordSelected(choice)) continue;
    code.popup = own;
    code.option = choice;
    return true;
  }
  return false;
}

long ExpertColorFeatures::twoWayPostScript(PrismarItem* item, unsigned char* buffer, int length, bool& handled) {
  PPDCode code;
  handled = sendsPPDCode(item, code);
  if (!handled || !code.popup || !code.option) return 0;
  return PopupOptionCode(code.popup, code.option, buffer, length);
}

long ExpertColorFeatures::getPostscriptFeatureData(unsigned char* buffer, int length, bool advance) {
  if (!getExpertColorFeatures()) return 0;
  PrismarItem* item = getCurrentExpertColorItem();
  if (!item) return 0;
  bool handled = false;
  long result = twoWayPostScript(item, buffer, length, handled);
  if (!handled) result = item->getFeaturePostScript(buffer, length);
  if (result < 0 && !advance) PrevItem();
  return result;
}

// ------------------------------------------------------------ device links

namespace {
// A long name keeps its start, cut after a whole character.
char const* LinkNameInto(CFStringRef name, char* buffer) {
  if (!name) return nullptr;
  CopySystemText(buffer, 256, name);
  return buffer;
}
}  // namespace

char const* ExpertColorFeatures::RGBSeparationDeviceLinkExists(PrismarItem* rgb, PrismarItem* out) {
  static char buffer[256];
  PrismarBIDIItemList* list = dynamic_cast<PrismarBIDIItemList*>(getExpertColorFeatures());
  if (!rgb || !out || !list) return nullptr;
  return LinkNameInto(list->RGBDeviceLinkExists(dynamic_cast<PrismarPPDItem*>(rgb), dynamic_cast<PrismarPPDItem*>(out)),
                      buffer);
}

char const* ExpertColorFeatures::CYMKSimulationDeviceLinkExists(PrismarItem* sim, PrismarItem* out) {
  static char buffer[256];
  PrismarBIDIItemList* list = dynamic_cast<PrismarBIDIItemList*>(getExpertColorFeatures());
  if (!sim || !out || !list) return nullptr;
  return LinkNameInto(
      list->CMYKDeviceLinkExists(dynamic_cast<PrismarPPDItem*>(sim), dynamic_cast<PrismarPPDItem*>(out)), buffer);
}

// ------------------------------------------------------------ PrismarErrors

CFStringRef PrismarErrors::PrismarErrorString(unsigned long code) {
  char const* key = PrismarErrorKey(code);
  if (!key) return nullptr;
  CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingASCII);
  if (!keyString) return nullptr;
  CFStringRef text = PrismarErrorString(keyString);
  CFRelease(keyString);
  return text;
}

CFStringRef PrismarErrors::PrismarErrorString(CFStringRef key) {
  if (!key) return nullptr;
  return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("PrismarErr"));
}

void PrismarErrors::ReportPrismarError(unsigned long code, WindowRef parent) {
  CFStringRef text = PrismarErrorString(code);
  // A code without text would use the text of code 101 as a format, and
  // 101 has none either: no alert.
  if (!text) return;
  UI_ZKIAlert::TellUser(text, 1, parent, nullptr);
  CFRelease(text);
}
