/*
 * Implements a free-text job-note control that keeps its text and default in the system encoding
 * and turns them into the PPD's language encoding only when sending. All notes share one output
 * TextConverter; every constructor counts it through CountConverter and every destructor releases
 * its count. PostScript builds the code once, from the keyword's template through Inject or as a
 * comment line from BuildPDLString, and reuses it until the text changes. Save writes each text as
 * Mac Roman, adding UTF-8 when Mac Roman would lose characters. Restore reads the text back alone.
 */
#include "PPDXJobNote.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"
#include "TextConverter.h"

using namespace ppdx;

// Shared by every note: the converter lives while the count is above zero.
TextConverter* PPDXJobNote::mOutConverter = nullptr;
long PPDXJobNote::mOutConverterRefs = 0;

namespace {

// Longest text placed in the code as it is; longer texts are cut to one
// byte less.
const size_t kMaxCodeText = 512;

// The text with every carriage return and line feed turned into a blank, so
// that it stays on its PostScript line.
std::string OneLine(char const* text) {
  // Each carriage return and line feed becomes one blank: "a\r\nb" gives "a  b". Null gives the
  // empty text.
  std::string line = text ? text : "";
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// A CF string of the bytes in the encoding; bytes that are no text in it
// are read as Mac Roman (which reads any byte). Null for null bytes.
CFStringRef StringOf(char const* bytes, CFStringEncoding encoding) {
  if (!bytes) return nullptr;
  // Mac Roman accepts any byte, so the fallback always yields a string for non-null bytes.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, bytes, encoding);
  if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, bytes, kCFStringEncodingMacRoman);
  return string;
}

// The string's characters in the encoding, '?' for one it cannot hold, at
// most maxBytes (cut after a whole character). lossless (when given) tells
// whether every character was held.
std::string BytesOf(CFStringRef string, CFStringEncoding encoding, size_t maxBytes = (size_t)-1,
                    bool* lossless = nullptr) {
  if (lossless) *lossless = true;
  if (!string) return std::string();
  CFRange all = CFRangeMake(0, CFStringGetLength(string));
  // With loss byte 0, conversion stops at the first character the encoding cannot hold. Converting
  // every character therefore means nothing is lost.
  if (lossless)
    *lossless = CFStringGetBytes(string, all, encoding, 0, false, nullptr, 0, nullptr) == all.length;
  CFIndex size = 0;
  // This dry run, with '?' as the loss byte, measures the full byte count.
  CFStringGetBytes(string, all, encoding, '?', false, nullptr, 0, &size);
  // The fill below stops after whole characters, and used holds the real count. In UTF-8, "éé" (4
  // bytes) with maxBytes 3 gives 2 bytes, "é".
  if ((size_t)size > maxBytes) size = (CFIndex)maxBytes;
  std::string out((size_t)size, '\0');
  CFIndex used = 0;
  if (size > 0) CFStringGetBytes(string, all, encoding, '?', false, (UInt8*)&out[0], size, &used);
  out.resize((size_t)used);
  return out;
}

// Bytes in one encoding as bytes in another.
std::string Recode(char const* bytes, CFStringEncoding from, CFStringEncoding to, bool* lossless = nullptr) {
  CFStringRef string = StringOf(bytes, from);
  std::string out = BytesOf(string, to, (size_t)-1, lossless);
  if (string) CFRelease(string);
  return out;
}

// Saves a text of the note in the system encoding: as Mac Roman under tag,
// as the notes always were saved, and in UTF-8 under utf8Tag as well when
// Mac Roman cannot hold it.
OSStatus AddNoteText(Settings& settings, UInt32 tag, UInt32 utf8Tag, SInt32 id, char const* text) {
  CFStringEncoding system = CFStringGetSystemEncoding();
  bool lossless = true;
  // UTF-8 is saved as well only when Mac Roman could not hold every character.
  std::string roman = Recode(text, system, kCFStringEncodingMacRoman, &lossless);
  OSStatus result = AddSettingsText(settings, tag, id, roman.c_str());
  if (result != noErr || lossless) return result;
  return AddSettingsText(settings, utf8Tag, id, Recode(text, system, kCFStringEncodingUTF8).c_str());
}

// A text of the note saved by AddNoteText (or by earlier versions, which
// saved Mac Roman only), in the system encoding; null when not saved.
CString* GetNoteText(Settings& settings, UInt32 tag, UInt32 utf8Tag, SInt32 id) {
  CFStringEncoding from = kCFStringEncodingUTF8;
  // The UTF-8 item is tried first, because it exists only when the Mac Roman copy is lossy.
  CString* saved = GetSettingsString(settings, utf8Tag, id);
  if (!saved) {
    from = kCFStringEncodingMacRoman;
    saved = GetSettingsString(settings, tag, id);
  }
  if (!saved) return nullptr;
  // The saved bytes are recoded into the system encoding and written back into the same CString.
  std::string text = Recode(*saved, from, CFStringGetSystemEncoding());
  *saved = text.c_str();
  return saved;
}

}  // namespace

