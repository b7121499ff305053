// The job ticket of a pane: collects PostScript fragments by injection site
// and writes them for the print filter as a job-ticket file in /tmp, whose
// path goes into the print settings under the pane's PostScript-data key.
// It also saves the pane's PPD model into the print settings and restores it.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "DataStream.h"
#include "JobTicket.h"

class PPDXControl;
class ZKIPPD;

// Where the print filter inserts a fragment.
typedef SInt32 PostScriptInjectionSite;
enum {
  kPSInjectionFeatureCode = 81,      // feature code and other PostScript
  kPSInjectionFeatureKeyword = -9,   // a keyword the print system must not emit
  kPSInjectionJobHeader = 504,       // job-header comments
  kPSInjectionNoteComments = 30,     // note comments
  kPSInjectionRangeValues = 20       // range values
};

// Prefix of every job-ticket file; a UUID follows it.
#define kZKIJobTicketFilePrefix "/tmp/Tovak.temp"

// A byte stream over a mutable CFData, for the saved model.
class CFDataStream : public DataStream {
public:
  // Empty; not valid (error -108) when the data cannot be made.
  CFDataStream();
  // A copy of the data to read from; valid only when it holds bytes.
  explicit CFDataStream(CFDataRef data);
  ~CFDataStream() override;

  // Appends the bytes.
  bool out(void const* data, unsigned long length) override;
  // Copies length bytes from the read position and moves past them; fails
  // (-39, nothing copied) when fewer bytes remain.
  bool in(void* buffer, unsigned long length, unsigned long* count, short* error) override;

  // The data, not retained.
  CFDataRef getCFData() const { return mData; }

private:
  CFDataStream(CFDataStream const&) = delete;
  CFDataStream& operator=(CFDataStream const&) = delete;

  CFMutableDataRef mData;
};

// A new UUID's text, after the prefix when one is given. When a buffer is
// given it receives the result in UTF-8 (at most 256 bytes with the NUL).
// The caller releases the result; null on failure.
CFStringRef CreateRandomFileName(char const* prefix, char* buffer);

// The environment variable that may name a file to which the path of every
// job-ticket file made is added, one a line (the system never removes these
// files; whoever plays the panes on trial can).
#define kZKIJobTicketLogVariable "ZKI_JOB_TICKET_LOG"

// Creates the file at path, which must not exist yet (a link there is not
// followed), writes the bytes and makes it readable and writable by
// everybody (0666). 0 or the error; a partly written file is removed. Its
// path is added to the file ZKI_JOB_TICKET_LOG names, if any, once it exists.
OSStatus CreateJobTicketFile(char const* path, CFDataRef data);

class ZKIJobTicket : public JobTicket {
public:
  // Writes to the settings ticket (not owned) under a copy of the key; not
  // valid without either.
  ZKIJobTicket(PrintSettingsTicket* settings, CFStringRef psDataFileKey);
  ~ZKIJobTicket() override;

  // Appends a fragment (a copy of the bytes). Nothing is added, and the
  // result is true, without list or for an empty fragment.
  bool Add(PostScriptInjectionSite site, unsigned char const* data, unsigned long length);
  bool Add(PostScriptInjectionSite site, char const* data, unsigned long length);
  // Appends the control's PostScript.
  bool Add(PostScriptInjectionSite site, PPDXControl* control);

  // Writes the fragments to a new job-ticket file and stores its path for
  // the client. Without fragments nothing is written and the stored path
  // stays; a second save without a new fragment writes nothing either.
  // When the file cannot be written the stored path is removed (the print
  // filter must not read an earlier sync's file) and the result is false.
  bool Save(CFStringRef client);
  // Stores the model's saved state under the key (the URL is not used).
  bool SavePPD(ZKIPPD* ppd, CFStringRef key, CFURLRef url);
  // A new model (owned by the caller) from the state saved under the key, or
  // null; the PPD at the URL must still be an accepted printer.
  ZKIPPD* RestorePPD(CFStringRef key, CFURLRef url);
  // Removes the stored job-ticket path.
  bool Invalidate(CFStringRef client);
  // Stores the copy count in the print settings.
  bool EnforceCopiesLimit(CFStringRef client, long copies);

  bool Valid() const { return mTicketValid; }
  OSStatus LastError() const { return mLastError; }
  UInt32 FragmentCount() const { return mCount; }
  // The fragments: site (CFNumber) and bytes (CFData) in turn; not retained.
  CFArrayRef Fragments() const { return mFragments; }
  bool Dirty() const { return mDirty; }

private:
  PrintSettingsTicket* mSettings;
  CFStringRef mPSDataKey;
  UInt32 mCount;
  CFMutableArrayRef mFragments;
  OSStatus mLastError;
  bool mDirty;
  bool mTicketValid;
};
