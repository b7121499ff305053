// Base of the PPD model: owns the PPD file, the parse errors, the header
// values of the file and the text converter for translation strings, and
// supplies the tokenizer and string readers every PPD parser uses. It also
// decides whether a printer is accepted at all (the *PCFileName check).
// The body of a PPD is parsed by the subclass (ZKIPPD).
#pragma once

#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CarbonCore/Files.h"
#include "CoreFoundation/CFBase.h"

#include "CString.h"
#include "PPDXErrors.h"

class PPDFile;
class PPDStream;
class Settings;
class TextConverter;

// Tag of the reader's items in a saved model and their ids.
enum {
  kPPDXSettingsTag = 1000,
  kPPDXSettingsVersionID = 1001,
  kPPDXSettingsFileSpecID = 1002,
  kPPDXSettingsFormatVersionID = 1003,
  kPPDXSettingsFileVersionID = 1004,
  kPPDXSettingsPCFileNameID = 1005,
  kPPDXSettingsLanguageVersionID = 1006,
  kPPDXSettingsLanguageEncodingID = 1007,
  kPPDXSettingsModelNameID = 1008,
  // The PPD file's absolute path, written instead of the FSSpec (1002) when
  // the file's name is longer than an FSSpec holds.
  kPPDXSettingsFilePathID = 1009
};
// Version of the saved layout written under (kPPDXSettingsTag, kPPDXSettingsVersionID).
enum { kPPDXSettingsVersion = 1024 };

// Sizes the parsers use with the string readers.
enum {
  kPPDXTokenSize = 256,        // token buffers: 255 characters and the NUL
  kPPDXQuotedSize = 256,       // quoted header values and translations
  kPPDXPostScriptSize = 4096   // fixed PostScript buffers
};

// A separator set of the tokenizer, as the table PPDStream::ReadToken reads:
// the parsers keep theirs as constants.
struct PPDXSeparators {
  unsigned char stops[256];
  constexpr explicit PPDXSeparators(const char* set) : stops() {
    stops[(unsigned char)'\r'] = 3;
    for (const char* s = set ? set : ""; *s; ++s) stops[(unsigned char)*s] = 1;
    stops[(unsigned char)'\n'] = 2;
  }
};

// The separator sets the parsers read the PPD's lines with.
inline constexpr PPDXSeparators kKeywordSeparators(" \t:");    // a line's main keyword
inline constexpr PPDXSeparators kFieldSeparators("/:");         // a name before its translation
inline constexpr PPDXSeparators kTranslationSeparators(":");    // a translation, up to the value
inline constexpr PPDXSeparators kWordSeparators("|:\"");        // the words of a flags or kind line
inline constexpr PPDXSeparators kRestOfLine("\n\r");            // a value to the end of its line
inline constexpr PPDXSeparators kUITypeSeparators(";()");       // an open-UI block's kind
inline constexpr PPDXSeparators kBlankSeparators(" \t");        // the fields of a constraint line

class PPDX {
 public:
  // Empty reader (a subclass that builds from elsewhere).
  PPDX();
  // Keep the accepted names (not owned; may be null), then Build(url).
  PPDX(CFURLRef url, CFArrayRef acceptedNames);
  // Keep the accepted names, then Build(spec).
  PPDX(const FSSpec& spec, CFArrayRef acceptedNames);
  // Keep the accepted names, then BuildFromSettings(settings, url).
  PPDX(Settings& settings, CFURLRef url, CFArrayRef acceptedNames);
  virtual ~PPDX();

  // Reference counting. The count starts at 0; Release deletes the object
  // when the count drops to 0 or below and then returns 1, else 0.
  virtual PPDX* Retain();
  virtual SInt32 Release();

  // Parses the body of the PPD (subclass).
  virtual void Parse() = 0;
  // The Adobe header keywords (*PCFileName, *FormatVersion, *FileVersion,
  // *ModelName, *LanguageVersion, *LanguageEncoding); anything else is
  // ignored. Always returns null.
  virtual PPDXErrorObj* ParsePSKeywords(PPDStream& line, const char* keyword);

  // Makes the PPD file object of the URL (any name the file system holds)
  // and goes on as Build(spec).
  void Build(CFURLRef url);
  // Creates the empty error list and the PPD file object and, when accepted
  // names were given, runs the accepted-printer check and forgets the names.
  // The body is not read here.
  void Build(const FSSpec& spec);

  // Queries.
  bool IsValidPPD() const;
  bool IsValidPrinterName() const { return mValidPrinterName; }
  // True when a rebuild found that the store was saved for another PPD file
  // than the one of the URL it was given (that file still existing): nothing
  // of the store was restored, and the model is not valid.
  bool SavedForOtherPPD() const { return mSavedForOtherPPD; }
  PPDXErrors* GetErrors() const { return mErrors; }
  // Makes every error fatal: the parse stops at the first error of any kind.
  void AllErrorsFatal(const bool& fatal) { mAllErrorsFatal = fatal; }
  bool AllErrorsFatal() const { return mAllErrorsFatal; }

  // Header values as C strings, or null when the keyword was not seen.
  const char* FormatVersion() const { return Text(mFormatVersion); }
  const char* FileVersion() const { return Text(mFileVersion); }
  const char* PCFileName() const { return Text(mPCFileName); }
  const char* LanguageVersion() const { return Text(mLanguageVersion); }
  const char* LanguageEncoding() const { return Text(mLanguageEncoding); }
  const char* ModelName() const { return Text(mModelName); }

