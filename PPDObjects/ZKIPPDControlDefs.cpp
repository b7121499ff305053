// Control definitions of the maker's PPD keywords: a *%ZKIFlags line, an
// optional *%ZKIGroup line, then an open-UI block, a range line or a
// job-note line; single-line job notes and special options; and the
// placement of a new control into the model.
#include "ZKIPPD.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDStream.h"
#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXControlUtils.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXSpecialOption.h"

namespace {

// Size of the line buffers handed to ReadNextLine and PeekNextLine.
const size_t kLineSize = 512;

const char* const kOpenUIKeywords[] = {"*OpenUI", "*ZKOpenUI", "*OpenUIZKI", "*BeginUI"};
const char* const kCloseUIKeywords[] = {"*CloseUI", "*ZKCloseUI", "*CloseUIZKI", "*EndUI"};

bool IsOneOf(const char* word, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(word, list[i]) == 0) return true;
  return false;
}

bool IsOpenUI(const char* keyword) {
  return IsOneOf(keyword, kOpenUIKeywords, sizeof kOpenUIKeywords / sizeof *kOpenUIKeywords);
}

bool IsCloseUI(const char* keyword) {
  return IsOneOf(keyword, kCloseUIKeywords, sizeof kCloseUIKeywords / sizeof *kCloseUIKeywords);
}

// A token into `out` (kPPDXTokenSize bytes); the empty text when there is
// none. True when a token was read.
bool Token(PPDStream& in, char* out, const PPDXSeparators& separators, bool strip) {
  out[0] = 0;
  bool found = PPDX::NextToken(in, out, separators, strip);
  if (!found) out[0] = 0;
  return found;
}

// The leading decimal integer of a text (optional blanks and sign), 0 when
// there is none, saturated to 32 bits.
long LeadingInteger(const char* text) {
  if (!text) return 0;
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return value;
}

// A malloc'd copy of the code (null for empty code).
unsigned char* CopyCode(const std::vector<char>& code, long& length) {
  length = 0;
  if (code.empty()) return nullptr;
  unsigned char* bytes = (unsigned char*)std::malloc(code.size());
  if (!bytes) return nullptr;
  std::memcpy(bytes, code.data(), code.size());
  length = (long)code.size();
  return bytes;
}

// Deletes the flag words left in the list (those no control has taken).
void DeleteFlags(PointerList& flags) {
  for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) delete (CString*)*it;
  flags.MakeEmpty();
}

PPDXErrorObj* Error(PPDXErrorCode code, const char* keyword, bool fatal) {
  return new (std::nothrow) PPDXErrorObj(code, CString(keyword ? keyword : ""), fatal);
}

// Reads the words of a *%ZKIFlags line into the list (empty words skipped).
void ReadFlagWords(PPDStream& line, PointerList& flags) {
  char word[kPPDXTokenSize];
  while (line.PeekChar() != -1) {
    if (!Token(line, word, kWordSeparators, true) || !word[0]) continue;
    if (CString* flag = new (std::nothrow) CString(word)) flags.PushBack(flag);
  }
}

}  // namespace

// ---- *%ZKIFlags ----

PPDXErrorObj* ZKIPPD::ParseControl(PPDStream& line) {
  char keyword[kPPDXTokenSize];
  if (!Token(line, keyword, kKeywordSeparators, true) || !keyword[0])
    return Error(kPPDXErrorBadFlagsLine, nullptr, false);

  if (fControls && fPlacedKeywords.Find(keyword) >= 0)
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorDefinedTwice, false);

  PointerList flags;
  ReadFlagWords(line, flags);

  PPDXErrorObj* error = nullptr;
  char next[kLineSize];
  if (ReadNextLine(next) && next[0]) {
    PPDStream nextLine(next, (long)std::strlen(next));
    char nextKeyword[kPPDXTokenSize];
    if (Token(nextLine, nextKeyword, kKeywordSeparators, true) && nextKeyword[0]) {
      if (std::strcmp(nextKeyword, "*%ZKIGroup") == 0)
        error = ParseGroup(nextLine, keyword, flags);
      else if (IsOpenUI(nextKeyword))
        error = ParseOpenUI(nextLine, keyword, flags, nullptr);
      else
        error = Error(kPPDXErrorBadFlagsLine, keyword, false);
    }
  }
  // A control that was made has taken its flag words; the rest go.
  DeleteFlags(flags);
  return error;
}

