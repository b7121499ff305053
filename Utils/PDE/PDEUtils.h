// Helpers of a pane's initialize and sync: the current printer's PPD, the
// parse of a new model, the guard of the current resource file, the
// process-wide list through which panes of one process share a model, and
// the placing of a control in the dialog's pane and a watch for help.
#pragma once

#include "CarbonCore/Files.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PrintCore/PrintCore.h"

class ZKIPPD;

// The URL of the current printer's PPD (the caller releases it) and its
// file reference. 0; -43 when the URL names no file; else the print
// manager's result. url is null on failure.
OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref);
// A new model parsed from the current printer's PPD (owned by the caller),
// or null without PPD or without the bundle's list of accepted printers.
ZKIPPD* SetupPPD(PMPrintSession session, CFStringRef bundleID);
// A ticket whose handle the session keeps as a number under the key. *ticket
// is null first; -30889 when the value is not a 32-bit number.
OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket);

// Keeps the current resource file and makes it current again when it goes.
class SaveRestoreResFile {
public:
  SaveRestoreResFile();
  ~SaveRestoreResFile();
  SInt16 Saved() const { return mSaved; }

private:
  SaveRestoreResFile(SaveRestoreResFile const&) = delete;
  SaveRestoreResFile& operator=(SaveRestoreResFile const&) = delete;
  SInt16 mSaved;
};

// The shared model list, registered under the Gestalt selector 'ZKPd'. Each
// entry holds one reference of its model.
enum { kZKISharedPPDSelector = ZKI_FOURCC('Z', 'K', 'P', 'd') };
// Appends the model (retaining it once for the list), registering the list
// when there is none. True when the registration succeeded.
bool InstallSharedPPDManager(ZKIPPD* ppd);
// The last model of the list, retained for the caller; null without list.
ZKIPPD* GetSharedPPDManager();
// Releases every entry once; entries whose release deletes them leave the
// list, and an emptied list is unregistered and deleted.
void ReleasePPDManager();

// Centres the control inside the parent control (both bounds in the
// parent's window) and embeds it there. The result of the embedding; a
// control that cannot be embedded is left where it was.
OSStatus MyEmbedControl(ControlRef parent, ControlRef control);

// The command of the dialog's help button.
enum { kPDEHelpCommand = ZKI_FOURCC('a', 'h', 'l', 'p') };
// Installs on the window a handler of command events that handles none of
// them (-9874: the window's other handlers still get them) and, for the
// help command, says so on standard error when the environment variable
// "PDEDebug" is set. The routine is made into *handlerUPP when that is
// null; *handler receives the installed handler.
OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handler, EventHandlerUPP* handlerUPP);
// Removes the handler and disposes of the routine; both become null.
void MyRemoveHelpEventHandler(EventHandlerRef* handler, EventHandlerUPP* handlerUPP);

// One step of a data object's summary walk, kept in index: while the step
// wrote a line the walk moves on (more: true); otherwise it starts again from
// the first line next time. Answers whether a line was written.
inline bool SummaryWalkStep(SInt32& index, bool wrote, bool& more) {
  more = wrote;
  index = wrote ? index + 1 : 0;
  return wrote;
}
