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
  FSSpec spec;
  if (url && CFURLGetFSRef(url, &ref) &&
      FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr) {
    std::memcpy(&mSpec, &spec, sizeof(FSSpec));
  } else {
    unsigned char empty[1] = {0};
    FSMakeFSSpec(0, 0, empty, &mSpec);
  }
  mValid = false;
}

PPDFile::~PPDFile() {}
