/*
 * Builds an in-memory model of a PPD file by reading it line by line and sending each line to a
 * handler chosen by its first keyword. The model holds property pages, groups, controls, shortcuts
 * and constraints. Build allocates every collection and runs Parse. Parse reads through a stream
 * registered as the current stream, with a one-line push-back buffer for peeking. Group names and
 * shortcut keywords wait in pending lists that are resolved after the last line. DeleteMembers
 * frees everything the model owns. Process-wide statics hold the display options, which
 * DisplayOptionsScope sets for one block and then restores, and an extensions level that decides
 * which job-note words are accepted.
 */
#include "ZKIPPD.h"

#include <cstring>
#include <new>

#include "CoreFoundation/CFString.h"
#include "CString.h"
#include "PPDFile.h"
#include "PPDStream.h"
#include "PPDXConstraints.h"
#include "PPDXControlUtils.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "TextConverter.h"

// Shared by every model in the process, so changing the options through one instance affects all
// of them.
_DISPLAY_OPTIONS_ ZKIPPD::sDisplayOptions = 0;
// The starting level of -1 falls to the default case of JobNoteAttributeAccepted, so every word is
// accepted until SetExtensions is called.
_EXTENSIONS_SUPPORT_ ZKIPPD::sExtensionsSupport = -1;
SInt32 ZKIPPD::gProcessedConstraints = 0;
SInt32 ZKIPPD::gProcessedRequires = 0;

namespace {

// A word's index is its attribute number. Order matters because the extensions level accepts words
// up to an index bound.
const char* const kJobNoteWords[kJobNoteAttributeWordCount] = {
    "Alpha",    "Numeric",    "Decimal",  "Required", "Remembered",   "Password",
    "AlwaysDisplay", "Resume", "Member",  "OnOfSwitch", "LengthReq",  "SecPrint",
    "Command",  "Space",      "Negative", "Encrypt",  "MultiSpace",   "MultiComma",
    "LCD",      "Hyphen",     "TwoCharField", "NoComma", "MinLength"};

// Reads the kind words of a layout line ("True", "App", "Scrollpane", ...)
// up to the end of the line and hands each non-empty one to `use`.
template <typename F>
void ReadWords(PPDStream& line, F use) {
  char word[kPPDXTokenSize];
  while (line.PeekChar() != -1) {
    // The loop runs until the line stream is exhausted. Empty tokens are skipped, so a run of
    // separators produces no call.
    if (PPDX::NextToken(line, word, kWordSeparators, true) && word[0]) use(word);
  }
}

// The translation of a page or group name: the text after the name's slash
// up to the next colon, not stripped. An empty one ("Name/:") is there and
// empty, and the element is named by its keyword, as when no converter can
// read a translation; false only when the line has no translation at all.
bool ReadTranslation(PPDStream& line, char* translation) {
  // Cleared first so the bare-colon case returns an empty string. The colon is consumed so that
  // the kind words after it are read next.
  translation[0] = 0;
  if (line.PeekChar() == ':') {
    char colon;
    return line.GetChar(colon);
  }
  return PPDX::NextToken(line, translation, kTranslationSeparators, false);
}

}  // namespace

// ---- GroupName ----

GroupName::GroupName() : name(nullptr), visible(false) {}

// A GroupName owns its name string.
GroupName::~GroupName() { delete name; }

// ---- display options ----

DisplayOptionsScope::DisplayOptionsScope(_DISPLAY_OPTIONS_ options) : fOld(ZKIPPD::Options()) {
  // The previous options were saved in fOld before this line. The destructor puts them back, so
  // nested scopes unwind in order and an early return still restores them.
  ZKIPPD::Options(options);
}

DisplayOptionsScope::~DisplayOptionsScope() { ZKIPPD::Options(fOld); }

_DISPLAY_OPTIONS_ ZKIPPD::Options() { return sDisplayOptions; }
void ZKIPPD::Options(_DISPLAY_OPTIONS_ options) { sDisplayOptions = options; }
// These only OR bits in. Only Options(x) or the end of a scope clears them again.
void ZKIPPD::IncludeOrphans() { sDisplayOptions |= kDisplayIncludeOrphans; }
void ZKIPPD::IncludeHidden() { sDisplayOptions |= kDisplayIncludeHidden; }
_EXTENSIONS_SUPPORT_ ZKIPPD::GetExtensions() { return sExtensionsSupport; }
void ZKIPPD::SetExtensions(_EXTENSIONS_SUPPORT_ level) { sExtensionsSupport = level; }