// ---- *%ZKIGroup ----

PPDXErrorObj* ZKIPPD::ParseGroup(PPDStream& line, const char* keyword, PointerList& flags) {
  char own[kPPDXTokenSize];
  if (!Token(line, own, kKeywordSeparators, true) || !own[0]) return Error(kPPDXErrorBadGroupLine, nullptr, false);
  if (!keyword || std::strcmp(own, keyword) != 0) return nullptr;

  char groupName[kPPDXTokenSize];
  if (!Token(line, groupName, kFieldSeparators, true) || !groupName[0]) return nullptr;
  PPDXGroup* group = FindGroupOfControl(groupName);
  if (!group) group = FindAndCreateParent(groupName);

  char next[kLineSize];
  if (!ReadNextLine(next) || !next[0]) return nullptr;
  PPDStream nextLine(next, (long)std::strlen(next));
  char nextKeyword[kPPDXTokenSize];
  if (!Token(nextLine, nextKeyword, kKeywordSeparators, true) || !nextKeyword[0]) return nullptr;

  if (std::strcmp(nextKeyword, "*%ZKIJobNote") == 0)
    return ParseJobNote(nextLine, keyword, flags, IsRollDown(group) ? group : nullptr);
  if (std::strcmp(nextKeyword, "*%ZKIRange") == 0 || std::strcmp(nextKeyword, "*%ZKIUnitRange") == 0)
    return ParseRange(nextLine, keyword, flags, group);
  if (IsOpenUI(nextKeyword)) return ParseOpenUI(nextLine, keyword, flags, group);
  return Error(kPPDXErrorBadGroupLine, keyword, false);
}

PPDXGroup* ZKIPPD::FindAndCreateParent(const char* groupName) {
  if (!fGroups || !groupName) return nullptr;
  GroupName* pending = FindGroupNameFromList(groupName);
  if (!pending) return nullptr;
  if (PPDXGroup* existing = fGroups->Find(groupName, true)) return existing;
  const char* name = pending->name ? (const char*)*pending->name : groupName;
  PPDXGroup* group = new (std::nothrow) PPDXGroup(name, nullptr, pending->visible);
  NameParsed(group, pending->translation.c_str());
  if (group) fGroups->Add(group);
  return group;
}

// ---- open-UI blocks ----

PPDXErrorObj* ZKIPPD::ParseOpenUI(PPDStream& line, const char* keyword, PointerList& flags,
                                  PPDXGroup* group) {
  char uiKeyword[kPPDXTokenSize];
  if (!Token(line, uiKeyword, kFieldSeparators, true) || !uiKeyword[0])
    return Error(kPPDXErrorOpenUIWithoutKeyword, keyword, false);

  char translation[kPPDXTokenSize];
  Token(line, translation, kTranslationSeparators, true);
  char uiType[kPPDXTokenSize];
  Token(line, uiType, kUITypeSeparators, true);

  bool boolean = std::strcmp(uiType, "Boolean") == 0;
  bool pickOne = std::strcmp(uiType, "PickOne") == 0;
  bool pickMany = std::strcmp(uiType, "PickMany") == 0;
  if (!boolean && !pickOne && !pickMany) return Error(kPPDXErrorBadUIType, keyword, false);

  return boolean ? ParseBooleanControl(keyword, translation, flags, group)
                 : ParsePopupControl(keyword, translation, flags, group, pickMany);
}

// Open-UI blocks are read line by line up to their closer; order
// dependencies and lines without a keyword say nothing to the panes.
bool ZKIPPD::NextBlockLine(char* buffer, char* token, PPDStream& line, bool& closed) {
  closed = false;
  while (ReadNextLine(buffer)) {
    size_t length = std::strlen(buffer);
    if (length == 0) continue;
    line = PPDStream(buffer, (long)length);
    if (!Token(line, token, kTranslationSeparators, true) || !token[0]) continue;
    if (IsCloseUI(token)) {
      closed = true;
      return false;
    }
    if (std::strcmp(token, "*OrderDependency") != 0) return true;
  }
  return false;
}

// A control read from the PPD takes its flag words, goes into its group and
// is found by its keyword.
void ZKIPPD::PlaceParsedControl(PPDXGroup* group, PPDXControl* control, const char* keyword,
                                PointerList& flags, bool report) {
  flags.MakeEmpty();
  SetupControl(group, control, report);
  if (fKeywordIndex) fKeywordIndex->insert(keyword, control);
}

