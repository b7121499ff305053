/*
 * Builds PPD file objects from a name, a URL or an FSRef; every constructor leaves mValid false,
 * so callers test exists().
 */
#include "PPDFile.h"

#include <cstring>

#include "CarbonCore/Files.h"

PPDFile::PPDFile(SInt16 vRefNum, SInt32 dirID, char const* name)
    : FileMac(vRefNum, dirID, name), mFlag(false) {
  mValid = false;
}

PPDFile::PPDFile(unsigned char) : FileMac(), mFlag(false) {}

PPDFile::PPDFile(__CFURL const* url) : FileMac(), mFlag(false) {
  FSRef ref;
  if (url && CFURLGetFSRef(url, &ref)) setFileRef(ref);
  mValid = false;
}

PPDFile::PPDFile(FSRef const& ref) : FileMac(ref), mFlag(false) { mValid = false; }

PPDFile::~PPDFile() {}