// An index outside the table gives null instead of reading past it.
const char* ZKIPPD::JobNoteAttributeWord(int k) {
  if (k < 0 || k >= kJobNoteAttributeWordCount) return nullptr;
  return kJobNoteWords[k];
}

// Level 0 accepts indices 0 to 8 ("Alpha" to "Member"), level 1 accepts up to 11 and level 2 up to
// 14. Any other level accepts all indices. For example, k = 10 ("LengthReq") is refused at level 0
// and accepted at level 1.
bool ZKIPPD::JobNoteAttributeAccepted(int k) {
  if (k < 0 || k >= kJobNoteAttributeWordCount) return false;
  switch (sExtensionsSupport) {
    case 0:
      return k <= 8;
    case 1:
      return k <= 11;
    case 2:
      return k <= 14;
    default:
      return true;
  }
}

// ---- construction ----

ZKIPPD::ZKIPPD(CFURLRef url, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames)
    : PPDX(url, acceptedNames) {
  // ClearMembers must come first so that the destructor's deletes see null for anything Build
  // never allocated, as happens when the printer name is rejected. The options are stored after it
  // because it sets them to 0.
  ClearMembers();
  fParseOptions = options;
  if (IsValidPrinterName()) Build();
}

ZKIPPD::ZKIPPD(const FSSpec& spec, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames)
    : PPDX(spec, acceptedNames) {
  ClearMembers();
  fParseOptions = options;
  if (IsValidPrinterName()) Build();
}

// There is no printer-name check here. If GetPPDFile returns null, Build only allocates the
// collections and adds no missing-element errors.
ZKIPPD::ZKIPPD(const _PARSE_OPTIONS_& options) : PPDX() {
  ClearMembers();
  fParseOptions = options;
  Build();
}

void ZKIPPD::ClearMembers() {
  fParseOptions = 0;
  fProperties = nullptr;
  fGroups = nullptr;
  fControls = nullptr;
  fShortcuts = nullptr;
  fInInstallable = false;
  fInstallableRollDown = nullptr;
  fZKFileVersion = nullptr;
  fZKVersion = nullptr;
  fKeywordIndex = nullptr;
  fConstraints = nullptr;
  fRequires = nullptr;
  fConstraintStrings = nullptr;
  fPushedLine[0] = 0;
  fHasPushedLine = false;
  fPushedLineCut = false;
  fLastControlGroup = nullptr;
  fPopupOptions = nullptr;
}

// Any of these nothrow allocations can leave a null. Parse checks them all and stops with a fatal
// not-allocated error.
void ZKIPPD::Build() {
  fProperties = new (std::nothrow) PPDXProperties();
  fGroups = new (std::nothrow) PPDXGroups();
  fControls = new (std::nothrow) PPDXControls();
  fConstraintStrings = new (std::nothrow) CStringSoup();
  fKeywordIndex = new (std::nothrow) KeywordTo_PPDControl();
  fConstraints = new (std::nothrow) ConstraintForest();
  fRequires = new (std::nothrow) ConstraintForest();
  // A page, group or control list that ends up empty gives a non-fatal error after the parse.
  if (GetPPDFile()) {
    Parse();
    if (!fProperties || fProperties->Empty())
      AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorNoPropertyPage, false));
    if (!fGroups || fGroups->Size() == 0) AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorNoGroup, false));
    if (!fControls || fControls->Size() == 0) AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorNoControl, false));
  }
}

ZKIPPD::~ZKIPPD() { DeleteMembers(); }

