// A menu of options ("PickOne" or "PickMany" UI type): the options with
// their codes, which of them are selected, the default option keyword and
// the current option.
#pragma once

#include "PPDXControl.h"

// Settings tags of a popup control. The option items are keyed by the
// option id (see PPDXPopupControl::OptionId).
enum : UInt32 {
  kPopupMarkerTag = ZKI_FOURCC('P', 'o', 'p', 'C'),
  kPopupSelectionKindTag = ZKI_FOURCC('P', 'C', 'M', 'S'),
  kPopupDefaultTag = ZKI_FOURCC('P', 'C', 'D', 'K'),
  kPopupItemCountTag = ZKI_FOURCC('P', 'C', 'I', 'C'),
  kPopupItemKeywordTag = ZKI_FOURCC('P', 'C', 'I', 'K'),
  kPopupItemCFNameTag = ZKI_FOURCC('P', 'C', 'F', 'N'),
  kPopupItemNameTag = ZKI_FOURCC('P', 'C', 'I', 'N'),
  kPopupItemCodeTag = ZKI_FOURCC('P', 'C', 'I', 'P'),
  kPopupItemSelectedTag = ZKI_FOURCC('P', 'C', 'I', 'S')
};

class TextConverter;

// One option of a popup. Destroying it deletes the keyword, releases the
// name, frees the code and deletes the display-text cache.
//
// The display name is made when it is first asked for: a parsed option keeps
// its PPD translation until then, a rebuilt one the saved form of its name
// (most options of a big PPD are never shown).
struct _PopupItem {
  _PopupItem();
  ~_PopupItem();
  _PopupItem(const _PopupItem&) = delete;
  _PopupItem& operator=(const _PopupItem&) = delete;

  // The display name (not retained for the caller), or null without name.
  CFStringRef Name() const;
  // Takes the name (one retain), replacing the item's own; null for none.
  void SetName(CFStringRef name);
  // The name is to be made from a PPD translation: through the converter
  // (the model's, which outlives the item) when there is one and the text
  // is not empty, else from the option keyword. The option's code is given
  // too: the text and the code are copied into one block, and `code` points
  // into it (the item frees it with the block; empty code gives null).
  bool SetTranslationAndCode(char const* translation, TextConverter* converter, void const* code,
                             SInt32 codeLength);
  // The same with the name's external form in a saved model (the bytes
  // CFStringToExternal gives, an even count). Without such bytes only the
  // code is kept, and the result is false.
  bool SetExternalNameAndCode(unsigned char const* bytes, SInt32 length, void const* code, SInt32 codeLength);
  // The external form of the name for a saved model (new[] bytes and their
  // count), or null without name.
  unsigned char* ExternalName(SInt32* length) const;

  // The display name in the system encoding (cached), or null without name.
  char const* displayName();

  CString* keyword;       // option keyword, owned
  unsigned char* code;    // malloc'd code, or null
  SInt32 codeLength;
  UInt32 selected;
  char* displayText;      // new[]'d cache of displayName()

 private:
  void DropSource() const;
  bool CodeInSource() const;
  bool KeepSource(UInt8 kind, void const* source, SInt32 length, void const* codeBytes, SInt32 codeBytesLength);

  enum : UInt8 { kNoSource, kTranslation, kExternal };
  mutable CFStringRef mName;        // owned (one retain), or null
  mutable unsigned char* mSource;   // malloc'd text or bytes the name is made from
  mutable SInt32 mSourceLength;
  mutable UInt8 mSourceKind;
  mutable TextConverter* mConverter;  // not owned
};

class PPDXPopupControl : public PPDXControl {
 public:
  PPDXPopupControl();
  // Takes the options (the list is copied pointer by pointer) and the
  // default keyword; a given default is selected and made current.
  PPDXPopupControl(char const* keyword, CFStringRef name, PointerList& flags, bool const& visible,
                   bool const& pickMany, PointerList& options, CString* defaultKeyword);
  PPDXPopupControl(Settings& settings, long const& id);
  ~PPDXPopupControl() override;
  // As the constructor with options, but the options' list nodes move into
  // the popup and `options` is left empty (nothing is copied); null when the
  // popup cannot be allocated, and then nothing is taken.
  static PPDXPopupControl* NewTakingOptions(char const* keyword, CFStringRef name, PointerList& flags,
                                            bool const& visible, bool const& pickMany, PointerList& options,
                                            CString* defaultKeyword);