namespace {

// Whether a block line is one of the block's options ("*Keyword Option...").
bool IsOptionLine(const char* token, const char* keyword, size_t keywordLength) {
  return keywordLength && std::strncmp(token, keyword, keywordLength) == 0;
}

// The option word and its translation of an option line's keyword part
// ("*Keyword Option/Text"); false when there is no option word.
bool ReadOptionWords(const char* token, char* option, char* text) {
  PPDStream inside(token, (long)std::strlen(token));
  char own[kPPDXTokenSize];
  Token(inside, own, kKeywordSeparators, true);
  bool found = Token(inside, option, kFieldSeparators, true) && option[0];
  Token(inside, text, kTranslationSeparators, false);
  return found;
}

// The True or False option of a boolean block as read: its translation (in
// the system encoding) and code go to the control, or are freed with the
// block.
struct BooleanOption {
  CString* text = nullptr;
  unsigned char* code = nullptr;
  long length = 0;

  BooleanOption() = default;
  BooleanOption(const BooleanOption&) = delete;
  BooleanOption& operator=(const BooleanOption&) = delete;
  ~BooleanOption() { Drop(); }

  // A later line of the same option replaces the earlier one.
  void Set(CString* translation, const std::vector<char>& bytes) {
    Drop();
    text = translation;
    code = CopyCode(bytes, length);
  }
  void Drop() {
    delete text;
    std::free(code);
    text = nullptr;
    code = nullptr;
    length = 0;
  }
  // After the control took them.
  void Release() {
    text = nullptr;
    code = nullptr;
  }
};

}  // namespace

PPDXErrorObj* ZKIPPD::ParseBooleanControl(const char* keyword, const char* translation, PointerList& flags,
                                          PPDXGroup* group) {
  size_t keywordLength = keyword ? std::strlen(keyword) : 0;
  bool defaultGiven = false;
  bool defaultValue = false;
  BooleanOption trueOption, falseOption;
  PPDXErrorObj* badOption = nullptr;

  char buffer[kLineSize];
  char token[kPPDXTokenSize];
  PPDStream line(nullptr, 0);  // set by NextBlockLine
  bool closed = false;
  while (NextBlockLine(buffer, token, line, closed)) {
    // After a bad option word the block is only read to its closer.
    if (badOption) continue;
    if (std::strncmp(token, "*Def", 4) == 0) {
      char value[kPPDXTokenSize];
      if (Token(line, value, kFieldSeparators, true)) {
        defaultGiven = true;
        defaultValue = std::strcmp(value, "True") == 0;
      }
    } else if (IsOptionLine(token, keyword, keywordLength)) {
      char option[kPPDXTokenSize], text[kPPDXTokenSize];
      ReadOptionWords(token, option, text);
      bool isTrue = std::strcmp(option, "True") == 0;
      if (!isTrue && std::strcmp(option, "False") != 0) {
        badOption = Error(kPPDXErrorBadBooleanOption, keyword, false);
        continue;
      }
      std::vector<char> code;
      GetPostscriptString(line, code);
      // Decoded here, once, from the PPD's encoding, as every name is.
      (isTrue ? trueOption : falseOption).Set(ppdx::PPDDisplayText(text, GetTextConverter()), code);
    }
  }

  // A bad option word makes no control; an unclosed block is dropped.
  if (badOption || !closed) return badOption;
  if (!defaultGiven) AddError(Error(kPPDXErrorNoDefault, keyword, false));
  if (!group && !ParseOrphans()) return Error(kPPDXErrorControlWithoutGroup, keyword, false);
  PPDXBooleanControl* control = new (std::nothrow) PPDXBooleanControl(
      keyword, nullptr, flags, true, trueOption.text, trueOption.code, trueOption.length, falseOption.text,
      falseOption.code, falseOption.length, defaultValue);
  if (!control) return Error(kPPDXErrorNotAllocated, keyword, true);
  NameParsed(control, translation);
  trueOption.Release();
  falseOption.Release();
  PlaceParsedControl(group, control, keyword, flags, true);
  return nullptr;
}

