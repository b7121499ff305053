// The worker of the printer-information pane's status query and its
// progress reporting: the worker posts progress events (class 'ZKPI', kind
// 'ZKTy') to the pane's window, whose handler runs the chasing arrows and
// the error alert on the main thread, and the command 'ZKFe' at its end.
#pragma once

#include <memory>

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/CarbonEvents.h"
#include "ProgressHandler.h"
#include "UI_ChasingArrows.h"
#include "UI_Statra.h"
#include "ZKIThread.h"

enum : UInt32 {
  kStatraEventClass = ZKI_FOURCC('Z', 'K', 'P', 'I'),
  kStatraEventKind = ZKI_FOURCC('Z', 'K', 'T', 'y'),
  kStatraProgressCommand = ZKI_FOURCC('t', 'A', 'p', 'p'),
  kStatraFetchDoneCommand = kFetchEndCommand,
  kStatraCodeParam = ZKI_FOURCC('k', 'c', 'o', 'd'),
  kStatraErrorParam = ZKI_FOURCC('k', 'e', 'r', 'c')
};

class StatraProgressHandler : public ProgressHandler {
 public:
  // With a window: the progress-event handler on it and, when the window
  // has the control {'arro', 1}, hidden chasing arrows in its place.
  StatraProgressHandler(WindowRef window, void* data);
  ~StatraProgressHandler() override;

  void reset() override;
  // Posts the command 'ZKFe' to the window (the worker's end), unless the
  // ends are held back: then it is owed, and letDoneCome() posts it.
  void done();
  // Takes the last end posted back while it waits in the queue, and drops
  // an end owed: its query was let go, and whoever waits for the pane's
  // answer waits for the next query's end. For the owner, once the worker
  // can post no more.
  void retractDone();
  // Holds the ends back: one waiting in the queue is taken out, and one
  // the worker reports meanwhile is not posted, until letDoneCome() posts
  // it. For the owner, around the address dialog, which may stop the
  // query (its end is then taken back for good).
  void holdBackDone();
  void letDoneCome();
  void StopProgress();

  UI_ChasingArrows* Arrows() const { return fArrows; }

  static OSStatus EventProc(EventHandlerCallRef callRef, EventRef event, void* handler);

 protected:
  int updateImp(unsigned long id, void* data, int value) override;
  int startImp(unsigned long id, void* data, int value) override;
  int endImp(unsigned long id, void* data, int value) override;
  int errorImp(unsigned long code, unsigned long id, void* data, int value) override;
  int initImp() override { return 0; }

 private:
  int post(UInt32 attributes, unsigned long id, bool withCode, unsigned long code);
  OSStatus HandleProgressEvent(EventRef event);

  EventHandlerRef fHandlerRef;
  EventHandlerUPP fHandlerProc;
  UI_ChasingArrows* fArrows;
  // The worker posts its end while the owner may hold it back or take it.
  FetchEndPost fEnd;
};

// The worker of one status query. It works only on what it holds itself:
// a copy of the server address and the records block it shares with the
// pane's drawing object, and it reports through a link to the pane's
// progress handler; so a worker let go when the pane goes (ZKIThread::letGo)
// runs to its end on its own and posts nothing more to the pane's window.
class StatraThread : public ZKIThread {
 public:
  // Not started: the owner calls run().
  StatraThread(std::shared_ptr<StatraRecords> records, char const* address, StatraProgressHandler* handler);
  // Cancels and joins the worker.
  ~StatraThread() override;

  void* threadProc(void* arg) override;
  void cancelProc() override;
  void threadDone(void* arg) override;

 protected:
  void cutOwner() override { fLink.cut(); }

 private:
  std::shared_ptr<StatraRecords> fRecords;
  char fAddress[kStatraAddressSize];
  ProgressLink fLink;
};
