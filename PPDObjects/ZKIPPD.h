// Root of a parsed PPD: reads the maker's extension keywords and builds the
// property pages, scroll panes, roll-downs, groups, controls, shortcuts and
// constraints the panes show. It owns all of them.
#pragma once

#include <string>
#include "CarbonCore/MacTypes.h"
#include "CarbonCore/Files.h"
#include "CoreFoundation/CFBase.h"

#include "PointerList.h"
#include "PPDX.h"
#include "PPDXConstraints.h"
#include "PPDXControl.h"
#include "PPDXElement.h"

class CString;
class PPDStream;
class Settings;
class PPDXErrorObj;
class PPDXControls;
class PPDXGroups;
class PPDXGroup;
class PPDXRollDown;
class PPDXProperties;
class PPDXShortcuts;
class PPDXPopupControl;
class PopupOptionList;
class KeywordTo_PPDControl;
class ConstraintForest;
struct SharedConstraintRec;

// Parse options: bit 0 keep controls without group (and make empty groups for
// declared names no control used), bit 1 keep layout elements not marked
// visible. The panes pass both.
typedef UInt32 _PARSE_OPTIONS_;
enum {
  kParseOrphans = 0x1,
  kParseHidden = 0x2,
  kParseAll = kParseOrphans | kParseHidden
};

// Level of job-note attribute words accepted (see the attribute table).
typedef SInt32 _EXTENSIONS_SUPPORT_;

// Settings items of the root.
enum {
  kZKIPPDSettingsTag = 2000,
  kZKIPPDSettingsZKFileVersionID = 2001,
  kZKIPPDSettingsZKVersionID = 2002
};

// Number of job-note attribute words.
enum { kJobNoteAttributeWordCount = 23 };

// A group name declared by *%ZKIGroupName, waiting for its first use.
struct GroupName {
  GroupName();
  ~GroupName();
  GroupName(const GroupName&) = delete;
  GroupName& operator=(const GroupName&) = delete;

  CString* name;            // owned
  CString translation;      // as read; the elements of the name make their names from it
  bool visible;
};

class ZKIPPD : public PPDX {
 public:
  // Opens the file, checks the accepted names and, when the printer is
  // accepted, builds and parses.
  ZKIPPD(CFURLRef url, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames);
  ZKIPPD(const FSSpec& spec, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames);
  // No file: containers only.
  explicit ZKIPPD(const _PARSE_OPTIONS_& options);
  // Rebuild from a saved model; check IsValidPrinterName() and IsValidPPD().
  ZKIPPD(Settings& settings, CFURLRef ppdURL, CFArrayRef acceptedNames);
  ~ZKIPPD() override;

  // A model is shared by retaining it, never copied.
  ZKIPPD(const ZKIPPD&) = delete;
  ZKIPPD& operator=(const ZKIPPD&) = delete;

  void Parse() override;
  PPDXErrorObj* ParsePSKeywords(PPDStream& line, const char* keyword) override;

  // Run-time popups (server-supplied options). The name is text in the
  // system encoding.
  virtual PPDXPopupControl* PPDCreatePopupMenu(const char* group, const char* keyword,
                                               const char* name, PointerList& items,
                                               CString* defaultKeyword);
  virtual bool PPDReconcilePopupMenu(const char* keyword, const char* name, PointerList& items,
                                     CString* defaultKeyword);

  // Containers (null when missing).
  PPDXControls* GetControls() const { return fControls; }
  PPDXProperties* GetProperties() const { return fProperties; }
  PPDXGroups* GetGroups() const { return fGroups; }
  PPDXShortcuts* GetShortcuts() const { return fShortcuts; }

  // Process-wide display options.
  static _DISPLAY_OPTIONS_ Options();
  static void Options(_DISPLAY_OPTIONS_ options);
  static void IncludeOrphans();
  static void IncludeHidden();
  static _EXTENSIONS_SUPPORT_ GetExtensions();
  static void SetExtensions(_EXTENSIONS_SUPPORT_ level);

