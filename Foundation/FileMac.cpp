/*
 * Wraps one file for the File Manager, named by an FSSpec, an FSRef or both. Every constructor
 * chains to the default one, which zeroes both records and sets each reference number to -1. The
 * existence test, data fork opening and data fork sizing go through the FSRef when there is one;
 * the resource fork and file creation use the FSSpec. Fork and existence calls keep their File
 * Manager result in mError as well as returning it. The data fork must be opened before reading,
 * writing or seeking, and the resource fork must be open before Use.
 */
#include "FileMac.h"

#include <cstring>
#include <new>

#include "CarbonCore/CarbonCore.h"

namespace {

// The only caller limits names to 63 bytes, so the length byte and the copy fit the FSSpec name.
void CopyToPascal(char const* name, unsigned char* out) {
  size_t length = std::strlen(name);
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, name, length);
}

// Caps the copy at 63 bytes, so out needs 64: a length byte of 70 yields 63 bytes plus the NUL.
void CopyFromPascal(unsigned char const* name, char* out) {
  size_t length = name[0];
  if (length > 63) length = 63;
  std::memcpy(out, name + 1, length);
  out[length] = '\0';
}

}  // namespace

FileMac::FileMac()
    : mError(noErr),
      mValid(false),
      mSpec(),
      mRef(),
      mHasRef(false),
      mResForkOpen(false),
      mResRefNum(-1),
      mSavedResFile(-1),
      mDataForkOpen(false),
      mDataRefNum(-1) {
  // A zeroed name leaves hasFileSpec() false until a constructor fills it in.
  std::memset(&mSpec, 0, sizeof(mSpec));
  std::memset(&mRef, 0, sizeof(mRef));
}

FileMac::FileMac(SInt16 vRefNum, SInt32 dirID, char const* name) : FileMac() {
  // A name longer than the record holds would name another file once cut.
  if (!name || !*name || std::strlen(name) > 63) return;
  mSpec.vRefNum = vRefNum;
  mSpec.parID = dirID;
  CopyToPascal(name, mSpec.name);
  mValid = true;
}

FileMac::FileMac(FSSpec const& spec) : FileMac() {
  std::memcpy(&mSpec, &spec, sizeof(FSSpec));
  mValid = true;
}

FileMac::FileMac(FSRef const& ref) : FileMac() {
  setFileRef(ref);
  mValid = true;
}

