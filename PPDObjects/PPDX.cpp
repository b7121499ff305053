/*
 * Implements the base PPD reader: construction picks the PPD file from a URL, an FSSpec or a saved
 * store, runs the optional accepted-printer check on the file's *PCFileName line, and keeps the
 * header values and parse errors. The string readers take one line from a PPDStream and, when a
 * value runs on, pull further lines from mCurrentStream through NextStreamLine, whose mLineCut
 * flag tells ReadPostscript when to join a line without a line feed. Header keywords fill owned
 * CStrings, and the text converter is remade when both language values are known; replaced
 * converters live until destruction. Save and BuildFromSettings write and read the same items
 * under kPPDXSettingsTag.
 */
#include "PPDX.h"

#include <cstring>
#include <new>

#include "CarbonCore/Files.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include "BoyerMoore.h"
#include "PPDFile.h"
#include "PPDStream.h"
#include "Settings.h"
#include "TextConverter.h"

namespace {

const char kPCFileNameKeyword[] = "*PCFileName";
// The accepted-printer check looks at the start of the file only.
const unsigned long kAcceptScanSize = 4096;
// The printer name must start within this many bytes after the keyword.
const unsigned long kAcceptWindowSize = 32;
// Longest line the string readers take from the stream (255 and the NUL).
const unsigned long kLineBufferSize = 256;
// Length of an FSSpec record in a saved model: volume (2), parent
// directory (4), name as a 64-byte length-prefixed string.
const SInt32 kSavedSpecSize = 70;
// Longest path saved in place of a spec, with its NUL.
const UInt32 kSavedPathSize = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Writes the 70-byte record: bytes 0–1 volume, 2–5 parent directory, 6 name length capped at 63,
// then the name, with the rest zeroed. For example, a 10-character name fills bytes 7–16, and
// bytes 17–69 stay 0.
void SpecToBytes(const FSSpec& spec, unsigned char* out) {
  SInt16 vol = spec.vRefNum;
  SInt32 dir = spec.parID;
  std::memcpy(out, &vol, 2);
  std::memcpy(out + 2, &dir, 4);
  std::memset(out + 6, 0, 64);
  unsigned len = spec.name[0] > 63 ? 63 : spec.name[0];
  out[6] = (unsigned char)len;
  std::memcpy(out + 7, spec.name + 1, len);
}

// Turns a length-prefixed name into a C string of at most 63 characters; `out` needs 64 bytes.
void BytesToCName(const unsigned char* pascalName, char* out) {
  unsigned len = pascalName[0] > 63 ? 63 : pascalName[0];
  std::memcpy(out, pascalName + 1, len);
  out[len] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

void PPDX::Clear() {
  // mValidPrinterName starts true, so a reader built without accepted names counts as accepted;
  // only ValidateAgainstPCFilename can turn it false.
  mRefCount = 0;
  mValidPPD = false;
  mValidPrinterName = true;
  mSavedForOtherPPD = false;
  mFile = nullptr;
  mErrors = nullptr;
  mAllErrorsFatal = false;
  mFormatVersion = nullptr;
  mFileVersion = nullptr;
  mPCFileName = nullptr;
  mLanguageVersion = nullptr;
  mLanguageEncoding = nullptr;
  mModelName = nullptr;
  mConverter = nullptr;
  mCurrentStream = nullptr;
  mLineCut = false;
  mAcceptedNames = nullptr;
}

PPDX::PPDX() { Clear(); }

PPDX::PPDX(CFURLRef url, CFArrayRef acceptedNames) {
  Clear();
  mAcceptedNames = acceptedNames;
  Build(url);
}

PPDX::PPDX(const FSSpec& spec, CFArrayRef acceptedNames) {
  Clear();
  mAcceptedNames = acceptedNames;
  Build(spec);
}

PPDX::PPDX(Settings& settings, CFURLRef url, CFArrayRef acceptedNames) {
  Clear();
  mAcceptedNames = acceptedNames;
  BuildFromSettings(settings, url);
}

PPDX::~PPDX() {
  if (mErrors) {
    for (PPDXErrorObj* e = mErrors->First(); e; e = mErrors->Next()) delete e;
    delete mErrors;
  }
  delete mFile;
  delete mFormatVersion;
  delete mFileVersion;
  delete mPCFileName;
  delete mLanguageVersion;
  delete mLanguageEncoding;
  delete mModelName;
  delete mConverter;
  for (TextConverter* converter : mRetiredConverters) delete converter;
}

void PPDX::Build(CFURLRef url) { AdoptFile(new (std::nothrow) PPDFile(url)); }

void PPDX::Build(const FSSpec& spec) {
  char name[64];
  BytesToCName(spec.name, name);
  // The FSSpec's length-prefixed name is passed on as a C string, cut at 63 characters.
  AdoptFile(new (std::nothrow) PPDFile(spec.vRefNum, spec.parID, name));
}

void PPDX::AdoptFile(PPDFile* file) {
  // A rebuild drops the errors of any earlier build and starts a fresh list.
  if (mErrors) {
    for (PPDXErrorObj* e = mErrors->First(); e; e = mErrors->Next()) delete e;
    delete mErrors;
  }
  mErrors = new (std::nothrow) PPDXErrors;
  delete mFile;
  mFile = file;
  // The names are used for one check only and then forgotten, so a later build of the same object
  // does not check again; a failed allocation leaves mFile null, which the check rejects.
  if (mAcceptedNames) {
    mValidPrinterName = ValidateAgainstPCFilename(mAcceptedNames, mFile);
    mAcceptedNames = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Reference counting

PPDX* PPDX::Retain() {
  ++mRefCount;
  return this;
}

SInt32 PPDX::Release() {
  // Since the count starts at 0, a Release with no Retain before it deletes the object at once.
  if (--mRefCount <= 0) {
    delete this;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Queries

bool PPDX::IsValidPPD() const {
  // mValidPPD is set by the parse or a rebuild. With all errors fatal, any error at all makes the
  // PPD invalid; otherwise only fatal errors do, and a missing error list counts as no errors.
  if (!mValidPPD) return false;
  if (!mErrors) return true;
  if (mAllErrorsFatal) return mErrors->Empty();
  return !mErrors->AnyFatal();
}

TextEncoding PPDX::GetStringTextEncoding() const {
  return mConverter ? (TextEncoding)mConverter->GetOutputEncoding() : 0;
}

SInt32 PPDX::PPDXManagerVersion() { return 9; }

void PPDX::AddError(PPDXErrorObj* error) {
  // The list owns every non-null error it is given; when the list cannot be created, the error is
  // deleted instead.
  if (!error) return;
  if (!mErrors) mErrors = new (std::nothrow) PPDXErrors;
  if (mErrors)
    mErrors->Add(error);
  else
    delete error;
}

// ---------------------------------------------------------------------------
// Accepted-printer check

bool PPDX::ValidateAgainstPCFilename(CFArrayRef names, PPDFile* file) {
  if (!file || !names) return false;
  // A fork the caller already has open is read from its start and left open.
  const bool wasOpen = file->dataForkOpen();
  if (wasOpen) {
    if (file->setDataForkPosition(0) != noErr) return false;
  } else if (file->openDataFork(fsRdPerm) != noErr) {
    return false;
  }

  char buffer[kAcceptScanSize];
  // Zeroing first means a short file leaves zeros past its end, so the search over the full 4096
  // bytes sees no stale stack bytes.
  std::memset(buffer, 0, sizeof(buffer));
  unsigned long count = kAcceptScanSize;
  OSErr err = file->dataForkRead(buffer, &count);
  if (!wasOpen) file->closeDataFork();
  // A file shorter than the scan reads to its end; that is not a failure.
  if (err != noErr && err != eofErr) return false;

  const short keywordLength = (short)(sizeof(kPCFileNameKeyword) - 1);
  BoyerMoore search(kPCFileNameKeyword, keywordLength, buffer, (long)kAcceptScanSize);
  long found = search.Search();
  if (found < 0) return false;

  // Skips the blanks after the keyword, then limits the name window. For example, with the keyword
  // found at 100, `at` is 111 (100 + 11), or 112 after one blank, and the window is min(4096 −
  // 112, 32) = 32 bytes.
  unsigned long at = (unsigned long)found + (unsigned long)keywordLength;
  while (at < kAcceptScanSize - 1 && IsBlank(buffer[at])) ++at;
  if (at >= kAcceptScanSize) return false;
  unsigned long window = kAcceptScanSize - at;
  if (window > kAcceptWindowSize) window = kAcceptWindowSize;

  CFIndex n = CFArrayGetCount(names);
  for (CFIndex i = 0; i < n; ++i) {
    CFStringRef name = (CFStringRef)CFArrayGetValueAtIndex(names, i);
    if (!name || CFGetTypeID(name) != CFStringGetTypeID()) continue;
    Str255 pascalName;
    // Names that cannot be turned into a MacRoman length-prefixed string are skipped, not treated
    // as a rejection.
    if (!CFStringGetPascalString(name, pascalName, sizeof(pascalName), kCFStringEncodingMacRoman)) continue;
    BoyerMoore nameSearch;
    nameSearch.SetSearchData(buffer + at, (long)window);
    if (nameSearch.Search(0, pascalName) >= 0) return true;
  }
  return false;
}

bool PPDX::ValidateFileName(CFURLRef url, CFArrayRef names, PPDFile* file) {
  // With no names there is nothing to check; a temporary file object is made only when the caller
  // has none, and it is deleted after the check.
  if (!names) return true;
  if (file) return ValidateAgainstPCFilename(names, file);
  PPDFile* temporary = new (std::nothrow) PPDFile(url);
  if (!temporary) return false;
  bool accepted = ValidateAgainstPCFilename(names, temporary);
  delete temporary;
  return accepted;
}

// ---------------------------------------------------------------------------
// Tokenizer and string readers

bool PPDX::NextToken(PPDStream& in, char* out, const char* separators, bool strip) {
  return NextToken(in, out, PPDXSeparators(separators), strip);
}

bool PPDX::NextToken(PPDStream& in, char* out, const PPDXSeparators& separators, bool strip) {
  if (!out) return false;
  bool endedOnLineFeed = false;
  // At most 255 characters are read, so the NUL at out[n] stays within the 256-byte buffer the
  // callers give.
  unsigned long n = (unsigned long)in.ReadToken(out, kPPDXTokenSize - 1, separators.stops, endedOnLineFeed);
  out[n] = 0;
  // A CRLF line leaves the carriage return in the token when the read stops at the line feed; it
  // is dropped here.
  if (endedOnLineFeed && n > 0 && out[n - 1] == '\r') out[--n] = 0;
  // Emptiness is tested before stripping, so a token of blanks alone still gives true and leaves
  // an empty `out`.
  if (n == 0) return false;
  if (strip) {
    StripLeadingWhiteSpace(out);
    StripTrailingWhiteSpace(out);
  }
  return true;
}

void PPDX::StripLeadingWhiteSpace(char* text) {
  if (!text) return;
  size_t skip = 0;
  while (IsBlank(text[skip])) ++skip;
  // memmove because source and target overlap; the +1 also moves the NUL.
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) text[--n] = 0;
}

bool PPDX::NextStreamLine(char* buffer) {
  buffer[0] = 0;
  mLineCut = false;
  if (!mCurrentStream || mCurrentStream->Bad()) return false;
  bool ended = mCurrentStream->GetLine(buffer);
  // False comes only when nothing was read and the stream is at its end or bad; an empty line
  // within the file gives true with an empty buffer, which the callers skip.
  if (!ended && buffer[0] == 0 && (mCurrentStream->EndOfFile() || mCurrentStream->Bad())) return false;
  // The cut flag belongs to the line just read and is overwritten by the next call.
  mLineCut = mCurrentStream->LineCut();
  return true;
}

unsigned long PPDX::GetQuotedString(PPDStream& line, char* out, const unsigned long& size) {
  if (!out) return 0;
  if (size < 1) return 0;
  const unsigned long last = size - 1;
  unsigned long count = 0;
  char c;

  bool opened = false;
  while (line.GetChar(c)) {
    if (c == '"') {
      opened = true;
      break;
    }
  }
  if (opened) {
    for (;;) {
      if (count >= last) {
        out[last] = 0;
        return last;
      }
      if (!line.GetChar(c)) break;
      if (c == '"') {
        out[count] = 0;
        // An empty pair of quotes gives 0; otherwise the count includes the NUL, so "A4" stores A4
        // and returns 3.
        return count ? count + 1 : 0;
      }
      out[count++] = c;
    }
  }

  // The value goes on over the next lines of the file.
  char buffer[kLineBufferSize];
  while (NextStreamLine(buffer)) {
    if (buffer[0] == 0) continue;
    if (count >= last) {
      out[last] = 0;
      return last;
    }
    // Each further line starts after a NUL, so the run ends with a NUL between the pieces.
    out[count++] = 0;
    if (buffer[0] == '*') {
      // A new keyword ends the value; its line is gone.
      out[count] = 0;
      return count;
    }
    for (const char* p = buffer; *p; ++p) {
      if (count >= last) {
        out[last] = 0;
        return last;
      }
      if (*p == '"') {
        out[count] = 0;
        return count + 1;
      }
      out[count++] = *p;
    }
  }
  // The stream ended before any closing quote: `out` holds what was read, but 0 comes back.
  out[count < last ? count : last] = 0;
  return 0;
}

void PPDX::ReadPostscript(PPDStream& line, std::vector<char>& out, unsigned long limit) {
  out.clear();
  out.reserve(256);
  // `limit` 0: no limit. Otherwise the code ends once it holds limit - 1
  // bytes, and a line feed makes it limit bytes long.
  auto full = [&]() { return limit != 0 && out.size() >= limit - 1; };
  char c;

  bool opened = false;
  while (line.GetChar(c)) {
    if (c == '"') {
      opened = true;
      break;
    }
  }
  if (!opened) return;

  for (;;) {
    if (full()) {
      // The limit ends the code with a line feed, so a full result is exactly `limit` bytes: with
      // limit 10, reading stops at 9 bytes and the line feed makes 10.
      out.push_back('\n');
      return;
    }
    if (!line.GetChar(c)) break;
    if (c == '"') {
      // Empty quotes give no code at all (size 0); any other closed code ends in a line feed.
      if (!out.empty()) out.push_back('\n');
      return;
    }
    out.push_back(c);
  }

  // The rest of a line cut at the length limit is joined as it is: no line
  // feed goes between the pieces, and a '*' at its start is code.
  bool join = mLineCut;
  char buffer[kLineBufferSize];
  while (NextStreamLine(buffer)) {
    // The flag is taken before the empty-line skip, so an empty line does not change whether the
    // next line is joined.
    const bool cut = mLineCut;
    if (buffer[0] == 0) continue;
    if (full()) {
      out.push_back('\n');
      return;
    }
    const char* p = buffer;
    if (!join) {
      out.push_back('\n');
      if (p[0] == '*') {
        // For a "*%" line the two characters are dropped and the rest is kept as code, after the
        // line feed pushed above.
        if (p[1] != '%') return;  // a new keyword ends the code; its line is gone
        p += 2;
      }
    }
    join = cut;
    for (; *p; ++p) {
      if (full()) {
        out.push_back('\n');
        return;
      }
      if (*p == '"') {
        out.push_back('\n');
        return;
      }
      out.push_back(*p);
    }
  }
  // At the stream's end the code still ends in a line feed, even when nothing was read after the
  // opening quote.
  out.push_back('\n');
}

unsigned long PPDX::GetPostscriptString(PPDStream& line, char* out, const unsigned long& size) {
  if (!out || size < 1) return 0;
  std::vector<char> code;
  // Passing `size` as the limit keeps the result within `size` bytes; the resize below only guards
  // that bound.
  ReadPostscript(line, code, size);
  if (code.size() > size) code.resize(size);
  if (!code.empty()) std::memcpy(out, code.data(), code.size());
  return code.size();
}

unsigned long PPDX::GetPostscriptString(PPDStream& line, std::vector<char>& out) {
  ReadPostscript(line, out, 0);
  return out.size();
}

// ---------------------------------------------------------------------------
// Header keywords

void PPDX::SetHeaderValue(CString*& value, const char* text) {
  // The old value is kept when the copy cannot be allocated.
  CString* fresh = new (std::nothrow) CString(text);
  if (!fresh) return;
  delete value;
  value = fresh;
}

void PPDX::RebuildConverter() {
  // The first of the two language keywords does nothing here; the second makes the converter, and
  // each later repeat of either makes another and retires the one before.
  if (!mLanguageVersion || !mLanguageEncoding) return;
  // Popup options parsed so far make their names with the old converter
  // when asked: it stays until the reader goes.
  if (mConverter) mRetiredConverters.push_back(mConverter);
  mConverter = new (std::nothrow) TextConverter(this);
}

PPDXErrorObj* PPDX::ParsePSKeywords(PPDStream& line, const char* keyword) {
  if (!keyword) return nullptr;
  CString** quoted = nullptr;
  if (std::strcmp(keyword, "*PCFileName") == 0)
    quoted = &mPCFileName;
  else if (std::strcmp(keyword, "*FormatVersion") == 0)
    quoted = &mFormatVersion;
  else if (std::strcmp(keyword, "*FileVersion") == 0)
    quoted = &mFileVersion;
  else if (std::strcmp(keyword, "*ModelName") == 0)
    quoted = &mModelName;

  if (quoted) {
    char value[kPPDXQuotedSize];
    // A result of 0 (empty value, or the stream ended first) keeps the value read earlier, or
    // null.
    if (GetQuotedString(line, value, kPPDXQuotedSize) != 0) SetHeaderValue(*quoted, value);
    return nullptr;
  }

  CString** language = nullptr;
  if (std::strcmp(keyword, "*LanguageVersion") == 0)
    language = &mLanguageVersion;
  else if (std::strcmp(keyword, "*LanguageEncoding") == 0)
    language = &mLanguageEncoding;
  if (language) {
    char value[kPPDXTokenSize];
    if (NextToken(line, value, kRestOfLine, true)) {
      SetHeaderValue(*language, value);
      RebuildConverter();
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Persistence

bool PPDX::Save(Settings& settings) {
  const UInt32 tag = kPPDXSettingsTag;
  SInt32 version = kPPDXSettingsVersion;
  // The version item is written first; BuildFromSettings treats a store without it as holding no
  // saved reader.
  if (settings.Add(tag, kPPDXSettingsVersionID, &version, sizeof(version)) != noErr) return false;

  if (mFile) {
    FSRef ref;
    char path[kSavedPathSize];
    // The path form is used only when the file has no FSSpec and its FSRef makes a path within
    // 4096 bytes; otherwise the spec is written, zeroed first so an unfilled spec is saved as
    // zeros.
    if (!mFile->hasFileSpec() && mFile->getFileRef(&ref) &&
        FSRefMakePath(&ref, (UInt8*)path, sizeof(path)) == noErr) {
      // A name no FSSpec holds: the path names the file.
      if (settings.Add(tag, kPPDXSettingsFilePathID, path, (SInt32)std::strlen(path)) != noErr) return false;
    } else {
      FSSpec spec;
      std::memset(&spec, 0, sizeof(spec));
      mFile->getFileInfo(&spec);
      unsigned char bytes[kSavedSpecSize];
      SpecToBytes(spec, bytes);
      if (settings.Add(tag, kPPDXSettingsFileSpecID, bytes, kSavedSpecSize) != noErr) return false;
    }
  }

  struct {
    SInt32 id;
    CString* value;
  } const texts[] = {
      {kPPDXSettingsFormatVersionID, mFormatVersion},   {kPPDXSettingsFileVersionID, mFileVersion},
      {kPPDXSettingsPCFileNameID, mPCFileName},         {kPPDXSettingsLanguageVersionID, mLanguageVersion},
      {kPPDXSettingsLanguageEncodingID, mLanguageEncoding}, {kPPDXSettingsModelNameID, mModelName},
  };
  for (const auto& t : texts) {
    // A header value never seen is not written, and a rebuild then restores it as null; the texts
    // are saved without their NUL.
    if (!t.value) continue;
    const char* text = *t.value;
    if (!text) text = "";
    if (settings.Add(tag, t.id, text, (SInt32)std::strlen(text)) != noErr) return false;
  }
  return true;
}

PPDFile* PPDX::SavedFile(Settings& settings, bool& named) {
  const UInt32 tag = kPPDXSettingsTag;
  named = false;
  PPDFile* file = nullptr;
  SInt32 size = 0;
  // The first Get with no buffer learns the item's size; only a 70-byte item is read as a spec,
  // and a spec item wins over a path item.
  if (settings.Get(tag, kPPDXSettingsFileSpecID, nullptr, size, false) == noErr && size == kSavedSpecSize) {
    unsigned char bytes[kSavedSpecSize];
    size = kSavedSpecSize;
    if (settings.Get(tag, kPPDXSettingsFileSpecID, bytes, size, true) != noErr) return nullptr;
    named = true;
    SInt16 vol;
    SInt32 dir;
    std::memcpy(&vol, bytes, 2);
    std::memcpy(&dir, bytes + 2, 4);
    char name[64];
    BytesToCName(bytes + 6, name);
    file = new (std::nothrow) PPDFile(vol, dir, name);
  } else if (CString* path = GetSettingsString(settings, tag, kPPDXSettingsFilePathID)) {
    named = true;
    FSRef ref;
    if (FSPathMakeRef((const UInt8*)(const char*)*path, &ref, nullptr) == noErr)
      file = new (std::nothrow) PPDFile(ref);
    delete path;
  }
  // A file that no longer exists gives null, but `named` stays true so the caller still knows the
  // store named one.
  if (file && !file->exists()) {
    delete file;
    file = nullptr;
  }
  return file;
}

bool PPDX::BuildFromSettings(Settings& settings, CFURLRef url) {
  const UInt32 tag = kPPDXSettingsTag;
  SInt32 size = 0;
  // The version item must be 4 bytes; the value itself is read but does not steer the rebuild.
  if (settings.Get(tag, kPPDXSettingsVersionID, nullptr, size, false) != noErr || size != 4) return false;
  SInt32 version = 0;
  size = sizeof(version);
  if (settings.Get(tag, kPPDXSettingsVersionID, &version, size, false) != noErr) return false;

  if (!mErrors) mErrors = new (std::nothrow) PPDXErrors;

  bool named = false;
  PPDFile* saved = SavedFile(settings, named);
  // When the store names no file, mFile is left as it was.
  if (named) {
    // The saved file, when it still exists, else the URL's. A store saved
    // for another PPD than the URL's (the current printer's) is not used.
    PPDFile* current = new (std::nothrow) PPDFile(url);
    // Both files exist and differ: nothing is restored, mFile and the header values stay as they
    // were, the accepted names are dropped unchecked, and true still comes back.
    if (saved && url && current && current->exists() && !saved->sameFile(*current)) {
      delete saved;
      delete current;
      mSavedForOtherPPD = true;
      mAcceptedNames = nullptr;
      return true;
    }
    delete mFile;
    if (saved) {
      mFile = saved;
      delete current;
    } else {
      // With the saved file gone, the URL's file object is taken even if it does not exist or
      // could not be made.
      mFile = current;
    }
  }

  // *PCFileName is restored before the check, so it comes back even for a rejected printer; the
  // check itself reads the file, not this value.
  delete mPCFileName;
  mPCFileName = GetSettingsString(settings, tag, kPPDXSettingsPCFileNameID);

  if (mAcceptedNames) {
    mValidPrinterName = ValidateAgainstPCFilename(mAcceptedNames, mFile);
    mAcceptedNames = nullptr;
  }
  // A rejected printer keeps its earlier format, file, language and model values.
  if (!mValidPrinterName) return true;

  delete mFormatVersion;
  mFormatVersion = GetSettingsString(settings, tag, kPPDXSettingsFormatVersionID);
  delete mFileVersion;
  mFileVersion = GetSettingsString(settings, tag, kPPDXSettingsFileVersionID);
  delete mLanguageVersion;
  mLanguageVersion = GetSettingsString(settings, tag, kPPDXSettingsLanguageVersionID);
  delete mLanguageEncoding;
  mLanguageEncoding = GetSettingsString(settings, tag, kPPDXSettingsLanguageEncodingID);
  delete mModelName;
  mModelName = GetSettingsString(settings, tag, kPPDXSettingsModelNameID);
  // The old converter is deleted outright, and a new one is made only when both language values
  // came back from the store.
  delete mConverter;
  mConverter = nullptr;
  RebuildConverter();
  return true;
}