namespace {

// The option a popup's default line names: "*DefaultKeyword: Option", or
// "*Default *Keyword Option" of the block's own keyword. Null otherwise.
const char* ReadPopupDefault(const char* token, PPDStream& line, const char* keyword, char* value) {
  if (std::strcmp(token, "*Default") == 0) {
    char own[kPPDXTokenSize];
    if (Token(line, own, kFieldSeparators, true) && keyword && std::strcmp(own, keyword) == 0 &&
        Token(line, value, kWordSeparators, true) && value[0])
      return value;
    return nullptr;
  }
  return Token(line, value, kFieldSeparators, true) && value[0] ? value : nullptr;
}

}  // namespace

PPDXErrorObj* ZKIPPD::ParsePopupControl(const char* keyword, const char* translation, PointerList& flags,
                                        PPDXGroup* group, const bool& pickMany) {
  size_t keywordLength = keyword ? std::strlen(keyword) : 0;
  CString* defaultKeyword = nullptr;
  PPDXErrorObj* secondDefault = nullptr;
  // The options go into one list the model keeps for every popup it reads.
  if (!fPopupOptions) fPopupOptions = new (std::nothrow) PopupOptionList;
  PopupOptionList ownOptions;
  PopupOptionList& options = fPopupOptions ? *fPopupOptions : ownOptions;
  options.Clear();
  std::vector<char> code;  // each option's code, read into the same buffer

  char buffer[kLineSize];
  char token[kPPDXTokenSize];
  PPDStream line(nullptr, 0);  // set by NextBlockLine
  bool closed = false;
  while (NextBlockLine(buffer, token, line, closed)) {
    if (std::strncmp(token, "*Def", 4) == 0) {
      char value[kPPDXTokenSize];
      if (const char* found = ReadPopupDefault(token, line, keyword, value)) {
        if (!defaultKeyword)
          defaultKeyword = new (std::nothrow) CString(found);
        else if (!secondDefault)
          secondDefault = Error(kPPDXErrorBadPopupBlock, keyword, true);
      }
    } else if (IsOptionLine(token, keyword, keywordLength)) {
      char option[kPPDXTokenSize], text[kPPDXTokenSize];
      if (!ReadOptionWords(token, option, text)) continue;
      GetPostscriptString(line, code);
      options.AddParsed(option, text, GetTextConverter(), code.data(), (SInt32)code.size());
    }
  }

  PPDXErrorObj* result = MakePopupControl(keyword, translation, flags, group, pickMany, options,
                                          defaultKeyword, closed, secondDefault);
  options.Clear();
  return result;
}

// The popup of a block read to its end, which takes the options and the
// default keyword; an error when none is made.
PPDXErrorObj* ZKIPPD::MakePopupControl(const char* keyword, const char* translation, PointerList& flags,
                                       PPDXGroup* group, bool pickMany, PopupOptionList& options,
                                       CString* defaultKeyword, bool closed, PPDXErrorObj* secondDefault) {
  std::unique_ptr<CString> ownDefault(defaultKeyword);
  if (!closed) {
    delete secondDefault;
    return Error(kPPDXErrorBadPopupBlock, keyword, true);
  }
  if (secondDefault) return secondDefault;
  if (!defaultKeyword) AddError(Error(kPPDXErrorNoDefault, keyword, false));
  if (!group && !ParseOrphans()) return Error(kPPDXErrorControlWithoutGroup, keyword, false);
  PPDXPopupControl* control =
      PPDXPopupControl::NewWithOptions(keyword, nullptr, flags, true, pickMany, options, defaultKeyword);
  if (!control) return Error(kPPDXErrorNotAllocated, keyword, false);
  NameParsed(control, translation);
  ownDefault.release();
  PlaceParsedControl(group, control, keyword, flags, true);
  return nullptr;
}

// ---- *%ZKIRange, *%ZKIUnitRange ----

