// Helpers of a pane's initialize and sync: the current printer's PPD, the
// parse of a new model, the guard of the current resource file and the
// process-wide list through which panes of one process share a model.
#pragma once

#include "CarbonCore/Files.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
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