// The constraint structures hold no pages, groups or controls, so they are freed first.
void ZKIPPD::DeleteMembers() {
  delete fConstraints;
  fConstraints = nullptr;
  delete fConstraintStrings;
  fConstraintStrings = nullptr;
  delete fKeywordIndex;
  fKeywordIndex = nullptr;
  delete fRequires;
  fRequires = nullptr;

  // kDisplayAll applies until the method returns and the caller's options come back. This keeps
  // collection walks here from being limited by the caller's options.
  DisplayOptionsScope scope(kDisplayAll);
  if (fProperties) {
    for (PPDXProperty* page = fProperties->First(); page; page = fProperties->Next()) delete page;
    delete fProperties;
    fProperties = nullptr;
  }
  if (fGroups) {
    PointerList& all = fGroups->AllGroups();
    // Scroll panes and roll-downs are also listed in fGroups, while a pane's own roll-down list
    // does not own its members. Deleting through the full group list therefore frees each group
    // exactly once.
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) delete (PPDXGroup*)*it;
    delete fGroups;
    fGroups = nullptr;
  }
  // Both pointers point into groups just deleted, so they are cleared to leave nothing dangling.
  fLastControlGroup = nullptr;
  fInstallableRollDown = nullptr;
  if (fControls) {
    PointerList& all = fControls->AllControls();
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) delete (PPDXControl*)*it;
    delete fControls;
    fControls = nullptr;
  }
  delete fZKFileVersion;
  fZKFileVersion = nullptr;
  delete fZKVersion;
  fZKVersion = nullptr;
  delete fShortcuts;
  fShortcuts = nullptr;
  // Parse normally empties both pending lists already. They are cleared again for a model whose
  // parse stopped early.
  ClearStringList(fShortcutNames);
  ClearGroupNameList();
  delete fPopupOptions;
  fPopupOptions = nullptr;
}

// ---- line reading ----

bool ZKIPPD::ReadStreamLine(char* buffer, bool& cut) {
  // On failure the caller sees an empty, uncut line.
  cut = false;
  buffer[0] = 0;
  PPDStream* stream = CurrentStream();
  if (!stream) return false;
  bool ended = stream->GetLine(buffer);
  if (ended) return true;
  // A line cut at its length limit, or the last line of a file without line
  // end: the text read so far is still a line.
  cut = stream->LineCut();
  // An empty, uncut read still counts as a blank line. It ends reading only when the stream is at
  // end of file or bad.
  if (buffer[0]) return true;
  return !stream->EndOfFile() && !stream->Bad();
}

bool ZKIPPD::ReadNextLine(char* buffer) {
  if (!buffer) return false;
  // A line taken earlier by PeekNextLine is returned once, together with its cut flag. This makes
  // a peek followed by a read yield that line a single time. The whole pushed-line buffer is
  // copied, so the caller's buffer must be at least that size.
  if (fHasPushedLine) {
    std::memcpy(buffer, fPushedLine, sizeof(fPushedLine));
    fHasPushedLine = false;
    NoteLineCut(fPushedLineCut);
    return true;
  }
  bool cut = false;
  bool read = ReadStreamLine(buffer, cut);
  NoteLineCut(cut);
  return read;
}

bool ZKIPPD::PeekNextLine(char* buffer) {
  if (!buffer) return false;
  // Looks at most one line ahead. Repeated peeks return the same line without reading more.
  if (!fHasPushedLine) {
    if (!ReadStreamLine(fPushedLine, fPushedLineCut)) return false;
    fHasPushedLine = true;
  }
  std::memcpy(buffer, fPushedLine, sizeof(fPushedLine));
  return true;
}

// ---- the parse ----