PPDXJobNote::PPDXJobNote()
    : PPDXControl(),
      fText(nullptr),
      fMaxLength(0),
      fMinLength(0),
      fAttributes(0),
      fDefault(nullptr),
      fOnValue(0),
      fCode(nullptr),
      fCodeLength(0),
      fSendEncoding(kCFStringEncodingMacRoman) {
  fType = kJobNoteControl;
  // Even a bare note counts toward the shared converter, to balance the destructor's decrement.
  CountConverter(nullptr);
}

PPDXJobNote::PPDXJobNote(char const* keyword, CFStringRef name, PointerList& flags,
                         unsigned char* templ, long const& templateLength, CString* defaultText,
                         CString* languageEncoding, bool const& visible, long const& maxLength,
                         JobNoteFlag const& attributes, long const& minLength)
    : PPDXControl(keyword, name, flags, templ, templateLength, visible),
      fText(nullptr),
      fMaxLength(ClampToSInt32(maxLength)),
      fMinLength(ClampToSInt32(minLength)),
      fAttributes(attributes),
      fDefault(defaultText),
      fOnValue(0),
      fCode(nullptr),
      fCodeLength(0),
      fSendEncoding(kCFStringEncodingMacRoman) {
  fType = kJobNoteControl;
  CountConverter(languageEncoding);
  TakeSendEncoding(languageEncoding);
  if (fDefault) {
    // The PPD's bytes, read in its encoding.
    std::string text = Recode(*fDefault, fSendEncoding, CFStringGetSystemEncoding());
    *fDefault = text.c_str();
    fText = new (std::nothrow) CString(*fDefault);
  }
}

PPDXJobNote::PPDXJobNote(Settings& settings, long const& id, CString* languageEncoding)
    : PPDXControl(settings, id),
      fText(nullptr),
      fMaxLength(0),
      fMinLength(0),
      fAttributes(0),
      fDefault(nullptr),
      fOnValue(0),
      fCode(nullptr),
      fCodeLength(0),
      fSendEncoding(kCFStringEncodingMacRoman) {
  fType = kJobNoteControl;
  CountConverter(languageEncoding);
  TakeSendEncoding(languageEncoding);
  SInt32 itemId = (SInt32)id;
  // Items that are missing leave the text or default null and the numbers 0.
  fText = GetNoteText(settings, kJobNoteTextTag, kJobNoteTextUTF8Tag, itemId);
  fDefault = GetNoteText(settings, kJobNoteDefaultTag, kJobNoteDefaultUTF8Tag, itemId);
  UInt32 value = 0;
  if (GetSettings32(settings, kJobNoteMaxLengthTag, itemId, value)) fMaxLength = (SInt32)value;
  if (GetSettings32(settings, kJobNoteMinLengthTag, itemId, value)) fMinLength = (SInt32)value;
  if (GetSettings32(settings, kJobNoteFlagsTag, itemId, value)) fAttributes = value;
  if (GetSettings32(settings, kJobNoteOnTag, itemId, value)) fOnValue = value ? 1 : 0;
}

PPDXJobNote::~PPDXJobNote() {
  delete fText;
  delete fDefault;
  free(fCode);
  // The last note to go deletes the shared converter and resets the count.
  if (--mOutConverterRefs <= 0) {
    delete mOutConverter;
    mOutConverter = nullptr;
    mOutConverterRefs = 0;
  }
}

void PPDXJobNote::CountConverter(CString* languageEncoding) {
  // A converter is built only on the first count or when none exists. Its output encoding
  // therefore comes from the note that built it, and later notes' encodings are ignored while it
  // lives.
  if (mOutConverterRefs++ == 0 || !mOutConverter) {
    TextEncoding input = TextConverter::GetCurrentEncoding();
    TextEncoding output =
        TextConverter::LanguageStringToEncoding(languageEncoding ? (char const*)*languageEncoding : nullptr);
    delete mOutConverter;
    mOutConverter = new (std::nothrow) TextConverter(input, output);
  }
}

void PPDXJobNote::TakeSendEncoding(CString* languageEncoding) {
  fSendEncoding = SendEncodingOf(languageEncoding ? (char const*)*languageEncoding : nullptr);
}

CFStringEncoding PPDXJobNote::SendEncodingOf(char const* languageEncoding) {
  if (!languageEncoding) return kCFStringEncodingMacRoman;
  // "UTF-8" is matched by exact name before the general lookup. Unknown names fall back to Mac
  // Roman.
  if (strcmp(languageEncoding, "UTF-8") == 0) return kCFStringEncodingUTF8;
  TextEncoding encoding = TextConverter::LanguageStringToEncoding(languageEncoding);
  if (encoding == TextConverter::kUnknownEncoding) return kCFStringEncodingMacRoman;
  return (CFStringEncoding)encoding;
}

