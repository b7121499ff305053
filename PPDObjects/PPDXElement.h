// Base of every object of the PPD model: controls, groups, roll-downs,
// scroll panes and property pages. An element has a keyword, a translated
// display name, a visibility flag and a parent.
#pragma once

#include "CString.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PPDXLazyName.h"

class Settings;
class TextConverter;

// Which elements walks and counts of the model show. Bit 0 includes elements
// without parent (orphans), bit 1 elements that are not visible.
typedef UInt32 _DISPLAY_OPTIONS_;
enum : UInt32 {
  kDisplayVisibleWithParent = 0,
  kDisplayIncludeOrphans = 1,
  kDisplayIncludeHidden = 2,
  kDisplayAll = 3
};

// Settings tags written by every element (the id is the one its collection
// hands out).
enum : UInt32 {
  kElementKeywordTag = ZKI_FOURCC('K', 'y', 'W', 'd'),
  kElementLocalNameTag = ZKI_FOURCC('L', 'c', 'N', 'm'),
  kElementCFNameTag = ZKI_FOURCC('L', 'c', 'C', 'F'),
  kElementVisibleTag = ZKI_FOURCC('i', 's', 'V', 's'),
  kElementParentTag = ZKI_FOURCC('P', 'r', 'N', 'm')
};

class PPDXElement {
 public:
  PPDXElement();
  // Copies a non-empty keyword. A null name is replaced by the keyword
  // without its leading '*' (or the empty text), so an element always has a
  // display name.
  PPDXElement(char const* keyword, CFStringRef name, bool const& visible);
  // Rebuild from a store: keyword, name, visibility and the keyword of the
  // parent, which is kept apart (PendingParentKeyword) until the model
  // relinks its tree.
  PPDXElement(Settings& settings, long const& id);
  virtual ~PPDXElement() = 0;

  PPDXElement(const PPDXElement&) = delete;
  PPDXElement& operator=(const PPDXElement&) = delete;

  // The keyword as written in the PPD, or null.
  char const* Keyword() const;
  // The display name in the system encoding (converted and cached on first
  // use), or null without a name.
  char const* UserName();
  // The display name, not retained for the caller.
  CFStringRef CFStringUserName() const;

  bool IsVisible() const;
  bool IsOrphan() const;
  PPDXElement* GetParent() const;
  void SetParent(PPDXElement* parent);

  // Keyword of the parent an element rebuilt from a store had when it was
  // saved; null once the model has relinked it (or when none was saved).
  char const* PendingParentKeyword() const;
  // Deletes the pending parent keyword.
  void ClearPendingParent();

  // Both keywords present and equal.
  bool operator==(PPDXElement const& other) const;
  // Keyword present, argument non-null and equal.
  bool operator==(char const* keyword) const;

  // Names a parsed element after its translation as read from the PPD
  // (`length` bytes, NUL-terminated), made into a CFString with the converter
  // the first time the name is asked for; an empty translation, one that
  // converts to nothing, or no converter name it after its keyword. The
  // converter must outlive the element. The texts go into one block with
  // the keyword.
  void DeferName(char const* translation, size_t length, TextConverter* converter);

  virtual bool OkayToDisplay(_DISPLAY_OPTIONS_ const& options) const;
  virtual OSStatus Save(Settings& settings, long const& id);

 protected:
  // Replaces the display name (retained) and drops the local-name cache. A
  // null name falls back to the keyword as in the constructor.
  void SetName(CFStringRef name);
  // Fills the local-name cache when it is empty and a name exists.
  void MakeLocalName();

  CString fKeyword;  // no text without keyword
  CString* fLocalName;
  // The display name, made when it is first asked for: from the saved form
  // of a rebuilt element's name or the translation of a parsed one (both in
  // fSaved), or from the keyword.
  PPDXLazyName fName;
  UInt32 fVisible;
  PPDXElement* fParent;
  CString fPendingParent;  // no text without one
  // The texts an element rebuilt from a store read from it, in one block
  // (see the layout in the source): its keyword and its parent's, and the
  // saved form of its name; a parsed element keeps its keyword and its
  // translation there (DeferName). fKeyword, fPendingParent and fName stand
  // over it, and it lives as long as the element.
  char* fSaved;  // malloc'd, or null
};

// A new CString with the text of the CFString in the system encoding; the
// caller deletes it. Null for a null CFString.
CString* CFStringToCString(CFStringRef string);

// A new CFString naming an element after its keyword without the leading
// '*'; the empty text for a null keyword. The caller releases it.
CFStringRef PPDXNameFromKeyword(char const* keyword);

// Flat accessors. A null element gives null, 0 or false, except IsOrphan,
// which answers true.
char const* Keyword(PPDXElement* element);
char const* UserName(PPDXElement* element);
bool IsVisible(PPDXElement* element);
bool IsOrphan(PPDXElement* element);
PPDXElement* GetParent(PPDXElement* element);
bool EqualsElement(PPDXElement* element, PPDXElement* other);
bool EqualsKeyWord(PPDXElement* element, char const* keyword);