void ZKIPPD::Parse() {
  // A missing collection is fatal because every handler below uses these without checking them.
  if (!fProperties || !fGroups || !fControls || !fConstraintStrings || !fConstraints || !fRequires) {
    AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorNotAllocated, true));
    return;
  }
  if (!fKeywordIndex) fKeywordIndex = new (std::nothrow) KeywordTo_PPDControl();
  if (!fKeywordIndex) {
    AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorNotAllocated, true));
    return;
  }
  PPDFile* file = GetPPDFile();
  if (!file) {
    // EndInsertion runs on every return once the index exists, so the index is closed even when no
    // file was read.
    fKeywordIndex->EndInsertion();
    return;
  }
  // A file that cannot be opened (missing, not a file, not readable) is an
  // unreadable file; the stream reads from the fork opened here, a chunk at a time,
  // so the file is never held whole. Lines, line ends and tokens read the
  // same wherever a chunk ends.
  const bool opened = file->dataForkOpen() || file->openDataFork(fsRdPerm) == noErr;
  // The stream is built even when opening failed. The open result and the stream's state are
  // checked together just below.
  PPDFileStream stream(file, true);
  if (!opened || stream.Bad()) {
    if (file->dataForkOpen()) file->closeDataFork();
    AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorUnreadableFile, true));
    fKeywordIndex->EndInsertion();
    return;
  }
  // The stream lives on this stack frame. It is unregistered again before Parse returns, so no
  // pointer to it outlives the call.
  SetCurrentStream(&stream);
  // Drops any line pushed back during an earlier parse.
  fHasPushedLine = false;

  PPDXErrorObj* pending = nullptr;
  char token[kPPDXTokenSize];
  // The first token must be "*PPD-Adobe" with the quoted value "4.3", so "4.2" is refused. On
  // refusal a fatal error is held back, and the loop below never runs. An empty file sets no error
  // but does not mark the PPD valid.
  if (NextToken(stream, token, kKeywordSeparators, true)) {
    bool ok = false;
    if (std::strcmp(token, "*PPD-Adobe") == 0) {
      char value[kPPDXQuotedSize];
      value[0] = 0;
      unsigned long size = kPPDXQuotedSize;
      if (GetQuotedString(stream, value, size) > 0 && std::strcmp(value, "4.3") == 0) ok = true;
    }
    if (ok)
      SetValidPPD(true);
    else
      pending = new (std::nothrow) PPDXErrorObj(kPPDXErrorNotAdobe43, true);
  }

  char lineBuffer[512];
  while (!pending) {
    if (!ReadNextLine(lineBuffer)) break;
    size_t length = std::strlen(lineBuffer);
    // Blank lines, and lines whose first token is empty, are skipped.
    if (length == 0) continue;
    PPDStream line(lineBuffer, (long)length);
    char keyword[kPPDXTokenSize];
    if (!NextToken(line, keyword, kKeywordSeparators, true) || !keyword[0]) continue;

    PPDXErrorObj* error = nullptr;
    // Both constraint keywords go to the constraint forest, and *%ZKIUIRequires goes to the
    // requires forest. Every keyword not named here falls through to ParsePSKeywords.
    if (!std::strcmp(keyword, "*UIConstraints") || !std::strcmp(keyword, "*%ZKIUIConstraints"))
      error = ParseUIConstraint(line, false);
    else if (!std::strcmp(keyword, "*%ZKIUIRequires"))
      error = ParseUIConstraint(line, true);
    else if (!std::strcmp(keyword, "*%ZKIPropPage"))
      error = ParsePropertyPage(line);
    else if (!std::strcmp(keyword, "*%ZKIGroupName"))
      error = ParseGroupName(line);
    else if (!std::strcmp(keyword, "*%ZKIParent"))
      error = ParseParent(line);
    else if (!std::strcmp(keyword, "*%ZKIFlags"))
      error = ParseControl(line);
    else if (!std::strcmp(keyword, "*%ZKShortcut"))
      error = ParseShortcut(line);
    else if (!std::strcmp(keyword, "*%ZKISpecialOption"))
      error = ParseSpecialOption(line);
    else if (!std::strcmp(keyword, "*%ZKIJobNote"))
      error = ParseJobNote(line);
    else
      error = ParsePSKeywords(line, keyword);

    if (error) {
      // Whether to stop is decided before the error goes to AddError. Non-fatal errors are
      // collected and the loop continues unless AllErrorsFatal says otherwise.
      bool stop = error->IsFatal() || AllErrorsFatal();
      AddError(error);
      if (stop) break;
    }
  }

  // The after-pass order matters. Shortcuts are resolved before their names are freed. Orphan
  // groups are built from the pending group names, so ClearGroupNameList must come after
  // CollectOrphanGroups.
  delete fPopupOptions;
  fPopupOptions = nullptr;
  ResolveShortcuts();
  ClearStringList(fShortcutNames);
  CollectOrphanGroups();
  ClearGroupNameList();
  SetCurrentStream(nullptr);
  fHasPushedLine = false;
  // The model keeps no file open: the fork the stream read from is closed.
  if (file->dataForkOpen()) file->closeDataFork();
  // A held-back header error is added last, after the after-passes have run.
  if (pending) AddError(pending);
  // The index and both forests are closed only after every insertion is done.
  fKeywordIndex->EndInsertion();
  if (fConstraints) fConstraints->EndInsertion();
  if (fRequires) fRequires->EndInsertion();
}