std::string PPDXJobNote::SendBytes(char const* text, CFStringEncoding encoding, size_t maxBytes) {
  // The text is read in the system encoding and written in the target, with '?' for characters the
  // target lacks, within maxBytes.
  CFStringRef string = StringOf(text, CFStringGetSystemEncoding());
  std::string bytes = BytesOf(string, encoding, maxBytes);
  if (string) CFRelease(string);
  return bytes;
}

void PPDXJobNote::DropCode() {
  free(fCode);
  fCode = nullptr;
  fCodeLength = 0;
}

char const* PPDXJobNote::GetNotes() const { return fText ? (char const*)*fText : nullptr; }

char const* PPDXJobNote::GetDefaultNotes() const { return fDefault ? (char const*)*fDefault : nullptr; }

void PPDXJobNote::SetNotes(char const* text) {
  // Any change of text discards the cached code.
  DropCode();
  if (!text) {
    delete fText;
    fText = nullptr;
    return;
  }
  // An existing CString is reused by assignment instead of being reallocated.
  if (fText) *fText = text;
  else fText = new (std::nothrow) CString(text);
}

bool PPDXJobNote::GetNotesOnValue() const { return fOnValue != 0; }
void PPDXJobNote::SetNotesOnValue(bool value) { fOnValue = value ? 1 : 0; }
SInt32 PPDXJobNote::MaxLength() const { return fMaxLength; }
SInt32 PPDXJobNote::MinLength() const { return fMinLength; }
JobNoteFlag PPDXJobNote::Attributes() const { return fAttributes; }

bool PPDXJobNote::IsAlpha() const { return (fAttributes & kJobNoteAlpha) != 0; }
bool PPDXJobNote::IsNumeric() const { return (fAttributes & kJobNoteNumeric) != 0; }
bool PPDXJobNote::IsDecimal() const { return (fAttributes & kJobNoteDecimal) != 0; }
bool PPDXJobNote::IsRequired() const { return (fAttributes & kJobNoteRequired) != 0; }
bool PPDXJobNote::Remember() const { return (fAttributes & kJobNoteRemembered) != 0; }
bool PPDXJobNote::IsPassword() const { return (fAttributes & kJobNotePassword) != 0; }
bool PPDXJobNote::AlwaysDisplay() const { return (fAttributes & kJobNoteAlwaysDisplay) != 0; }
bool PPDXJobNote::Resume() const { return (fAttributes & kJobNoteResume) != 0; }
bool PPDXJobNote::IsMember() const { return (fAttributes & kJobNoteMember) != 0; }
bool PPDXJobNote::IsOnOffSwitch() const { return (fAttributes & kJobNoteOnOfSwitch) != 0; }
bool PPDXJobNote::IsLengthReq() const { return (fAttributes & kJobNoteLengthReq) != 0; }
bool PPDXJobNote::IsSecPrint() const { return (fAttributes & kJobNoteSecPrint) != 0; }
bool PPDXJobNote::IsSpace() const { return (fAttributes & kJobNoteSpace) != 0; }
bool PPDXJobNote::IsNegative() const { return (fAttributes & kJobNoteNegative) != 0; }
bool PPDXJobNote::IsEncrypt() const { return (fAttributes & kJobNoteEncrypt) != 0; }
bool PPDXJobNote::IsMultiSpace() const { return (fAttributes & kJobNoteMultiSpace) != 0; }
bool PPDXJobNote::IsMultiComma() const { return (fAttributes & kJobNoteMultiComma) != 0; }
bool PPDXJobNote::IsLCD() const { return (fAttributes & kJobNoteLCD) != 0; }
bool PPDXJobNote::IsHyphen() const { return (fAttributes & kJobNoteHyphen) != 0; }
bool PPDXJobNote::IsTwoCharFields() const { return (fAttributes & kJobNoteTwoCharField) != 0; }
bool PPDXJobNote::IsNoComma() const { return (fAttributes & kJobNoteNoComma) != 0; }
// True when none of the kJobNoteTextKinds bits is set.
bool PPDXJobNote::IsAnyText() const { return (fAttributes & kJobNoteTextKinds) == 0; }

bool PPDXJobNote::OkayToDisplay(_DISPLAY_OPTIONS_ const& options) const {
  // Only these two options make visibility decide; every other option shows the note.
  if (options == kDisplayVisibleWithParent || options == kDisplayIncludeOrphans) return IsVisible();
  return true;
}

// A null default clears the text.
void PPDXJobNote::ResetToDefaultValue() { SetNotes(GetDefaultNotes()); }

