// File Manager over the POSIX file system.
//
// Volumes: there is one volume, the whole file system, with the reference
// number kZKIVolumeRefNum (-100); 0 is accepted everywhere as "the default
// volume". Any other volume reference gives nsvErr.
//
// Directory ids: the layer hands out a process-wide id for every directory it
// has seen; an id is derived from the directory's absolute path (a hash, with
// collisions resolved on first use), so the same path gets the same id in
// every process, and an id that this process has not handed out is unknown
// (dirNFErr), never silently another directory. fsRtParID (1) is the parent
// of the root, fsRtDirID (2) the root "/"; dirID 0 means the current working
// directory.
//
// FSSpec: the packed 70-byte record (volume, parent directory id, Pascal
// name of at most 63 bytes). A name may hold '/' and then is a path relative
// to the directory (or absolute when it starts with '/'); the FSSpec made from
// it names the last component in its own parent directory.
//
// FSRef: 80 opaque bytes holding a handle into a process-wide table of
// absolute paths (never a pointer). An FSRef names an existing file or
// directory at the time it is made.
//
// File reference numbers are small positive numbers; the data fork is the
// file's bytes (there are no resource forks: see Resources.h).
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

typedef SInt16 FSVolumeRefNum;
typedef SInt16 FSIORefNum;
typedef UInt32 FSCatalogInfoBitmap;

enum { kZKIVolumeRefNum = -100 };
enum { errFSRefsDifferent = -1420, dskFulErr = -34 };
enum { fsRtParID = 1, fsRtDirID = 2 };

// Open permissions.
enum {
  fsCurPerm = 0,     // read/write when allowed, else read-only
  fsRdPerm = 1,
  fsWrPerm = 2,
  fsRdWrPerm = 3,
  fsRdWrShPerm = 4
};

// Positioning modes of SetFPos.
enum { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

#pragma pack(push, 2)
struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "FSSpec is the 70-byte packed record");
typedef FSSpec* FSSpecPtr;

struct FSRef {
  UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80, "FSRef is 80 bytes");
typedef FSRef* FSRefPtr;

// Finder information. Type and creator are kept in an extended attribute of
// the file where the file system allows it; otherwise they read as 0.
struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

// Catalog information (the fields this layer fills).
enum {
  kFSCatInfoNone = 0x00000000,
  kFSCatInfoTextEncoding = 0x00000001,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoCreateDate = 0x00000020,
  kFSCatInfoContentMod = 0x00000040,
  kFSCatInfoPermissions = 0x00000400,
  kFSCatInfoFinderInfo = 0x00000800,
  kFSCatInfoValence = 0x00002000,
  kFSCatInfoDataSizes = 0x00004000,
  kFSCatInfoGettableInfo = 0x0003FFFF
};

enum {
  kFSNodeLockedMask = 0x0001,
  kFSNodeIsDirectoryMask = 0x0010
};

struct FSCatalogInfo {
  UInt16 nodeFlags;          // kFSNodeIsDirectoryMask, kFSNodeLockedMask (not writable)
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;             // directory id for a directory, 0 for a file
  UInt32 textEncodingHint;
  UInt32 valence;            // entries of a directory
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt64 rsrcLogicalSize;    // always 0
  UInt64 rsrcPhysicalSize;   // always 0
  SInt64 createDate;         // seconds since 1970 (the file's status change time)
  SInt64 contentModDate;     // seconds since 1970
  UInt32 permissions[4];     // [0] owner uid, [1] group gid, [2] mode
  UInt8 finderInfo[16];      // FInfo of a file (type, creator, flags ...)
};

// Parameter block of PBHGetFInfoSync (file fields only).
struct HFileParam {
  void* qLink;
  SInt16 qType;
  SInt16 ioTrap;
  Ptr ioCmdAddr;
  void* ioCompletion;
  OSErr ioResult;
  StringPtr ioNamePtr;
  FSVolumeRefNum ioVRefNum;
  FSIORefNum ioFRefNum;
  SInt8 ioFVersNum;
  SInt8 filler1;
  SInt16 ioFDirIndex;
  SInt8 ioFlAttrib;
  SInt8 ioFlVersNum;
  FInfo ioFlFndrInfo;
  SInt32 ioDirID;
  UInt16 ioFlStBlk;
  SInt32 ioFlLgLen;   // data fork length (clamped to 0x7FFFFFFF)
  SInt32 ioFlPyLen;
  UInt16 ioFlRStBlk;
  SInt32 ioFlRLgLen;
  SInt32 ioFlRPyLen;
  UInt32 ioFlCrDat;
  UInt32 ioFlMdDat;
};
union HParamBlockRec {
  HFileParam fileParam;
};
typedef HParamBlockRec* HParmBlkPtr;

ZKI_EXTERN_C_BEGIN

// Makes a spec for (vRefNum, dirID, fileName). noErr when the item exists,
// fnfErr when the directory exists but the item does not (the FSSpec is still
// filled and can be used to create the file), dirNFErr for an unknown or
// missing directory, bdNamErr for a name whose last component is longer than
// 63 bytes, nsvErr for an unknown volume. An empty or null name gives the
// spec of the directory itself.
ZKI_EXPORT OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);

// Opens the file's bytes. fnfErr when missing, notAFileErr for a directory,
// permErr when access is refused, tmfoErr when too many files are open.
ZKI_EXPORT OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
ZKI_EXPORT OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission,
                         SInt16* refNum);
