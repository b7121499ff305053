/*
 * Implements the base of every control: it holds the control's flag words, its PPD PostScript code
 * and an order-dependency value, moves them to and from Settings, and writes a chosen option as a
 * PostScript feature block. The flag words live in one malloc'd block of NUL-ended words with an
 * extra NUL after the last; the two non-default constructors build that layout and hand it to
 * KeepFlags, and Save writes it back as '|'-ended words that the Settings constructor splits
 * again. Walking the flags moves fFlagCursor, which FindControlFlag and the Is* tests also reset.
 * InjectedPSOutputData runs the template through Inject, caches the result and passes it to
 * GeneratePSOutputData.
 */
#include "PPDXControl.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"

char const* const PPDXControl::kReservedKeywords[PPDXControl::kReservedKeywordCount] = {
    "*ZKPrismar",
    "*ZK_PROP_COLORMODE",
    "*ZK_PROP_PZ_PURE_BLACK",
    "*ZK_PROP_PZ_OVER_PRINT",
    "*ZK_PROP_PZ_RGB_SEPARATION",
    "*ZK_PROP_PZ_SOURCE_PROFILES",
    "*ZK_PROP_PZ_SIMULATION",
    "*ZK_PROP_PZ_SPOTCOLORS",
    "*ZK_PROP_PZ_OUTPUT_PROFILE",
    "*ZK_PROP_PZ_SIM_SPEED",
    "*ZK_PROP_PZ_COLOR_SMART",
    "*ZK_PROP_PZ_GAMMA",
    "*ZK_PROP_PZ_WHITEPOINT",
    "*ZK_PROP_PZ_PHOSPHORS",
    "*ZK_PROP_PZ_CRD",
    "*ZK_PROP_PZ_CRD_IMAGES",
    "*ZK_PROP_PZ_CRD_GRAPHICS",
    "*ZK_PROP_PZ_CRD_TEXT",
    "*ZK_PROP_PZ_CRD_IMAGES_HT",
    "*ZK_PROP_PZ_CRD_GRAPHICS_HT",
    "*ZK_PROP_PZ_CRD_TEXT_HT",
    "*ZK_LOCAL_PROP_FIRSTPAGESOURCE",
    "*ZK_LOCAL_PROP_FIRSTPAGEMEDIA",
    "*ZK_LOCAL_PROP_BACKPAGESOURCE",
    "*ZK_LOCAL_PROP_BACKPAGEMEDIA",
    "*ZK_PROP_WATERMARK_FIRSTPAGEONLY",
    "*ZK_PROP_WATERMARK_FOREGROUND",
    "*ZK_PROP_WATERMARK_OUTLINE",
    "*ZK_PROP_WATERMARK",
    "*ZK_PROP_LOCAL_ZKLANDSCAPE",
};

namespace {

char const kBeginFeature[] = "%%BeginFeature: ";
char const kEndFeature[] = "%%EndFeature\n";

unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// Keeps a length within SInt32 range: -5 gives 0, and anything above 0x7FFFFFFF gives 0x7FFFFFFF.
SInt32 ClampLength(long length) {
  if (length < 0) return 0;
  if (length > 0x7FFFFFFF) return 0x7FFFFFFF;
  return (SInt32)length;
}

}  // namespace

PPDXControl::PPDXControl()
    : PPDXElement() {}

PPDXControl::PPDXControl(char const* keyword, CFStringRef name, PointerList& flags,
                         unsigned char* postScript, long const& length, bool const& visible)
    : PPDXElement(keyword, name, visible),
      fPostScript(postScript),
      fPostScriptLength(postScript ? ClampLength(length) : 0) {
  // Two passes: the first sums each non-null word plus its NUL, the second copies them, and the
  // block gets one more byte for the closing NUL. Example: "Command" and "Setup" need 8 + 6 = 14
  // bytes, so malloc(15) holds "Command\0Setup\0\0". When no word is usable or malloc fails, the
  // control keeps no flags.
  size_t size = 0;
  UInt32 count = 0;
  for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) {
    CString* word = (CString*)*it;
    if (!word || !(char const*)*word) continue;
    size += strlen(*word) + 1;
    ++count;
  }
  char* words = count ? (char*)malloc(size + 1) : nullptr;
  if (words) {
    char* at = words;
    for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) {
      CString* word = (CString*)*it;
      if (!word || !(char const*)*word) continue;
      size_t length = strlen(*word) + 1;
      memcpy(at, (char const*)*word, length);
      at += length;
    }
    *at = 0;
    KeepFlags(words, count);
  }
  // Every string of the list is deleted, used or not, as the control owns them all; the list is
  // emptied so the caller cannot delete them again.
  for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) delete (CString*)*it;
  flags.MakeEmpty();
}