void PPDXJobNote::BuildPDLString(char const* text) {
  DropCode();
  char const* keyword = Keyword();
  std::string code;
  // Resume wins over Member, and both win over the keyword names. A note with keyword "*Notes2"
  // that has neither flag gives "%%ZKICustom2: " followed by the text and a line feed.
  if (Resume()) {
    code = "%%PersPassword: ";
    code += OneLine(text);
  } else if (IsMember()) {
    code = "%%DeptPassword: ";
    code += OneLine(text);
  } else if (keyword && strcmp(keyword, "*Notes1") == 0) {
    code = "%%ZKICustom1: ";
    code += OneLine(text);
  } else if (keyword && strcmp(keyword, "*Notes2") == 0) {
    code = "%%ZKICustom2: ";
    code += OneLine(text);
  } else if (keyword && strcmp(keyword, "*Instruc") == 0) {
    code = "%%ZKICustom3: ";
    code += OneLine(text);
  } else {
    code = "%%EmptyOption\n";
  }
  code += '\n';
  // The code carries no NUL and its length is the string's size. If malloc fails, no code is
  // cached, since DropCode ran first.
  unsigned char* bytes = (unsigned char*)malloc(code.size());
  if (!bytes) return;
  memcpy(bytes, code.data(), code.size());
  fCode = bytes;
  fCodeLength = (SInt32)code.size();
}

long PPDXJobNote::PostScript(unsigned char* buffer) {
  char const* text = GetNotes();
  // With no text or no keyword, nothing is sent.
  if (!text || !Keyword()) return 0;
  // What is sent is in the PPD's encoding.
  std::string line = OneLine(text);
  // The option text keeps its full length, while the code is built from a copy capped below
  // kMaxCodeText. A 600-byte line sends 600 bytes as the option but injects at most 511.
  std::string option = SendBytes(line.c_str(), fSendEncoding);
  if (!fCode) {
    fCodeLength = 0;
    std::string working = option;
    if (working.size() > kMaxCodeText) working = SendBytes(line.c_str(), fSendEncoding, kMaxCodeText - 1);
    // A template of at least one byte goes through Inject; without one, the comment line from
    // BuildPDLString is used.
    if (fPostScript && fPostScriptLength >= 1) {
      unsigned char* out = nullptr;
      long length = Inject(Keyword(), fPostScript, fPostScriptLength, working.c_str(), out);
      // If Inject produces nothing, no code is cached and the next call tries again.
      if (out) {
        fCode = out;
        fCodeLength = ClampToSInt32(length);
      }
    } else {
      BuildPDLString(working.c_str());
    }
  }
  // The cached code serves every later call until SetNotes, Restore or DropCode clears it.
  return GeneratePSOutputData(buffer, fCode, fCodeLength, option.c_str(), true);
}

OSStatus PPDXJobNote::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  // The order is marker, text and default (each only when present), limits, flags, then the on
  // value. The first failure returns at once.
  if ((result = settings.Add(kJobNoteMarkerTag, itemId, &marker, 1)) != noErr) return result;
  if (char const* text = GetNotes()) {
    if ((result = AddNoteText(settings, kJobNoteTextTag, kJobNoteTextUTF8Tag, itemId, text)) != noErr) return result;
  }
  if (char const* text = GetDefaultNotes()) {
    if ((result = AddNoteText(settings, kJobNoteDefaultTag, kJobNoteDefaultUTF8Tag, itemId, text)) != noErr)
      return result;
  }
  // Signed limits are stored as their unsigned bit patterns; the settings constructor casts them
  // back.
  if ((result = AddSettings32(settings, kJobNoteMaxLengthTag, itemId, (UInt32)fMaxLength)) != noErr) return result;
  if ((result = AddSettings32(settings, kJobNoteMinLengthTag, itemId, (UInt32)fMinLength)) != noErr) return result;
  if ((result = AddSettings32(settings, kJobNoteFlagsTag, itemId, fAttributes)) != noErr) return result;
  return AddSettings32(settings, kJobNoteOnTag, itemId, fOnValue);
}

OSStatus PPDXJobNote::Restore(Settings& settings, long const& id) {
  DropCode();
  delete fText;
  // Only the text is restored, and a missing item leaves it null. The result is noErr either way.
  fText = GetNoteText(settings, kJobNoteTextTag, kJobNoteTextUTF8Tag, (SInt32)id);
  return noErr;
}

CFStringRef PPDXJobNote::GetCurrentControlValueString() { return MakeCFString(GetNotes()); }

void PPDXJobNote::SetCurrentControlWithCFString(CFStringRef text) {
  DropCode();
  // A null CFString gives no CString, so the text is cleared.
  CString* value = MakeCString(text);
  SetNotes(value ? (char const*)*value : nullptr);
  delete value;
}
