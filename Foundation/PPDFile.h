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
  // The URL's file; a URL that cannot be resolved gives the FSSpec of volume 0,
  // directory 0 and an empty name.
  explicit PPDFile(__CFURL const* url);
  ~PPDFile() override;

  // A PPDFile never reports valid (see FileMac::isValid); callers check
  // exists() instead.

private:
  bool mFlag;
};