PPDXErrorObj* ZKIPPD::ParsePSKeywords(PPDStream& line, const char* keyword) {
  if (!keyword) return nullptr;
  // The rest of the line is stored, replacing any earlier value, so the last such line in the file
  // wins.
  if (!std::strcmp(keyword, "*%ZKFileVersion") || !std::strcmp(keyword, "*%ZKVersion")) {
    char value[kPPDXTokenSize];
    CString*& target = !std::strcmp(keyword, "*%ZKFileVersion") ? fZKFileVersion : fZKVersion;
    if (NextToken(line, value, kRestOfLine, true)) {
      delete target;
      target = new (std::nothrow) CString(value);
    }
    return nullptr;
  }
  // Only the group named InstallableOptions is tracked; all other *OpenGroup lines are ignored.
  if (!std::strcmp(keyword, "*OpenGroup")) {
    char name[kPPDXTokenSize];
    if (!NextToken(line, name, kFieldSeparators, true) || std::strcmp(name, "InstallableOptions") != 0)
      return nullptr;
    fInInstallable = true;
    char translation[kPPDXTokenSize];
    translation[0] = 0;
    NextToken(line, translation, kTranslationSeparators, true);
    // The first *OpenGroup creates one roll-down with no parent pane, owned by fGroups. Later
    // opens only set the flag again. The flag is set even when the roll-down could not be
    // allocated.
    if (!fInstallableRollDown && fGroups) {
      fInstallableRollDown = NewRollDown("InstallableOptions", nullptr, true);
      NameParsed(fInstallableRollDown, translation);
      fGroups->Add(fInstallableRollDown);
    }
    return nullptr;
  }
  if (!std::strcmp(keyword, "*CloseGroup")) {
    char name[kPPDXTokenSize];
    // A *CloseGroup with any other name leaves the flag as it is.
    if (NextToken(line, name, kFieldSeparators, true) && !std::strcmp(name, "InstallableOptions"))
      fInInstallable = false;
    return nullptr;
  }
  return PPDX::ParsePSKeywords(line, keyword);
}

void ZKIPPD::NameParsed(PPDXElement* element, const char* translation) {
  if (!element) return;
  // The translation is capped at kPPDXQuotedSize - 1 characters, and a null translation gives
  // length 0. Decoding is deferred to the element, using the current text converter.
  size_t length = translation ? strnlen(translation, kPPDXQuotedSize - 1) : 0;
  element->DeferName(translation, length, GetTextConverter());
}

// ---- layout keywords ----

PPDXErrorObj* ZKIPPD::ParsePropertyPage(PPDStream& line) {
  char name[kPPDXTokenSize];
  // A missing name or a duplicate name is reported as non-fatal. A line with no translation is
  // dropped silently.
  if (!NextToken(line, name, kFieldSeparators, true) || !name[0])
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorPageWithoutName, false);
  if (fProperties->Find(name, true))
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorDefinedTwice, CString(name), false);
  char translation[kPPDXTokenSize];
  if (!ReadTranslation(line, translation)) return nullptr;
  bool visible = false, notInPrintProperties = false, notInApplication = false;
  // For example, the words "True App" give a visible page that is left out of print properties but
  // shown in the application. A page with no "True" is kept only when ParseHidden allows it.
  ReadWords(line, [&](const char* word) {
    if (!std::strcmp(word, "True"))
      visible = true;
    else if (!std::strcmp(word, "App"))
      notInPrintProperties = true;
    else if (!std::strcmp(word, "Prop"))
      notInApplication = true;
  });
  if (!visible && !ParseHidden()) return nullptr;
  bool inPrint = !notInPrintProperties, inApp = !notInApplication;
  PPDXProperty* page = new (std::nothrow) PPDXProperty(name, nullptr, visible, inPrint, inApp);
  NameParsed(page, translation);
  fProperties->Add(page);
  return nullptr;
}