  UInt32 ItemCount() const;
  _PopupItem* FirstItem();
  _PopupItem* NextItem();
  // The popup takes the option.
  void AppendPopupItem(_PopupItem* item);
  // The option last selected through SetKeywordSelect or SetValue, or null.
  _PopupItem* CurrentItem() const;

  // 1-based position of the first selected option, 0 when none is.
  long GetValue() const;
  // Selects the option at a 1-based position and makes it current; every
  // other option is deselected. Outside the list: all deselected, the
  // current option unchanged.
  void SetValue(long position);
  // 1-based position of the default option, 0 when there is none.
  long DefaultValue() const;

  bool SetKeywordSelect(char const* keyword, bool const& select);
  bool IsKeywordSelected(char const* keyword) const;
  // The feature block of the first option with that keyword; 0 when there
  // is none.
  long GetKeywordPSData(char const* option, unsigned char* buffer);
  // The display name of the last option with that keyword as a new CString
  // in the system encoding (the caller deletes it); null when there is none
  // or it has no name.
  CString* GetKeywordLocalName(char const* keyword) const;
  // The display name of the last option with that keyword, not retained.
  CFStringRef GetKeywordCFLocalName(char const* keyword) const;
  char const* GetDefaultKeyword() const;
  bool CanSelectMultipleItems() const;

  // Replaces the options and the default while keeping the user's choice
  // when the new options still have it. False without a current option.
  bool Rebuild(char const* name, PointerList& options, CString* defaultKeyword);

  OSStatus Save(Settings& settings, long const& id) override;
  // SetValue(DefaultValue()); without a default option nothing changes.
  void ResetToDefaultValue() override;
  // The feature block of the current option; 0 without one.
  long PostScript(unsigned char* buffer) override;
  // Restores the selection of the options the popup already has.
  OSStatus Restore(Settings& settings, long const& id) override;
  // The current option's keyword; the empty text without one.
  CFStringRef GetCurrentControlValueString() override;
  // Chooses the first option whose keyword equals the text.
  void SetCurrentControlWithCFString(CFStringRef text) override;

  // Settings id of the option at a 0-based position: the control's id x 100
  // plus the position for the first 100 options; the control's id x 100000
  // plus the position for the others, so that no option id equals one of
  // another control. False when the id does not fit.
  static bool OptionId(long controlId, long position, SInt32& optionId);

 private:
  void DeleteItems();

  UInt32 fSelectionKind;
  CString* fDefault;
  PointerList fItems;
  PointerListItr fItemItr;
  _PopupItem* fCurrent;
};

// Out record of the flat FirstItem/NextItem.
struct PopupItemInfo {
  char const* keyword;
  char const* displayName;
};

// Flat accessors; a null control gives null, 0 or false.
bool CanSelectMultipleItems(PPDXPopupControl* control);
char const* GetDefaultKeyword(PPDXPopupControl* control);
CString* GetKeywordLocalName(PPDXPopupControl* control, char const* keyword);
long GetKeywordPSData(PPDXPopupControl* control, char const* option, unsigned char* buffer);
bool IsKeywordSelected(PPDXPopupControl* control, char const* keyword);
bool SetKeywordSelect(PPDXPopupControl* control, char const* keyword, bool select);
UInt32 PopupItemCount(PPDXPopupControl* control);
long PopupPostScript(PPDXPopupControl* control, unsigned char* buffer);
long GetPopupValue(PPDXPopupControl* control);
void SetPopupValue(PPDXPopupControl* control, long position);
long GetPopupDefaultValue(PPDXPopupControl* control);
bool FirstItem(PPDXPopupControl* control, PopupItemInfo& info);
bool NextItem(PPDXPopupControl* control, PopupItemInfo& info);