PPDXErrorObj* ZKIPPD::ParseRange(PPDStream& line, const char* keyword, PointerList& flags,
                                 PPDXGroup* group) {
  char own[kPPDXTokenSize];
  if (!Token(line, own, kFieldSeparators, true) || !own[0] || !keyword || std::strcmp(own, keyword) != 0)
    return Error(kPPDXErrorBadRangeLine, own, false);

  char translation[kPPDXTokenSize];
  if (!Token(line, translation, kTranslationSeparators, false)) return nullptr;

  line.SkipWhiteSpace();
  char c = 0;
  if (line.PeekChar() != '(' || !line.GetChar(c)) return Error(kPPDXErrorBadRangeLine, keyword, false);

  // The four numbers (minimum, maximum, step, default) separated by
  // semicolons up to the closing parenthesis. A list that closes early is
  // malformed: it must not take the template for a number.
  std::string list;
  while (line.PeekChar() != -1 && line.PeekChar() != '"' && list.size() < kPPDXTokenSize) {
    line.GetChar(c);
    if (c == ')') break;
    list += c;
  }
  long numbers[4];
  size_t start = 0;
  for (long& number : numbers) {
    if (start > list.size()) return Error(kPPDXErrorBadRangeLine, keyword, false);
    size_t end = list.find_first_of(";(", start);
    if (end == std::string::npos) end = list.size();
    if (end == start) return Error(kPPDXErrorBadRangeLine, keyword, false);
    number = LeadingInteger(list.substr(start, end - start).c_str());
    start = end + 1;
  }

  std::vector<char> code;
  GetPostscriptString(line, code);

  long templateLength = 0;
  unsigned char* templ = CopyCode(code, templateLength);
  if (!templ) AddError(Error(kPPDXErrorRangeWithoutTemplate, keyword, false));

  if (!group && !ParseOrphans()) {
    std::free(templ);
    return Error(kPPDXErrorControlWithoutGroup, keyword, false);
  }
  PPDXRangeControl* control = new (std::nothrow) PPDXRangeControl(
      keyword, nullptr, flags, templ, templateLength, numbers[0], numbers[1], numbers[2], numbers[3], true);
  if (!control) {
    std::free(templ);
    return Error(kPPDXErrorNotAllocated, keyword, false);
  }
  NameParsed(control, translation);
  PlaceParsedControl(group, control, keyword, flags, true);
  return nullptr;
}

// ---- job notes ----

namespace {

// What a *%ZKIJobNote line gives after its name.
struct JobNoteLine {
  long maxLength = 0;
  JobNoteFlag attributes = 0;
  long minLength = 0;
};

}  // namespace

// Reads the maximum length and the attribute words of a *%ZKIJobNote line.
// Returns false when the note is not to be made; *error is then set when
// there is an error to report.
static bool ReadJobNoteLine(PPDStream& line, const char* name, bool grouped, JobNoteLine& out,
                            PPDXErrorObj** error) {
  *error = nullptr;
  char word[kPPDXTokenSize];
  if (!Token(line, word, kWordSeparators, true) || !word[0]) return false;
  out.maxLength = LeadingInteger(word);

  const size_t minLengthSize = std::strlen("MinLength");
  while (line.PeekChar() != -1) {
    if (!Token(line, word, kWordSeparators, true) || !word[0]) continue;
    int k = 0;
    bool minLengthWithValue = false;
    for (; k < kJobNoteAttributeWordCount; ++k) {
      if (std::strcmp(word, ZKIPPD::JobNoteAttributeWord(k)) == 0) break;
    }
    if (k == kJobNoteAttributeWordCount && grouped &&
        std::strncmp(word, "MinLength", minLengthSize) == 0) {
      k = kJobNoteAttributeWordCount - 1;
      minLengthWithValue = true;
    }
    if (k == kJobNoteAttributeWordCount) continue;
    if (!ZKIPPD::JobNoteAttributeAccepted(k)) {
      *error = Error(kPPDXErrorJobNoteAttributeTooNew, name, false);
      return false;
    }
    out.attributes |= (JobNoteFlag)1 << k;
    if (minLengthWithValue) {
      const char* digits = word + minLengthSize;
      size_t count = std::strlen(digits);
      if (count > 2)
        out.minLength = -2;
      else if (digits[0] < '0' || digits[0] > '9')
        out.minLength = -1;
      else if (count == 2 && (digits[1] < '0' || digits[1] > '9'))
        out.minLength = -3;
      else
        out.minLength = std::strtol(digits, nullptr, 10);
    }
  }
  return true;
}

PPDXErrorObj* ZKIPPD::ParseJobNote(PPDStream& line) {
  // The single-line form is the grouped one without *%ZKIFlags keyword.
  PointerList noFlags;
  return ParseJobNote(line, nullptr, noFlags, nullptr);
}