// A group name only becomes pending here. ParseParent later places it, or CollectOrphanGroups
// turns it into a plain group.
PPDXErrorObj* ZKIPPD::ParseGroupName(PPDStream& line) {
  char name[kPPDXTokenSize];
  if (!NextToken(line, name, kFieldSeparators, true) || !name[0])
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorGroupNameWithoutName, CString(""), false);
  // Only names already in fGroups are reported as duplicates here. AddGroupNameToList also drops
  // names already used by a page.
  if (fGroups->Find(name, true)) return new (std::nothrow) PPDXErrorObj(kPPDXErrorDefinedTwice, CString(name), false);
  char translation[kPPDXTokenSize];
  if (!ReadTranslation(line, translation)) return nullptr;
  bool visible = false;
  ReadWords(line, [&](const char* word) {
    if (!std::strcmp(word, "True")) visible = true;
  });
  if (!visible && !ParseHidden()) return nullptr;
  AddGroupNameToList(name, translation, visible);
  return nullptr;
}

// Both the name and the parent name are required. When "Scrollpane" and "Rolldown" both appear,
// the later word wins.
PPDXErrorObj* ZKIPPD::ParseParent(PPDStream& line) {
  char name[kPPDXTokenSize];
  if (!NextToken(line, name, kFieldSeparators, true) || !name[0])
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorParentWithoutName, false);
  char parentName[kPPDXTokenSize];
  if (!NextToken(line, parentName, kFieldSeparators, true) || !parentName[0])
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorParentWithoutName, CString(name), false);
  bool visible = false;
  int kind = 0;
  ReadWords(line, [&](const char* word) {
    if (!std::strcmp(word, "True"))
      visible = true;
    else if (!std::strcmp(word, "Scrollpane"))
      kind = 1;
    else if (!std::strcmp(word, "Rolldown"))
      kind = 2;
  });
  if (!visible && !ParseHidden()) return nullptr;
  GroupName* pending = FindGroupNameFromList(name);
  // A line is ignored when its name was never declared by a visible (or allowed hidden) group-name
  // line, or when it names no kind. The pending entry is left in place, and CollectOrphanGroups
  // skips it later because fGroups then finds it.
  if (!pending || kind == 0) return nullptr;
  const char* keyword = pending->name ? (const char*)(*pending->name) : name;

  // A scroll pane's parent must be a property page. A pane whose roll-down list failed to allocate
  // is discarded, so every pane kept has a usable list.
  if (kind == 1) {
    PPDXProperty* page = fProperties->Find(parentName, true);
    if (!page) return new (std::nothrow) PPDXErrorObj(kPPDXErrorWrongParentKind, CString(parentName), false);
    PPDXScrollPane* pane = new (std::nothrow) PPDXScrollPane(keyword, nullptr, visible);
    if (pane && !pane->RollDowns()) {
      delete pane;
      pane = nullptr;
    }
    if (!pane) return nullptr;
    NameParsed(pane, pending->translation.c_str());
    pane->SetParent(page);
    page->SetScrollDown(pane);
    fGroups->Add(pane);
    return nullptr;
  }
  // A roll-down's parent must be a group that is a scroll pane. A page name, or any other kind of
  // group, is reported as the wrong parent kind. The roll-down then sits in both the pane's list
  // and fGroups, and only fGroups deletes it.
  PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(fGroups->Find(parentName, true));
  if (!pane) return new (std::nothrow) PPDXErrorObj(kPPDXErrorWrongParentKind, CString(parentName), false);
  PPDXRollDown* rollDown = NewRollDown(keyword, nullptr, visible);
  if (!rollDown) return nullptr;
  NameParsed(rollDown, pending->translation.c_str());
  rollDown->SetParent(pane);
  if (pane->RollDowns()) pane->RollDowns()->Add(rollDown);
  fGroups->Add(rollDown);
  return nullptr;
}

// The keyword's form is checked now, but the control it names may appear later in the file.
// Looking it up therefore waits for ResolveShortcuts.
PPDXErrorObj* ZKIPPD::ParseShortcut(PPDStream& line) {
  char keyword[kPPDXTokenSize];
  if (!NextToken(line, keyword, kRestOfLine, true) || !keyword[0]) return nullptr;
  if (!PPDXControl::ValidKeyword(keyword))
    return new (std::nothrow) PPDXErrorObj(kPPDXErrorBadShortcutTarget, CString(keyword), false);
  if (CString* name = new (std::nothrow) CString(keyword)) fShortcutNames.PushBack(name);
  return nullptr;
}