  // The model's parse options.
  bool ParseOrphans() const { return (fParseOptions & kParseOrphans) != 0; }
  bool ParseHidden() const { return (fParseOptions & kParseHidden) != 0; }
  _PARSE_OPTIONS_ ParseOptions() const { return fParseOptions; }

  // *%ZKFileVersion and *%ZKVersion, or null.
  const char* ZKFileVersion() const;
  const char* ZKVersion() const;

  bool GetFileSpec(FSSpec& spec);
  // Same file (volume, directory, name) and equal *PCFileName values (two
  // missing values are equal, a missing one never equals a present one).
  bool operator==(const ZKIPPD& other) const;
  bool operator!=(const ZKIPPD& other) const { return !(*this == other); }

  // Saved model.
  bool Save(Settings& settings);
  bool Restore(Settings& settings);
  void BuildFromSettings(Settings& settings);
  void ResolveHeirarchy();
  // A boolean's display texts that an earlier version saved as the PPD wrote
  // them, made text in the system encoding by the PPD's converter; text
  // already in the system encoding stays as it is. (A job note decodes its
  // own saved texts as it is rebuilt.)
  void DecodeSavedTexts();

  // Constraints. Each query returns the number of records and, with an out
  // pointer, a new array of them (free it with the matching release).
  long GetConstraintList(void* control, long value, SharedConstraintRec** out);
  long GetRequiresList(void* control, SharedConstraintRec** out);
  static void ReleaseConstraintList(SharedConstraintRec*& records);
  static void ReleaseRequiresList(SharedConstraintRec*& records);
  PPDXErrorObj* ParseUIConstraint(PPDStream& line, bool isRequires);
  KeywordTo_PPDControl* GetKeywordIndex() const { return fKeywordIndex; }
  ConstraintForest* GetConstraints() const { return fConstraints; }
  ConstraintForest* GetRequires() const { return fRequires; }
  // This model's intern table of constraint keywords and options.
  CStringSoup* GetConstraintStrings() const { return fConstraintStrings; }

  // Job-note attribute word k (0..22), or null.
  static const char* JobNoteAttributeWord(int k);
  // Whether word k is accepted at the current extension level.
  static bool JobNoteAttributeAccepted(int k);

  // Names a parsed element after its translation as read, made into a
  // CFString when it is first asked for (the keyword names it without one).
  void NameParsed(PPDXElement* element, const char* translation);
  // The group of that name (exact), as PPDXGroups::Find; controls of one
  // group come one after the other, so the last one found is kept.
  PPDXGroup* FindGroupOfControl(const char* name);
  // A new roll-down with its control collection, or null when either cannot
  // be allocated.
  static PPDXRollDown* NewRollDown(const char* keyword, CFStringRef name, bool visible);

  // Process-wide counters of constraint and requires lines inserted.
  static SInt32 gProcessedConstraints;
  static SInt32 gProcessedRequires;

 protected:
  // Creates the empty containers, tables and forests; parses when there is a
  // PPD file.
  void Build();

  // Reads the next line of the PPD file into `buffer` (at least 512 bytes).
  // A last line without line end is returned too; false at the end.
  bool ReadNextLine(char* buffer);
  // Reads the next line of the PPD file into `buffer` (at least 512 bytes)
  // without consuming it: the next ReadNextLine returns the same line. False
  // at the end.
  bool PeekNextLine(char* buffer);
  // One line from the file stream; `cut` tells whether it stopped at the
  // line length limit.
  bool ReadStreamLine(char* buffer, bool& cut);

  // Layout keywords.
  PPDXErrorObj* ParsePropertyPage(PPDStream& line);
  PPDXErrorObj* ParseGroupName(PPDStream& line);
  PPDXErrorObj* ParseParent(PPDStream& line);
  PPDXErrorObj* ParseShortcut(PPDStream& line);

  // Pending group names.
  void AddGroupNameToList(const char* name, const char* translation, bool visible);
  GroupName* FindGroupNameFromList(const char* name);
  void ClearGroupNameList();
  static void ClearStringList(PointerList& strings);

