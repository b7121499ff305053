// A free-text job option (*%ZKIJobNote): the text, its length limits and its
// attribute words. Its PostScript is the template with the text injected, or
// a PostScript comment chosen by the attributes or the keyword.
#pragma once

#include <cstddef>
#include <string>

#include "CoreFoundation/CFString.h"
#include "PPDXControl.h"

class TextConverter;

// Attribute word of a job note: one bit per word of the *%ZKIJobNote line.
typedef UInt32 JobNoteFlag;
enum : UInt32 {
  kJobNoteAlpha = 0x1,
  kJobNoteNumeric = 0x2,
  kJobNoteDecimal = 0x4,
  kJobNoteRequired = 0x8,
  kJobNoteRemembered = 0x10,
  kJobNotePassword = 0x20,
  kJobNoteAlwaysDisplay = 0x40,
  kJobNoteResume = 0x80,
  kJobNoteMember = 0x100,
  kJobNoteOnOfSwitch = 0x200,
  kJobNoteLengthReq = 0x400,
  kJobNoteSecPrint = 0x800,
  kJobNoteCommand = 0x1000,
  kJobNoteSpace = 0x2000,
  kJobNoteNegative = 0x4000,
  kJobNoteEncrypt = 0x8000,
  kJobNoteMultiSpace = 0x10000,
  kJobNoteMultiComma = 0x20000,
  kJobNoteLCD = 0x40000,
  kJobNoteHyphen = 0x80000,
  kJobNoteTwoCharField = 0x100000,
  kJobNoteNoComma = 0x200000,
  kJobNoteMinLength = 0x400000,
  // Any of these restricts the text; none of them: any text.
  kJobNoteTextKinds = 0x36007
};

// Settings tags of a job note.
enum : UInt32 {
  kJobNoteMarkerTag = ZKI_FOURCC('J', 'b', 'N', 't'),
  kJobNoteTextTag = ZKI_FOURCC('j', 'N', 't', 'T'),
  kJobNoteDefaultTag = ZKI_FOURCC('j', 'N', 'D', 'T'),
  kJobNoteMaxLengthTag = ZKI_FOURCC('j', 'M', 'x', 'L'),
  kJobNoteMinLengthTag = ZKI_FOURCC('j', 'M', 'n', 'L'),
  kJobNoteFlagsTag = ZKI_FOURCC('j', 'N', 't', 'F'),
  kJobNoteOnTag = ZKI_FOURCC('j', 'N', 'O', 'n'),
  // The current and default texts in UTF-8, saved only when the Mac Roman
  // form of 'jNtT' and 'jNDT' cannot hold them.
  kJobNoteTextUTF8Tag = ZKI_FOURCC('j', 'N', 't', 'U'),
  kJobNoteDefaultUTF8Tag = ZKI_FOURCC('j', 'N', 'D', 'U')
};

class PPDXJobNote : public PPDXControl {
 public:
  PPDXJobNote();
  // Adopts the template; takes the default text (bytes of the PPD, in its
  // *LanguageEncoding, which the note turns into the system encoding), and
  // the current text starts as a copy of it. The language encoding is only
  // read.
  PPDXJobNote(char const* keyword, CFStringRef name, PointerList& flags, unsigned char* templ,
              long const& templateLength, CString* defaultText, CString* languageEncoding,
              bool const& visible, long const& maxLength, JobNoteFlag const& attributes,
              long const& minLength);
  PPDXJobNote(Settings& settings, long const& id, CString* languageEncoding);
  ~PPDXJobNote() override;

  // The texts are in the system encoding.
  char const* GetNotes() const;
  char const* GetDefaultNotes() const;
  void SetNotes(char const* text);
  bool GetNotesOnValue() const;
  void SetNotesOnValue(bool value);
  SInt32 MaxLength() const;
  SInt32 MinLength() const;
  JobNoteFlag Attributes() const;

  bool IsAlpha() const;
  bool IsNumeric() const;
  bool IsDecimal() const;
  bool IsRequired() const;
  bool Remember() const;
  bool IsPassword() const;
  bool AlwaysDisplay() const;
  bool Resume() const;
  bool IsMember() const;
  bool IsOnOffSwitch() const;
  bool IsLengthReq() const;
  bool IsSecPrint() const;
  bool IsSpace() const;
  bool IsNegative() const;
  bool IsEncrypt() const;
  bool IsMultiSpace() const;
  bool IsMultiComma() const;
  bool IsLCD() const;
  bool IsHyphen() const;
  bool IsTwoCharFields() const;
  bool IsNoComma() const;
  bool IsAnyText() const;

  // With options 0 or 1 the note's visibility; otherwise true.
  bool OkayToDisplay(_DISPLAY_OPTIONS_ const& options) const override;
  OSStatus Save(Settings& settings, long const& id) override;
  void ResetToDefaultValue() override;
  // The feature block whose option is the text; 0 without text or keyword.
  long PostScript(unsigned char* buffer) override;
  // The current text from the store (none when it has none).
  OSStatus Restore(Settings& settings, long const& id) override;
  // The text, or the empty text.
  CFStringRef GetCurrentControlValueString() override;
  void SetCurrentControlWithCFString(CFStringRef text) override;

  // Makes the cached code for a note without template: a comment line
  // chosen by the attributes or the keyword, followed by a line feed. The
  // text is taken as it is (bytes to send).
  void BuildPDLString(char const* text);

  // The encoding the note's text is sent in: the PPD's *LanguageEncoding
  // (UTF-8 for "UTF-8"), or Mac Roman when the PPD names none the system
  // knows, as its strings are read then.
  CFStringEncoding SendEncoding() const { return fSendEncoding; }
  static CFStringEncoding SendEncodingOf(char const* languageEncoding);
  // The text (in the system encoding) as it is sent in the encoding: a
  // character the encoding has no bytes for becomes '?'; a text longer
  // than maxBytes is cut after the last whole character that fits.
  static std::string SendBytes(char const* text, CFStringEncoding encoding, size_t maxBytes = (size_t)-1);

  // Converter shared by all job notes, and the number of notes alive.
  static TextConverter* mOutConverter;
  static long mOutConverterRefs;

 private:
  void DropCode();
  void CountConverter(CString* languageEncoding);
  void TakeSendEncoding(CString* languageEncoding);

  CString* fText;
  SInt32 fMaxLength;
  SInt32 fMinLength;
  JobNoteFlag fAttributes;
  CString* fDefault;
  UInt32 fOnValue;
  unsigned char* fCode;
  SInt32 fCodeLength;
  CFStringEncoding fSendEncoding;
};