PPDXGroup* ZKIPPD::FindGroupOfControl(const char* name) {
  if (!fGroups || !name) return nullptr;
  // A group once found stays the first of its name: groups are only added.
  if (fLastControlGroup && fLastControlGroup->Keyword() && std::strcmp(fLastControlGroup->Keyword(), name) == 0)
    return fLastControlGroup;
  // A failed lookup leaves the cached group unchanged.
  PPDXGroup* group = fGroups->Find(name, true);
  if (group) fLastControlGroup = group;
  return group;
}

// A roll-down whose control list failed to allocate is deleted. Callers get either null or a
// roll-down whose Controls() is non-null.
PPDXRollDown* ZKIPPD::NewRollDown(const char* keyword, CFStringRef name, bool visible) {
  PPDXRollDown* rollDown = new (std::nothrow) PPDXRollDown(keyword, name, visible);
  if (rollDown && !rollDown->Controls()) {
    delete rollDown;
    rollDown = nullptr;
  }
  return rollDown;
}

// ---- pending group names ----

void ZKIPPD::AddGroupNameToList(const char* name, const char* translation, bool visible) {
  // Names already taken by a group or a page are dropped silently. An empty translation leaves the
  // entry's default empty string.
  if (!fGroups || !name || !name[0]) return;
  if (fGroups->Find(name, true)) return;
  if (fProperties && fProperties->Find(name, true)) return;
  GroupName* entry = new (std::nothrow) GroupName();
  if (!entry) return;
  entry->name = new (std::nothrow) CString(name);
  if (!entry->name) {
    delete entry;
    return;
  }
  if (translation && translation[0]) entry->translation = translation;
  entry->visible = visible;
  fGroupNames.PushBack(entry);
}

// The search is linear and the first entry with the name wins, so a repeated pending name is never
// found a second time.
GroupName* ZKIPPD::FindGroupNameFromList(const char* name) {
  if (!name) return nullptr;
  for (PointerListItr it = fGroupNames.Begin(); it != fGroupNames.End(); ++it) {
    GroupName* entry = (GroupName*)*it;
    const char* own = entry && entry->name ? (const char*)(*entry->name) : nullptr;
    if (own && !std::strcmp(own, name)) return entry;
  }
  return nullptr;
}

void ZKIPPD::ClearGroupNameList() {
  while (!fGroupNames.Empty()) {
    delete (GroupName*)fGroupNames.Back();
    fGroupNames.PopBack();
  }
}

void ZKIPPD::ClearStringList(PointerList& strings) {
  while (!strings.Empty()) {
    delete (CString*)strings.Back();
    strings.PopBack();
  }
}

// ---- passes after the parse ----

void ZKIPPD::ResolveShortcuts() {
  // Lookups run under kDisplayAll so that hidden and orphan controls qualify. For example, the
  // names "*PageSize" and "*Foo", with only PageSize defined, give one entry and one non-fatal
  // error naming *Foo.
  PointerList found;
  if (fControls) {
    DisplayOptionsScope scope(kDisplayAll);
    for (PointerListItr it = fShortcutNames.Begin(); it != fShortcutNames.End(); ++it) {
      CString* name = (CString*)*it;
      const char* text = name ? (const char*)(*name) : nullptr;
      if (!text) continue;
      CNTL_TYPE kind = kUnknownControl;
      PPDXControl* control = fControls->Find(text, kind, true);
      if (control)
        found.PushBack(control);
      else
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrorBadShortcutTarget, *name, false));
    }
  }
  delete fShortcuts;
  // The list of found controls is handed to a new shortcuts object, and any earlier one is
  // deleted.
  fShortcuts = new (std::nothrow) PPDXShortcuts(found);
}

void ZKIPPD::CollectOrphanGroups() {
  // Only runs when ParseOrphans allows it. Each pending name that never became a group is turned
  // into a plain group that keeps its visibility and translation.
  if (!ParseOrphans() || !fGroups) return;
  for (PointerListItr it = fGroupNames.Begin(); it != fGroupNames.End(); ++it) {
    GroupName* entry = (GroupName*)*it;
    const char* name = entry && entry->name ? (const char*)(*entry->name) : nullptr;
    if (!name || fGroups->Find(name, true)) continue;
    PPDXGroup* group = new (std::nothrow) PPDXGroup(name, nullptr, entry->visible);
    NameParsed(group, entry->translation.c_str());
    fGroups->Add(group);
  }
}