  // The converter's output encoding; 0 without a converter.
  TextEncoding GetStringTextEncoding() const;
  // The converter for translation strings; null until both *LanguageVersion
  // and *LanguageEncoding have been read.
  TextConverter* GetTextConverter() const { return mConverter; }
  // The PPD file, null when there is none.
  PPDFile* GetPPDFile() const { return mFile; }

  // Version number of the PPD library.
  static SInt32 PPDXManagerVersion();

  // Accepted-printer check: the PPD's *PCFileName value (within the first
  // 4096 bytes of the file) must hold one of the names (CFStrings).
  static bool ValidateAgainstPCFilename(CFArrayRef names, PPDFile* file);
  // True when names is null; otherwise ValidateAgainstPCFilename on the
  // given file or, without one, on a temporary file object made from the URL.
  static bool ValidateFileName(CFURLRef url, CFArrayRef names, PPDFile* file = nullptr);

  // Tokenizer. Reads one token from `in` into `out` (at least 256 bytes).
  // The token ends at the end of the stream, a line feed, a lone carriage
  // return, or (when `separators` is not null) the first separator, which is
  // consumed. Leading separators are not skipped. At most 255 characters are
  // stored. An empty token gives false. With `strip`, leading and trailing
  // blanks and tabs are removed afterwards (the call still gives true).
  static bool NextToken(PPDStream& in, char* out, const char* separators, bool strip);
  static bool NextToken(PPDStream& in, char* out, const PPDXSeparators& separators, bool strip);

  // The value between double quotes; `size` counts the terminating NUL.
  // Everything up to the first quote is skipped. A value without closing
  // quote on the line (or a line without any quote) goes on over the next
  // lines of the current stream: empty lines are skipped, a NUL is stored
  // before each further line (so a C-string reader sees only the first
  // line's part), and a line starting with '*' ends the value (that line is
  // consumed). Returns 0 for an empty value or when the stream ends first,
  // size - 1 for a value cut at size - 1 bytes, else the bytes stored plus
  // one.
  unsigned long GetQuotedString(PPDStream& line, char* out, const unsigned long& size);

  // PostScript code between double quotes, continued over the next lines of
  // the current stream: empty lines are dropped, a line feed goes before each
  // further line, a line starting with "*%" gives the text after those two
  // characters, any other line starting with '*' ends the code (that line is
  // consumed), and the end of the stream ends it too. The result is a byte
  // run that ends in a line feed and is not NUL-terminated; callers copy
  // exactly the returned count (0: no code). This form is bounded by `size`:
  // code that does not fit ends at size - 1 bytes plus the line feed (returns
  // size) and no further line is read.
  unsigned long GetPostscriptString(PPDStream& line, char* out, const unsigned long& size);
  // The same without a limit: `out` is replaced by the whole code, grown as
  // needed. Parsers use this form so that long code is never cut.
  unsigned long GetPostscriptString(PPDStream& line, std::vector<char>& out);

  // Remove blanks and tabs in place.
  static void StripLeadingWhiteSpace(char* text);
  static void StripTrailingWhiteSpace(char* text);

  // Persistence of the reader's part of a saved model.
  bool Save(Settings& settings);
  // Restores the reader's part; returns false when the store holds no saved
  // reader (no version item), in which case nothing of the reader is restored.
  bool BuildFromSettings(Settings& settings, CFURLRef url);

 protected:
  // The file stream of a running parse (not owned); the string readers pull
  // continuation lines from it. Set by the parse, cleared when it ends.
  void SetCurrentStream(PPDStream* stream) { mCurrentStream = stream; }
  PPDStream* CurrentStream() const { return mCurrentStream; }
  // Whether the line last handed to a parser was cut at the line length
  // limit (its rest is the next line of the stream). Code continued over
  // further lines joins such a rest without a line feed.
  void NoteLineCut(bool cut) { mLineCut = cut; }
  bool LineCut() const { return mLineCut; }
  // Set by the first-line test of the parse and by a rebuild.
  void SetValidPPD(bool valid) { mValidPPD = valid; }
  // Appends an error to the error list (creating the list when missing);
  // a null error is ignored.
  void AddError(PPDXErrorObj* error);

 private:
  PPDX(const PPDX&) = delete;
  PPDX& operator=(const PPDX&) = delete;

  static const char* Text(CString* s) { return s ? (const char*)(*s) : nullptr; }
  void Clear();
  // Takes the file object, makes a fresh error list and runs the
  // accepted-printer check when names were given.
  void AdoptFile(PPDFile* file);
  // The file a store was saved for, when it names one that exists; sets
  // `named` when the store names a file at all.
  static PPDFile* SavedFile(Settings& settings, bool& named);
  void RebuildConverter();
  void SetHeaderValue(CString*& value, const char* text);
  // Reads the next line of the current stream; false at its end.
  bool NextStreamLine(char* buffer);
  void ReadPostscript(PPDStream& line, std::vector<char>& out, unsigned long limit);

  SInt32 mRefCount;
  bool mValidPPD;
  bool mValidPrinterName;
  bool mSavedForOtherPPD;
  PPDFile* mFile;
  PPDXErrors* mErrors;
  bool mAllErrorsFatal;
  CString* mFormatVersion;
  CString* mFileVersion;
  CString* mPCFileName;
  CString* mLanguageVersion;
  CString* mLanguageEncoding;
  CString* mModelName;
  TextConverter* mConverter;
  std::vector<TextConverter*> mRetiredConverters;  // replaced converters, owned
  PPDStream* mCurrentStream;
  bool mLineCut;
  CFArrayRef mAcceptedNames;
};
