// Property-list files read and written as a whole: a bundle's list of
// accepted printers and the user's list of printers with their print-server
// address and two-way flag.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFPropertyList.h"

// Name of a bundle's list of accepted printers, in its Contents folder, and
// the key of the accepted *PCFileName values in it.
#define kZKIPrinterListFileName CFSTR("PrinterList.plist")
#define kZKIPrinterListKey CFSTR("PCFILENAME")
// The user's printer list, below the home folder.
#define kZKITesselPrinterPListPath "/Library/Preferences/ZKI.TesselPrinter.plist"

// The creator's flag of every constructor has no effect.
class PropertyListFile {
public:
  // The file the URL names (made absolute).
  PropertyListFile(CFURLRef url, bool flag, CFPropertyListMutabilityOptions mutability);
  // The file `name` inside the folder.
  PropertyListFile(CFURLRef folder, CFStringRef name, bool flag, CFPropertyListMutabilityOptions mutability);
  // The file at the user's home folder followed by `path` (UTF-8). Without
  // a home folder (HOME unset or empty) nothing is read and nothing can be
  // saved.
  PropertyListFile(char const* path, bool flag, CFPropertyListMutabilityOptions mutability);
  virtual ~PropertyListFile();

  // The property list read or null (not retained).
  CFPropertyListRef Get() const { return mPList; }
  // The property list when its root is an array, else null (not retained).
  CFArrayRef GetAsArray() const;
  // The property list when its root is a dictionary, else null.
  CFDictionaryRef GetAsDictionary() const;
  virtual bool Valid() const { return mValid; }
  SInt32 LastError() const { return mLastError; }
  CFURLRef URL() const { return mURL; }

  // Writes the property list to the file: into a temporary file beside it,
  // renamed over the old one, so a reader never sees a partial file. A
  // missing parent folder is created. A save that fails is also noted with
  // the platform (ZKINoteFailedSave), so that the host can tell.
  bool Save(CFPropertyListRef plist);

protected:
  bool CreatePropertyListFromFile(CFURLRef url, CFPropertyListMutabilityOptions mutability);
  bool WriteWhole(CFPropertyListRef plist);

  CFURLRef mURL;
  CFDataRef mXMLData;
  CFPropertyListRef mPList;
  bool mValid;
  SInt32 mLastError;

private:
  PropertyListFile(PropertyListFile const&) = delete;
  PropertyListFile& operator=(PropertyListFile const&) = delete;
};

// "PrinterList.plist" of a bundle: valid only when the file was read and its
// root dictionary holds an array under "PCFILENAME".
class PrinterListFile : public PropertyListFile {
public:
  PrinterListFile(CFURLRef contentsFolder, CFPropertyListMutabilityOptions mutability);

  // The accepted *PCFileName values (not retained), or null.
  CFArrayRef Get() const { return mPrinters; }

private:
  CFArrayRef mPrinters;
};

// The user's printer list: a flat array of (name, server address, two-way
// flag) triples.
class ZKITesselPrinterPList : public PropertyListFile {
public:
  ZKITesselPrinterPList();
  ~ZKITesselPrinterPList() override;

  // Index of the listed printer whose name equals `name` ignoring case, and
  // found; -1 when it is not listed. Only whole triples count.
  CFIndex Exists(CFStringRef name, bool& found) const;
  // Server address of a listed printer (not retained), or null.
  CFStringRef Find(CFStringRef name) const;
  // Adds the printer, or replaces the address and flag of a listed one.
  bool Add(CFStringRef name, CFStringRef address, bool twoWay);
  // False when the printer is not listed.
  bool setIPEnabled(CFStringRef name, bool enabled);
  bool getIPEnabled(CFStringRef name) const;
  // Writes the whole list to the user's file.
  bool Save();
  bool Valid() const override { return mListValid; }
  bool Changed() const { return mChanged; }
  // The list (not retained).
  CFArrayRef GetList() const { return mList; }

private:
  CFMutableArrayRef mList;
  bool mChanged;
  bool mListValid;
};