  // Passes after the parse.
  void ResolveShortcuts();
  void CollectOrphanGroups();

  // Control definitions (*%ZKIFlags blocks, job notes, special options) and
  // the placement of a new control.
  PPDXErrorObj* ParseControl(PPDStream& line);
  PPDXErrorObj* ParseGroup(PPDStream& line, const char* keyword, PointerList& flags);
  PPDXErrorObj* ParseOpenUI(PPDStream& line, const char* keyword, PointerList& flags,
                            PPDXGroup* group);
  PPDXErrorObj* ParseBooleanControl(const char* keyword, const char* translation, PointerList& flags,
                                    PPDXGroup* group);
  PPDXErrorObj* ParsePopupControl(const char* keyword, const char* translation, PointerList& flags,
                                  PPDXGroup* group, const bool& pickMany);
  // The next line of an open-UI block into `buffer`, its keyword (up to the
  // colon) into `token` and `line` over the rest; false at the block's closer
  // (`closed` then true) or at the end of the file.
  bool NextBlockLine(char* buffer, char* token, PPDStream& line, bool& closed);
  PPDXErrorObj* MakePopupControl(const char* keyword, const char* translation, PointerList& flags,
                                 PPDXGroup* group, bool pickMany, PopupOptionList& options,
                                 CString* defaultKeyword, bool closed, PPDXErrorObj* secondDefault);
  void PlaceParsedControl(PPDXGroup* group, PPDXControl* control, const char* keyword,
                          PointerList& flags, bool report);
  PPDXErrorObj* ParseRange(PPDStream& line, const char* keyword, PointerList& flags,
                           PPDXGroup* group);
  PPDXErrorObj* ParseJobNote(PPDStream& line);
  PPDXErrorObj* ParseJobNote(PPDStream& line, const char* keyword, PointerList& flags,
                             PPDXGroup* group);
  PPDXErrorObj* ParseSpecialOption(PPDStream& line);

 public:
  void SetupControl(PPDXGroup* group, PPDXControl* control, bool report);
  PPDXGroup* FindAndCreateParent(const char* groupName);

 protected:
  // Constraint query behind both public queries.
  long CommonGetForestList(void* control, long value, SharedConstraintRec** out,
                           ConstraintForest* forest);

  // Clears the root's members (containers, tables, lists).
  void ClearMembers();
  // Deletes everything the root owns.
  void DeleteMembers();

  _PARSE_OPTIONS_ fParseOptions;
  PPDXProperties* fProperties;
  PPDXGroups* fGroups;
  PPDXControls* fControls;
  PPDXShortcuts* fShortcuts;
  bool fInInstallable;
  PPDXRollDown* fInstallableRollDown;
  CString* fZKFileVersion;
  CString* fZKVersion;
  PointerList fShortcutNames;   // owned CString*
  PointerList fGroupNames;      // owned GroupName*
  KeywordTo_PPDControl* fKeywordIndex;
  ConstraintForest* fConstraints;
  ConstraintForest* fRequires;
  CStringSoup* fConstraintStrings;
  char fPushedLine[512];        // a line looked at but not consumed
  bool fHasPushedLine;
  bool fPushedLineCut;          // that line was cut at the length limit
  PPDXGroup* fLastControlGroup; // the group FindGroupOfControl found last
  CStringSoup fPlacedKeywords;  // keywords of the controls placed by this parse
  PopupOptionList* fPopupOptions;  // the options of the popup being read, reused from popup to popup

  static _DISPLAY_OPTIONS_ sDisplayOptions;
  static _EXTENSIONS_SUPPORT_ sExtensionsSupport;
};

// Sets the process-wide display options for a scope and puts the old value
// back when it ends.
class DisplayOptionsScope {
 public:
  explicit DisplayOptionsScope(_DISPLAY_OPTIONS_ options);
  ~DisplayOptionsScope();
  DisplayOptionsScope(const DisplayOptionsScope&) = delete;
  DisplayOptionsScope& operator=(const DisplayOptionsScope&) = delete;

 private:
  _DISPLAY_OPTIONS_ fOld;
};
