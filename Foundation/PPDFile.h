// PPDFile: the file object of a printer's PPD, made from a volume, a
// directory and a name, or from a file URL.
#pragma once

#include "FileMac.h"
#include "CoreFoundation/CFBase.h"

class PPDFile : public FileMac {
public:
  PPDFile(SInt16 vRefNum, SInt32 dirID, char const* name);
  // Empty file object.
  explicit PPDFile(unsigned char unused);
  // The URL's file, reached through its FSRef (so any name the file system
  // holds will do); a URL that cannot be resolved gives a file object
  // without identity, which does not exist and cannot be opened.
  explicit PPDFile(__CFURL const* url);
  // The file of an FSRef.
  explicit PPDFile(FSRef const& ref);
  ~PPDFile() override;

  // A PPDFile never reports valid (see FileMac::isValid); callers check
  // exists() instead.

private:
  bool mFlag;
};