PPDXControl::PPDXControl(Settings& settings, long const& id)
    : PPDXElement(settings, id) {
  SInt32 itemId = (SInt32)id;
  void const* saved = nullptr;
  SInt32 size = 0;
  // The order is read only from a saved value of exactly two bytes, and stays 0 if FixEndianness
  // fails.
  if (settings.Peek(kControlOrderTag, itemId, saved, size) == noErr && size == 2) {
    SInt16 order = 0;
    memcpy(&order, saved, 2);
    if (settings.FixEndianness(&order, 2) == noErr) fOrderDependency = order;
  }

  // Copied into a malloc'd block that the control owns and the destructor frees; a failed malloc
  // leaves the control without code.
  if (settings.Peek(kControlPostScriptTag, itemId, saved, size) == noErr && size >= 1) {
    unsigned char* data = (unsigned char*)malloc((size_t)size);
    if (data) {
      memcpy(data, saved, (size_t)size);
      fPostScript = data;
      fPostScriptLength = size;
    }
  }

  // "word|word|": a '|' or a NUL ends a word; empty words are dropped.
  if (settings.Peek(kControlFlagsTag, itemId, saved, size) == noErr && size >= 1) {
    // Each input byte yields at most one output byte, plus a NUL closing the last word and the
    // final NUL, hence size + 2. Example: "Command|Setup|" (14 bytes) becomes "Command\0Setup\0\0"
    // with count 2; "abc" without a separator fills all 5 bytes.
    char* words = (char*)malloc((size_t)size + 2);
    if (words) {
      char const* from = (char const*)saved;
      size_t kept = 0;
      UInt32 count = 0;
      for (SInt32 i = 0; i < size; ++i) {
        char c = from[i];
        if (c == '|' || c == 0) {
          // A separator closes a word only when the last byte kept is not already a NUL, so "||"
          // or a leading '|' adds no empty word.
          if (kept && words[kept - 1]) {
            words[kept++] = 0;
            ++count;
          }
        } else {
          words[kept++] = c;
        }
      }
      if (kept && words[kept - 1]) {
        words[kept++] = 0;
        ++count;
      }
      words[kept] = 0;
      if (count)
        KeepFlags(words, count);
      else
        free(words);
    }
  }
}

PPDXControl::~PPDXControl() {
  free(fFlags);
  free(fPostScript);
}

// Frees any previous block and clears the cursor, so a walk cannot continue in freed memory.
void PPDXControl::KeepFlags(char* words, UInt32 count) {
  free(fFlags);
  fFlags = words;
  fFlagCount = count;
  fFlagCursor = nullptr;
}

CNTL_TYPE PPDXControl::Type() const { return fType; }

SInt16 PPDXControl::OrderDependency() const { return fOrderDependency; }

unsigned char const* PPDXControl::PostScriptData() const { return fPostScript; }

long PPDXControl::PostScriptLength() const { return fPostScript ? fPostScriptLength : 0; }

UInt32 PPDXControl::ControlFlagCount() const { return fFlagCount; }

char const* PPDXControl::FirstControlFlag() {
  fFlagCursor = fFlagCount ? fFlags : nullptr;
  return fFlagCursor;
}