// The grouped form (after *%ZKIFlags and *%ZKIGroup lines) names the note
// after the *%ZKIFlags keyword and may carry the minimum length after its
// "MinLength" word; called with a null keyword it reads the single-line form.
PPDXErrorObj* ZKIPPD::ParseJobNote(PPDStream& line, const char* keyword, PointerList& flags,
                                   PPDXGroup* group) {
  bool grouped = keyword != nullptr;
  char name[kPPDXTokenSize];
  bool hasName = Token(line, name, kFieldSeparators, true) && name[0];
  if (!hasName || (grouped && std::strcmp(name, keyword) != 0)) return Error(kPPDXErrorBadJobNoteName, name, false);
  char translation[kPPDXTokenSize];
  if (!Token(line, translation, kTranslationSeparators, false)) return nullptr;

  JobNoteLine values;
  PPDXErrorObj* error = nullptr;
  if (!ReadJobNoteLine(line, name, grouped, values, &error)) return error;

  // The line after the note may give its default text or its PostScript.
  CString* defaultText = nullptr;
  std::vector<char> code;
  char next[kLineSize];
  if (PeekNextLine(next) && next[0]) {
    PPDStream nextLine(next, (long)std::strlen(next));
    char token[kPPDXTokenSize];
    if (Token(nextLine, token, kKeywordSeparators, true)) {
      // The note's own template line comes first: a note whose name starts
      // with "De" (such as *DeptPassword) would otherwise lose its template
      // to the default-line test.
      bool ownTemplate = token[0] == '*' && token[1] == '%' && std::strcmp(token + 2, name + 1) == 0;
      if (!ownTemplate && std::strncmp(token, "*%De", 4) == 0) {
        char word[kPPDXTokenSize];
        if (Token(nextLine, word, kWordSeparators, true) && word[0]) defaultText = new (std::nothrow) CString(word);
        ReadNextLine(next);
      } else if (ownTemplate) {
        // Consumed first, so that code continued over further lines is read
        // from the file after it.
        char taken[kLineSize];
        ReadNextLine(taken);
        GetPostscriptString(nextLine, code);
      }
    }
  }

  if (!IsRollDown(group)) group = fGroups ? fGroups->Find("TPZKNotes", true) : nullptr;
  long templateLength = 0;
  unsigned char* templ = CopyCode(code, templateLength);
  CString encoding(LanguageEncoding());
  PPDXJobNote* note = new (std::nothrow)
      PPDXJobNote(name, nullptr, flags, templ, templateLength, defaultText,
                  LanguageEncoding() ? &encoding : nullptr, true, values.maxLength, values.attributes,
                  values.minLength);
  if (!note) {
    std::free(templ);
    delete defaultText;
    AddError(Error(kPPDXErrorNotAllocated, name, false));
    return nullptr;
  }
  NameParsed(note, translation);
  PlaceParsedControl(group, note, name, flags, false);
  return nullptr;
}

// ---- *%ZKISpecialOption ----

PPDXErrorObj* ZKIPPD::ParseSpecialOption(PPDStream& line) {
  char name[kPPDXTokenSize];
  if (!Token(line, name, kTranslationSeparators, true) || !name[0]) return nullptr;
  char value[kPPDXTokenSize];
  if (!Token(line, value, kRestOfLine, true) || !value[0]) return nullptr;
  PointerList noFlags;
  PPDXSpecialOption* option = new (std::nothrow) PPDXSpecialOption(name, nullptr, noFlags, value, nullptr, 0, false);
  NameParsed(option, name);
  SetupControl(nullptr, option, false);
  return nullptr;
}

// ---- placement ----

void ZKIPPD::SetupControl(PPDXGroup* group, PPDXControl* control, bool report) {
  // The parse runs only with its containers, so a control always finds its
  // collection here.
  if (!control || !fControls) return;
  if (control->Keyword()) fPlacedKeywords.Insert(control->Keyword());
  if (!group) {
    if (fInInstallable && fInstallableRollDown) {
      group = fInstallableRollDown;
    } else {
      fControls->Add(control);
      if (ParseOrphans() && report) AddError(Error(kPPDXErrorControlWithoutRollDown, control->Keyword(), false));
      return;
    }
  }
  if (PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(group)) {
    if (PPDXControls* controls = rollDown->Controls()) {
      control->SetParent(rollDown);
      controls->Add(control);
    }
    fControls->Add(control);
    return;
  }
  // A group of another kind holds no controls: the control ends as an
  // orphan. A popup made at run time (no parse under way) reports that only
  // when orphans are parsed, as one without any group.
  if (report && (CurrentStream() || ParseOrphans()))
    AddError(Error(kPPDXErrorControlWithoutRollDown, control->Keyword(), false));
  fControls->Add(control);
}