// ---- queries ----

const char* ZKIPPD::ZKFileVersion() const { return fZKFileVersion ? (const char*)(*fZKFileVersion) : nullptr; }
const char* ZKIPPD::ZKVersion() const { return fZKVersion ? (const char*)(*fZKVersion) : nullptr; }

bool ZKIPPD::GetFileSpec(FSSpec& spec) {
  PPDFile* file = GetPPDFile();
  if (!file) return false;
  file->getFileInfo(&spec);
  return true;
}

// Two models are equal when they are the same object, or when their files match and their PC file
// names are equal or both null. A model without a file equals nothing else.
bool ZKIPPD::operator==(const ZKIPPD& other) const {
  if (this == &other) return true;
  PPDFile* mine = GetPPDFile();
  PPDFile* theirs = other.GetPPDFile();
  if (!mine || !theirs) return false;
  FSSpec a, b;
  std::memset(&a, 0, sizeof(a));
  std::memset(&b, 0, sizeof(b));
  mine->getFileInfo(&a);
  theirs->getFileInfo(&b);
  if (!mine->hasFileSpec() || !theirs->hasFileSpec()) {
    // A name no FSSpec holds: the files themselves are compared.
    if (!mine->sameFile(*theirs)) return false;
  } else {
    // The volume and parent directory are compared first. The name is a Pascal string, so name[0]
    // holds its length and memcmp covers that many bytes.
    if (a.vRefNum != b.vRefNum || a.parID != b.parID) return false;
    if (a.name[0] != b.name[0] || std::memcmp(a.name + 1, b.name + 1, a.name[0]) != 0) return false;
  }
  const char* p1 = PCFileName();
  const char* p2 = other.PCFileName();
  if (!p1 || !p2) return p1 == p2;
  return std::strcmp(p1, p2) == 0;
}

// ---- run-time popups ----

PPDXPopupControl* ZKIPPD::PPDCreatePopupMenu(const char* group, const char* keyword, const char* name,
                                             PointerList& items, CString* defaultKeyword) {
  // A missing group is allowed, and the control is then set up with a null target group. A missing
  // name, converter or control list gives null.
  if (!group || !name || !GetTextConverter() || !fControls) return nullptr;
  PPDXGroup* target = fGroups ? fGroups->Find(group, true) : nullptr;
  // The name is the server's, in the system encoding (as a reconcile takes
  // it), not text of the PPD: the PPD's converter would decode it a second
  // time.
  CFStringRef displayName = ppdx::MakeCFString(name);
  // An empty display name counts as no name, so the popup falls back to a name built from its
  // keyword.
  if (displayName && CFStringGetLength(displayName) == 0) {
    CFRelease(displayName);
    displayName = nullptr;
  }
  if (!displayName) displayName = PPDXNameFromKeyword(keyword);
  PointerList noFlags;
  PPDXPopupControl* popup =
      new (std::nothrow) PPDXPopupControl(keyword, displayName, noFlags, true, false, items, defaultKeyword);
  // The popup has already been built with the name, and this releases the reference created here.
  if (displayName) CFRelease(displayName);
  SetupControl(target, popup, true);
  return popup;
}

bool ZKIPPD::PPDReconcilePopupMenu(const char* keyword, const char* name, PointerList& items,
                                   CString* defaultKeyword) {
  if (!fControls || !keyword) return false;
  // A walk of the whole list (hidden and orphan controls included) that
  // neither touches the process-wide display options nor the collection's
  // cursor: the color pane's fetch worker calls this.
  PointerList& all = fControls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = (PPDXControl*)*it;
    // The first control with the keyword decides the result. If that control is not a popup, the
    // method returns false without looking any further.
    if (!control || !control->Keyword() || strcmp(control->Keyword(), keyword) != 0) continue;
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control);
    return popup ? popup->Rebuild(name, items, defaultKeyword) : false;
  }
  return false;
}