// Creates an empty file with the given creator and type; dupFNErr when it
// exists. The script code is ignored.
ZKI_EXPORT OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
ZKI_EXPORT OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator,
                         OSType fileType);
// Deletes a file or an empty directory.
ZKI_EXPORT OSErr FSpDelete(const FSSpec* spec);
ZKI_EXPORT OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
ZKI_EXPORT OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);
// File fields of (ioVRefNum, ioDirID, ioNamePtr): Finder info and the data
// fork length. The result is returned and stored in ioResult.
ZKI_EXPORT OSErr PBHGetFInfoSync(HParmBlkPtr paramBlock);

// Reads *count bytes at the mark. A read that reaches the end of the file
// before *count bytes returns eofErr with *count set to the bytes read.
// rfNumErr for a reference number that is not open, paramErr for a negative
// count or a null count or buffer.
ZKI_EXPORT OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
// Writes *count bytes at the mark; wrPermErr when opened read-only.
ZKI_EXPORT OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
ZKI_EXPORT OSErr FSClose(SInt16 refNum);
ZKI_EXPORT OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
ZKI_EXPORT OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
ZKI_EXPORT OSErr FSGetEOF(SInt16 refNum, SInt32* logEOF);
ZKI_EXPORT OSErr FSSetEOF(SInt16 refNum, SInt32 logEOF);
ZKI_EXPORT OSErr FSGetForkSize(SInt16 refNum, SInt64* forkSize);
// posErr when the position would fall before the start; a position past the
// end is clamped to the end and eofErr returned.
ZKI_EXPORT OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);
ZKI_EXPORT OSErr GetFPos(SInt16 refNum, SInt32* filePos);

// FSRef.
ZKI_EXPORT OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
// The absolute path, NUL-terminated, UTF-8. paramErr when it does not fit.
ZKI_EXPORT OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// fnfErr when the path names nothing.
ZKI_EXPORT OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
ZKI_EXPORT OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// Opens the item's data fork (there are no other forks: the fork name is
// ignored); the results as FSpOpenDF. The item's name may be of any length.
ZKI_EXPORT OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                            SInt8 permissions, SInt16* forkRefNum);
// Any of catalogInfo, outName, fsSpec, parentRef may be null. The spec of an
// item whose name exceeds 63 bytes cannot be made (bdNamErr when fsSpec is
// asked for).
ZKI_EXPORT OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                                  HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);

// CFURL bridges (file URLs only). CFURLGetFSRef returns false when the URL is
// not a file URL or names nothing.
ZKI_EXPORT Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
ZKI_EXPORT CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);

// Path helpers of this layer: the absolute POSIX path of a spec (whether or
// not the item exists) into buffer; false when the directory is unknown or
// the buffer is too small.
ZKI_EXPORT Boolean ZKIFSSpecGetPath(const FSSpec* spec, char* buffer, UInt32 bufferSize);
// The spec of a POSIX path (relative paths against the working directory);
// the result as FSMakeFSSpec.
ZKI_EXPORT OSErr ZKIFSSpecFromPath(const char* posixPath, FSSpec* spec);

// Saving a file whole: its new bytes go to a copy beside it, "PATH.XXXXXX"
// (six letters and digits), which is renamed over it. The copy is locked
// (flock) by its writer from its making until its rename; a writer that is
// killed leaves the copy, unlocked. ZKIOpenSaveTemp first removes the copies
// of PATH that no writer holds (those earlier saves left), never one a live
// writer is working on, then makes a new copy exclusively and locks it: the
// descriptor (the copy's path in temp, size bytes), or -1 with errno set.
// The writer keeps the lock until after the rename: it closes a dup of the
// descriptor to check its writes, renames, then closes the descriptor.
ZKI_EXPORT int ZKIOpenSaveTemp(const char* path, char* temp, size_t size);
// Removes the copies of PATH that no writer holds; the number removed.
ZKI_EXPORT int ZKIRemoveStaleSaveTemps(const char* path);

// Saves length bytes as the whole of the user's file at path, so that after
// a crash or a power loss the file holds either its old bytes or the new
// ones, never less:
// - a path that is a symbolic link (or a chain of them) is saved through to
//   the file the links end at (which need not exist yet); the links stay;
// - the new bytes go to a copy beside that file (ZKIOpenSaveTemp), which
//   takes the file's mode (newMode for a new file) and, where the saver may
//   set them, its owner and group;
// - the copy is synced, renamed over the file, and the folder is synced.
// Returns 0, or the errno of the step that failed. A failure before the
// rename leaves the file as it was and no copy beside it; only the folder's
// sync comes after the rename (its failure means the new name may not have
// reached the disk).
ZKI_EXPORT int ZKISaveFileWhole(const char* path, const void* bytes, size_t length, UInt32 newMode);

// Saves that failed. The code that saves a file of the user's own (the
// support library's property-list files: the user's printer list) notes
// each save that failed here, with its path and result, so that a host can
// say so (pdehost's exit status). The notes are the process's, in the order
// noted, from any thread.
ZKI_EXPORT void ZKINoteFailedSave(const char* path, OSStatus status);
// The index-th failed save (from 0) noted since the last clear: its path
// (cut to size bytes with its NUL) and result. False past the last one.
ZKI_EXPORT Boolean ZKIGetFailedSave(UInt32 index, char* path, size_t size, OSStatus* status);
ZKI_EXPORT void ZKIClearFailedSaves(void);

ZKI_EXTERN_C_END