// Steps over the current word and its NUL; reaching the extra NUL ends the walk with a null
// cursor, so later calls return null until FirstControlFlag.
char const* PPDXControl::NextControlFlag() {
  if (!fFlagCursor) return nullptr;
  fFlagCursor += strlen(fFlagCursor) + 1;
  if (!*fFlagCursor) fFlagCursor = nullptr;  // the NUL after the last word
  return fFlagCursor;
}

// Restarts the shared walk, so calling this or any Is* test inside a caller's
// FirstControlFlag/NextControlFlag loop moves that loop's position. The comparison is exact and
// case-sensitive.
bool PPDXControl::FindControlFlag(char const* word) {
  if (!word) return false;
  for (char const* flag = FirstControlFlag(); flag; flag = NextControlFlag()) {
    if (strcmp(flag, word) == 0) return true;
  }
  return false;
}

bool PPDXControl::IsCommand() { return FindControlFlag("Command"); }
bool PPDXControl::IsSpooler() { return FindControlFlag("Spooler"); }
bool PPDXControl::IsSetup() { return FindControlFlag("Setup"); }
bool PPDXControl::IsMacNTV() { return FindControlFlag("MacNTV"); }
bool PPDXControl::IsMacGlidx() { return FindControlFlag("MacGX"); }

// Exact, case-sensitive comparison against each reserved keyword.
bool PPDXControl::ValidKeyword(char const* keyword) {
  if (!keyword) return false;
  for (char const* reserved : kReservedKeywords) {
    if (strcmp(keyword, reserved) == 0) return false;
  }
  return true;
}

OSStatus PPDXControl::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXElement::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;

  SInt16 order = fOrderDependency;
  // Two bytes in host order; the Settings constructor passes them through FixEndianness when
  // reading.
  result = settings.Add(kControlOrderTag, itemId, &order, 2);
  if (result != noErr) return result;

  if (fPostScript && fPostScriptLength > 0) {
    result = settings.Add(kControlPostScriptTag, itemId, fPostScript, fPostScriptLength);
    if (result != noErr) return result;
  }

  // Each word is followed by '|', the last included, e.g. "Command|Setup|", which is the form the
  // Settings constructor splits. Without words the result of the earlier Add is returned.
  if (fFlagCount) {
    std::string words;
    char const* word = fFlags;
    for (UInt32 i = 0; i < fFlagCount; ++i, word += strlen(word) + 1) {
      words += word;
      words += '|';
    }
    result = settings.Add(kControlFlagsTag, itemId, words.data(), (SInt32)words.size());
  }
  return result;
}

// With a null buffer only the length is returned, which is 0 when there is no code.
long PPDXControl::PostScript(unsigned char* buffer) {
  long length = PostScriptLength();
  if (buffer && length >= 1) memcpy(buffer, fPostScript, (size_t)length);
  return length;
}

long PPDXControl::GeneratePSOutputData(unsigned char* buffer, unsigned char const* data,
                                       long const& length, char const* option, bool const& wrap) {
  char const* keyword = Keyword();
  if (!keyword || !option) return 0;
  bool hasData = data && length >= 1;
  // Missing data is written as a single LF, so the data part is never empty.
  long dataLength = hasData ? length : 1;
  if (!wrap) {
    if (buffer) {
      if (hasData) memcpy(buffer, data, (size_t)length);
      else buffer[0] = '\n';
    }
    return dataLength;
  }

  size_t keywordLength = strlen(keyword);
  size_t optionLength = strlen(option);
  // Example: keyword "*Duplex" (7 bytes), option "None" (4) and 20 bytes of data give 16 + 7 + 1 +
  // 4 + 1 + 20 + 13 = 62, the two 1s being the space and the LF after the option. No NUL is
  // written.
  long total = (long)(sizeof(kBeginFeature) - 1) + (long)keywordLength + 1 + (long)optionLength + 1 +
               dataLength + (long)(sizeof(kEndFeature) - 1);
  if (!buffer) return total;

  unsigned char* out = buffer;
  memcpy(out, kBeginFeature, sizeof(kBeginFeature) - 1);
  out += sizeof(kBeginFeature) - 1;
  memcpy(out, keyword, keywordLength);
  out += keywordLength;
  *out++ = ' ';
  memcpy(out, option, optionLength);
  out += optionLength;
  *out++ = '\n';
  if (hasData) {
    memcpy(out, data, (size_t)length);
    out += length;
  } else {
    *out++ = '\n';
  }
  memcpy(out, kEndFeature, sizeof(kEndFeature) - 1);
  return total;
}

