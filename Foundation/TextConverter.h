// TextConverter: PPD translation strings to CFStrings by the PPD's
// *LanguageEncoding, and CFStrings back to C strings in the system encoding.
// HexLanguageExceptions: languages whose PPD strings are written in hex.
#pragma once

#include <set>
#include <string>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

struct OpaqueTECObjectRef;

class TextConverter {
public:
  enum : TextEncoding { kUnknownEncoding = 0xFFFF };

  // From a PPD reader (PPDX or a subclass): input := the encoding of its
  // *LanguageEncoding, output := the current script's encoding. An unknown
  // *LanguageEncoding gives a converter that is not valid, whose strings
  // decode as Mac Roman.
  template <class PPD>
  explicit TextConverter(PPD* ppd) : TextConverter() {
    Init(GetPPDEncoding(ppd), ppd ? ppd->LanguageVersion() : nullptr, GetCurrentEncoding());
  }
  template <class PPD>
  TextConverter(PPD* ppd, TextEncoding const& output) : TextConverter() {
    Init(GetPPDEncoding(ppd), ppd ? ppd->LanguageVersion() : nullptr, output);
  }
  // Both encodings given; the converter is made unless either is unknown.
  TextConverter(TextEncoding const& input, TextEncoding const& output);
  virtual ~TextConverter();
  TextConverter(TextConverter const&) = delete;
  TextConverter& operator=(TextConverter const&) = delete;

  // The value of *LanguageEncoding as a text encoding; 0xFFFF when unknown.
  static TextEncoding LanguageStringToEncoding(char const* word);
  template <class PPD>
  static TextEncoding GetPPDEncoding(PPD* ppd) {
    return LanguageStringToEncoding(ppd ? ppd->LanguageEncoding() : nullptr);
  }
  // The text encoding of the current script.
  static TextEncoding GetCurrentEncoding();

  bool ValidConverter() const { return mValid; }
  TextEncoding GetOutputEncoding() const { return mOutput; }
  TextEncoding GetInputEncoding() const { return mInput; }
  char const* GetLanguageVersion() const { return mLanguageVersion.c_str(); }

  // Decodes hex runs, then makes a CFString of the text in the input
  // encoding (the caller releases it). Never null for a non-null text:
  // bytes that do not decode are read as Mac Roman. Null text gives "".
  // `length` is not used: the text is NUL-terminated.
  __CFString const* ConvertToCFString(char const* text, long length);
  // Bytes a buffer needs to hold the whole error text of CFStringToCstring.
  enum { kConversionErrorSize = 18 };
  // The CFString in the system encoding into buffer (size bytes with the
  // NUL); "Translation Error" (cut to fit) when it does not convert. A size
  // below 1 writes nothing. Returns true when the string converted.
  static bool CFStringToCstring(__CFString const* string, char* buffer, long size);

  // Copies input to output, decoding every valid run of hex digits between
  // angle brackets; returns the bytes written including the NUL (never more
  // than strlen(input) + 1).
  static long DehexBufferFill(char const* input, char* output);

  // Whole-string conversion with the general converter into a new handle
  // (the caller disposes it); hex runs are decoded only for the exception
  // languages. Null when the converter is not valid or the conversion fails.
  char** Convert(char const* text, long length);

private:
  TextConverter();
  void Init(TextEncoding input, char const* languageVersion, TextEncoding output);
  __CFString const* ConvertThroughUnicode(unsigned char const* bytes, long length);
  OSStatus ppdStringConvert(char const* text, long length, char**& output);
  OSStatus convertText(unsigned char const* bytes, long length, char** output, long& used);
  void resetOutputHandle(char** output);

  TextEncoding mInput;
  TextEncoding mOutput;
  OpaqueTECObjectRef* mConverter;
  OSStatus mStatus;
  bool mValid;
  OpaqueTECObjectRef* mUnicodeConverter;
  TextEncoding mUnicodeInput;
  std::string mLanguageVersion;
};

class HexLanguageExceptions {
public:
  static bool IsException(std::string const& language);
  static std::set<std::string> const& Languages();
};