void FileMac::setFileRef(FSRef const& ref) {
  std::memcpy(&mRef, &ref, sizeof(FSRef));
  mHasRef = true;
  // The FSSpec is cleared first so that when none can be had, hasFileSpec() is false rather than
  // naming an earlier file.
  std::memset(&mSpec, 0, sizeof(mSpec));
  FSSpec spec;
  if (FSGetCatalogInfo(&mRef, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr)
    std::memcpy(&mSpec, &spec, sizeof(FSSpec));
}

FileMac::~FileMac() {
  if (mDataForkOpen) closeDataFork();
  if (mResForkOpen) CloseResourceFork();
}

void FileMac::getFileInfo(FSSpec* spec) {
  if (spec) std::memcpy(spec, &mSpec, sizeof(FSSpec));
}

void FileMac::getFileInfo(SInt16* vRefNum, SInt32* dirID, char* name) {
  if (vRefNum) *vRefNum = mSpec.vRefNum;
  if (dirID) *dirID = mSpec.parID;
  if (name) CopyFromPascal(mSpec.name, name);
}

FSSpec* FileMac::getFileInfo() { return &mSpec; }

void FileMac::getFileName(char* name) {
  if (name) CopyFromPascal(mSpec.name, name);
}

bool FileMac::getFileRef(FSRef* ref) {
  if (!ref) return false;
  if (mHasRef) {
    std::memcpy(ref, &mRef, sizeof(FSRef));
    return true;
  }
  // Without an FSRef, one is made from the FSSpec; FSpMakeFSRef fails for a file that does not
  // exist, giving false.
  return hasFileSpec() && FSpMakeFSRef(&mSpec, ref) == noErr;
}

bool FileMac::sameFile(FileMac& other) {
  FSRef mine, theirs;
  // If either object yields no FSRef the answer is false; FSCompareFSRefs returns noErr only for
  // the same object.
  return getFileRef(&mine) && other.getFileRef(&theirs) && FSCompareFSRefs(&mine, &theirs) == noErr;
}

bool FileMac::exists() {
  if (mHasRef) {
    FSCatalogInfo info;
    mError = FSGetCatalogInfo(&mRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    // A directory answers the catalog query too, so it becomes notAFileErr and only files count as
    // existing.
    if (mError == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask)) mError = notAFileErr;
    return mError == noErr;
  }
  FInfo info;
  mError = FSpGetFInfo(&mSpec, &info);
  return mError == noErr;
}

OSErr FileMac::openDataFork(char permission) {
  // Opening an open fork starts again at the top, as a fresh open would.
  if (mDataForkOpen) return setDataForkPosition(0);
  SInt16 refNum = -1;
  if (mHasRef)
    mError = FSOpenFork(&mRef, 0, nullptr, static_cast<SInt8>(permission), &refNum);
  else
    mError = FSpOpenDF(&mSpec, static_cast<SInt8>(permission), &refNum);
  // The reference number is kept only on success, so a failed open leaves the fork closed with -1.
  if (mError == noErr) {
    mDataForkOpen = true;
    mDataRefNum = refNum;
  }
  return mError;
}

OSErr FileMac::closeDataFork() {
  // Closing a closed fork also records fnOpnErr (-38) as the last error.
  if (!mDataForkOpen) return mError = fnOpnErr;
  mError = FSClose(mDataRefNum);
  // The fork is marked closed even when FSClose fails, so the destructor does not close it again.
  mDataForkOpen = false;
  mDataRefNum = -1;
  return mError;
}

OSErr FileMac::createDataFork(OSType creator, OSType type) {
  // Uses the FSSpec's volume, directory and name, even for an object made from an FSRef.
  mError = HCreate(mSpec.vRefNum, mSpec.parID, mSpec.name, creator, type);
  return mError;
}

SInt16 FileMac::getDataForkRefNum() { return mDataForkOpen ? mDataRefNum : -1; }

bool FileMac::dataForkOpen() { return mDataForkOpen; }

OSErr FileMac::dataForkWrite(char const* buffer, unsigned long count) {
  if (!mDataForkOpen) return mError = fnOpnErr;
  // FSWrite takes an SInt32 count, so larger requests get paramErr instead of wrapping negative.
  if (count > 0x7FFFFFFFUL) return mError = paramErr;
  SInt32 bytes = static_cast<SInt32>(count);
  mError = FSWrite(mDataRefNum, &bytes, buffer);
  return mError;
}

OSErr FileMac::dataForkRead(char* buffer, unsigned long* count) {
  if (!mDataForkOpen) return mError = fnOpnErr;
  if (!count) return mError = paramErr;
  // Counts beyond SInt32 are clamped: asking for 0x80000000 reads at most 0x7FFFFFFF bytes. At end
  // of file FSRead's eofErr is passed on with the short count.
  SInt32 bytes = *count > 0x7FFFFFFFUL ? 0x7FFFFFFF : static_cast<SInt32>(*count);
  mError = FSRead(mDataRefNum, &bytes, buffer);
  *count = bytes < 0 ? 0 : static_cast<unsigned long>(bytes);
  return mError;
}

OSErr FileMac::setDataForkPosition(SInt32 offset) {
  if (!mDataForkOpen) return mError = fnOpnErr;
  mError = SetFPos(mDataRefNum, fsFromStart, offset);
  return mError;
}

SInt32 FileMac::dataForkSize() {
  if (mHasRef) {
    FSCatalogInfo info;
    mError = FSGetCatalogInfo(&mRef, kFSCatInfoNodeFlags | kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr);
    if (mError == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask)) mError = notAFileErr;
    if (mError != noErr) return 0;
    // Logical sizes beyond SInt32 are clamped to 0x7FFFFFFF.
    return info.dataLogicalSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<SInt32>(info.dataLogicalSize);
  }
  HParamBlockRec* block = new (std::nothrow) HParamBlockRec;
  if (!block) return 0;
  // Zeroing leaves the index field 0, so the lookup goes by volume, directory and name.
  std::memset(block, 0, sizeof(*block));
  block->fileParam.ioVRefNum = mSpec.vRefNum;
  block->fileParam.ioDirID = mSpec.parID;
  block->fileParam.ioNamePtr = mSpec.name;
  mError = PBHGetFInfoSync(block);
  SInt32 size = mError == noErr ? block->fileParam.ioFlLgLen : 0;
  delete block;
  return size < 0 ? 0 : size;
}

OSErr FileMac::OpenResourceFork(char permission) {
  // A second open is a successful no-op, unlike openDataFork's rewind.
  if (mResForkOpen) return mError = noErr;
  SInt16 refNum = FSpOpenResFile(&mSpec, static_cast<SInt8>(permission));
  // FSpOpenResFile signals failure only by -1; the error itself comes from ResError.
  mError = refNum == -1 ? ResError() : static_cast<OSErr>(noErr);
  mResForkOpen = mError == noErr;
  mResRefNum = mResForkOpen ? refNum : -1;
  return mError;
}

OSErr FileMac::CloseResourceFork() {
  if (!mResForkOpen) return mError = fnOpnErr;
  // CloseResFile returns nothing, so its result is read from ResError.
  CloseResFile(mResRefNum);
  mError = ResError();
  mResForkOpen = false;
  mResRefNum = -1;
  return mError;
}

SInt16 FileMac::GetResourceForkRefNum() const { return mResForkOpen ? mResRefNum : -1; }

bool FileMac::Use() {
  if (!mResForkOpen) return false;
  // Only one earlier file is remembered; a second Use before Restore overwrites it.
  mSavedResFile = CurResFile();
  UseResFile(mResRefNum);
  return true;
}

bool FileMac::Restore() {
  // -1 marks nothing saved, so each Use is undone by at most one Restore.
  if (mSavedResFile == -1) return false;
  UseResFile(mSavedResFile);
  mSavedResFile = -1;
  return true;
}