long PPDXControl::InjectedPSOutputData(unsigned char* buffer, char const* value, unsigned char*& code,
                                       SInt32& codeLength) {
  // The injected code is made only while code is null; if Inject fails, code stays null with
  // codeLength 0, the block gets a lone LF, and the next call tries again.
  if (!code) {
    codeLength = 0;
    if (fPostScript && fPostScriptLength >= 1) {
      unsigned char* out = nullptr;
      long length = Inject(Keyword(), fPostScript, fPostScriptLength, value, out);
      if (out) {
        code = out;
        codeLength = ppdx::ClampToSInt32(length);
      }
    }
  }
  return GeneratePSOutputData(buffer, code, codeLength, value, true);
}

// A null placeholder matches nothing, so the data is copied unchanged; null data or a negative
// length count as empty. An empty result is still a malloc'd one-byte text with 0 returned, so a
// return of 0 alone does not mean failure.
long PPDXControl::Inject(char const* placeholder, unsigned char const* data, long length,
                         char const* value, unsigned char*& out) {
  out = nullptr;
  if (!data || length < 0) length = 0;

  std::string pattern = "<";
  if (placeholder) pattern += placeholder;
  pattern += ">";

  // The value as it stands inside a PostScript string: backslashes and
  // parentheses escaped.
  std::string escaped;
  for (char const* v = value ? value : ""; *v; ++v) {
    if (*v == '\\' || *v == '(' || *v == ')') escaped += '\\';
    escaped += *v;
  }

  std::string result;
  result.reserve((size_t)length);
  size_t patternLength = pattern.size();
  long i = 0;
  while (i < length) {
    // Scanning resumes after a replaced placeholder, so the inserted value is never scanned again.
    // Example: with placeholder "Key" and value "a(b", the template "/x (<KEY>) def" becomes "/x
    // (a\(b) def".
    bool match = placeholder && (long)patternLength <= length - i;
    for (size_t k = 0; match && k < patternLength; ++k) {
      if (AsciiLower(data[i + (long)k]) != AsciiLower((unsigned char)pattern[k])) match = false;
    }
    if (match) {
      result += escaped;
      i += (long)patternLength;
    } else {
      result += (char)data[i];
      ++i;
    }
  }

  unsigned char* text = (unsigned char*)malloc(result.size() + 1);
  if (!text) return 0;
  memcpy(text, result.data(), result.size());
  text[result.size()] = 0;
  out = text;
  return (long)result.size();
}

UInt32 GetControlFlagCount(PPDXControl* control) { return control ? control->ControlFlagCount() : 0; }
char const* GetFirstControlFlag(PPDXControl* control) { return control ? control->FirstControlFlag() : nullptr; }
char const* GetNextControlFlag(PPDXControl* control) { return control ? control->NextControlFlag() : nullptr; }
bool IsCommandControl(PPDXControl* control) { return control ? control->IsCommand() : false; }
bool IsSpoolerControl(PPDXControl* control) { return control ? control->IsSpooler() : false; }
bool IsSetupControl(PPDXControl* control) { return control ? control->IsSetup() : false; }
bool IsMacNTVControl(PPDXControl* control) { return control ? control->IsMacNTV() : false; }
bool IsMacGlidxControl(PPDXControl* control) { return control ? control->IsMacGlidx() : false; }
long GetPostScript(PPDXControl* control, unsigned char* buffer) {
  return control ? control->PostScript(buffer) : 0;
}
void ResetControlToDefault(PPDXControl* control) {
  if (control) control->ResetToDefaultValue();
}
// Returns false for a null control even though ValidKeyword itself does not use the control.
bool IsValidControlKeyword(PPDXControl* control, char const* keyword) {
  return control ? PPDXControl::ValidKeyword(keyword) : false;
}
