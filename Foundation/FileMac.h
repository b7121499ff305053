// FileMac: a file named by a File Manager FSSpec, with access to
// its data fork and its resource fork. Every File Manager result is returned
// and also kept as the last error.
#pragma once

#include "CarbonCore/Files.h"

class FileMac {
public:
  // Not valid, no FSSpec.
  FileMac();
  // A null or empty name, or one longer than 63 bytes, gives an object
  // without FSSpec, not valid.
  FileMac(SInt16 vRefNum, SInt32 dirID, char const* name);
  FileMac(FSSpec const& spec);
  // The file of an FSRef, whatever the length of its name. The FSSpec is
  // filled when the name fits one (at most 63 bytes), else left empty; the
  // data fork is reached through the FSRef either way.
  FileMac(FSRef const& ref);
  virtual ~FileMac();  // closes an open data fork and resource fork

  virtual void getFileInfo(FSSpec* spec);
  virtual void getFileInfo(SInt16* vRefNum, SInt32* dirID, char* name);
  virtual FSSpec* getFileInfo();
  virtual void getFileName(char* name);  // C string, at most 63 bytes + NUL
  // The file's FSRef: the one it was made from, else the one of its FSSpec
  // (false when the file does not exist).
  bool getFileRef(FSRef* ref);
  // True when the file was made from an FSRef.
  bool hasFileRef() const { return mHasRef; }
  // True when the FSSpec names the file (false for a name longer than an
  // FSSpec holds, or a file object without identity).
  bool hasFileSpec() const { return mSpec.name[0] != 0; }
  // True when both objects name the same existing file.
  bool sameFile(FileMac& other);
  virtual bool exists();
  // Opens the data fork; when it is already open, only moves its mark back
  // to the start.
  virtual OSErr openDataFork(char permission);
  virtual OSErr closeDataFork();  // -38 when not open
  virtual OSErr createDataFork(OSType creator, OSType type);
  virtual SInt16 getDataForkRefNum();  // -1 when not open
  virtual bool dataForkOpen();
  virtual OSErr dataForkWrite(char const* buffer, unsigned long count);
  // Reads *count bytes; *count becomes the number read. -38 when not open.
  virtual OSErr dataForkRead(char* buffer, unsigned long* count);

  // Moves the read/write mark of the open data fork to an offset from its
  // start. -38 when not open.
  OSErr setDataForkPosition(SInt32 offset);
  // Logical length of the data fork; 0 when it cannot be found.
  SInt32 dataForkSize();

  OSErr getError() const { return mError; }
  bool isValid() const { return mValid; }

  OSErr OpenResourceFork(char permission);
  OSErr CloseResourceFork();
  bool ResourceForkOpen() const { return mResForkOpen; }
  SInt16 GetResourceForkRefNum() const;
  // Makes the resource fork the current resource file, remembering the one
  // that was current; false without an open fork.
  bool Use();
  // Makes the remembered resource file current again; false when none.
  bool Restore();

protected:
  // Makes the object name the file of the FSRef (see FileMac(FSRef)).
  void setFileRef(FSRef const& ref);

  OSErr mError;
  bool mValid;
  FSSpec mSpec;
  FSRef mRef;
  bool mHasRef;
  bool mResForkOpen;
  SInt16 mResRefNum;
  SInt16 mSavedResFile;
  bool mDataForkOpen;
  SInt16 mDataRefNum;
};
