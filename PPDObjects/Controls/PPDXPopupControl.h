// A menu of options ("PickOne" or "PickMany" UI type): the options with
// their codes, which of them are selected, the default option keyword and
// the current option.
#pragma once

#include "CString.h"
#include "PPDXControl.h"
#include "PPDXLazyName.h"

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
class PPDXPopupControl;

// One option of a popup. Destroying it deletes the keyword, releases the
// name, frees the code and deletes the display-text cache.
//
// Options a popup reads from a PPD or a saved model live in one block the
// popup owns (see PopupOptionList): their records, keyword texts, name
// sources and codes. Such an option's keyword is a CString over the block's
// text and its code points into the block; the popup lets them go with the
// block. An option made with new and handed to a popup owns its keyword and
// code as described above.
//
// The display name is made when it is first asked for (see PPDXLazyName): a
// parsed option keeps its PPD translation until then, a rebuilt one the
// saved form of its name, both in the popup's block.
struct _PopupItem {
  _PopupItem();
  ~_PopupItem();
  _PopupItem(const _PopupItem&) = delete;
  _PopupItem& operator=(const _PopupItem&) = delete;

  // The display name (not retained for the caller), or null without name.
  CFStringRef Name() const;
  // Takes the name (one retain), replacing the item's own; null for none.
  void SetName(CFStringRef name);

  // The display name in the system encoding (cached), or null without name.
  char const* displayName();

  CString* keyword;       // option keyword, owned (or the block's, see above)
  unsigned char* code;    // malloc'd code, or null (or in the block)
  SInt32 codeLength;
  UInt32 selected;
  char* displayText;      // new[]'d cache of displayName()

 private:
  friend class PPDXPopupControl;
  // An option of a popup's block, its name as PPDXLazyName takes it.
  _PopupItem(PPDXLazyName::Kind kind, CFStringRef name, unsigned char const* source, SInt32 length,
             TextConverter* converter);

  PPDXLazyName mName;
  CString mKeyword;  // the keyword of an option in a popup's block
};

// The options of a popup while they are read (from a PPD or a saved model),
// before the popup takes them: their texts go into one buffer, so that the
// popup keeps all its options in one block and an option costs no
// allocation of its own. A list is reused from popup to popup.
class PopupOptionList {
 public:
  PopupOptionList();
  ~PopupOptionList();
  PopupOptionList(const PopupOptionList&) = delete;
  PopupOptionList& operator=(const PopupOptionList&) = delete;

  // Forgets the options (releasing names not taken); keeps the room.
  void Clear();
  UInt32 Count() const { return fCount; }
  // False once an option could not be added for want of memory.
  bool Complete() const { return !fFailed; }

  // An option of a PPD: its keyword, its translation (the name is made
  // through the converter, or from the keyword) and its code.
  bool AddParsed(char const* keyword, char const* translation, TextConverter* converter, void const* code,
                 SInt32 codeLength);
  // An option of a saved model. The keyword (null for none) ends at its
  // first NUL; the name is the saved external form when `external` is
  // given, else `name` (taken: one retain, may be null).
  bool AddSaved(char const* keyword, SInt32 keywordLength, unsigned char const* external, SInt32 externalLength,
                CFStringRef name, void const* code, SInt32 codeLength, bool selected);

 private:
  friend class PPDXPopupControl;
  struct Entry {
    size_t keyword;  // offsets into fText
    size_t source;
    size_t code;
    UInt32 keywordLength;
    SInt32 sourceLength;
    SInt32 codeLength;
    CFStringRef name;  // owned until the popup takes it
    TextConverter* converter;
    PPDXLazyName::Kind sourceKind;  // kMade (with `name`), kSaved or kTranslation
    bool hasKeyword;
    bool selected;
  };
  // Room for `bytes` more text; its offset, or false.
  bool Reserve(size_t bytes, size_t& at);
  Entry* NewEntry();

  Entry* fEntries;
  UInt32 fCount;
  UInt32 fCapacity;
  char* fText;
  size_t fTextSize;
  size_t fTextCapacity;
  bool fFailed;
};

class PPDXPopupControl : public PPDXControl {
 public:
  PPDXPopupControl();
  // Takes the options (the list is copied pointer by pointer) and the
  // default keyword; a given default is selected and made current.
  PPDXPopupControl(char const* keyword, CFStringRef name, PointerList& flags, bool const& visible,
                   bool const& pickMany, PointerList& options, CString* defaultKeyword);
  PPDXPopupControl(Settings& settings, long const& id);
  // The same, reading the options through a list the caller reuses from
  // popup to popup.
  PPDXPopupControl(Settings& settings, long const& id, PopupOptionList& scratch);
  ~PPDXPopupControl() override;
  // As the constructor with options, but the options come from a list the
  // parse filled; they move into one block of the popup and the list is
  // cleared. Null when the popup or its block cannot be allocated; the
  // default keyword is then not taken (the flag words are, once the popup
  // was made).
  static PPDXPopupControl* NewWithOptions(char const* keyword, CFStringRef name, PointerList& flags,
                                          bool const& visible, bool const& pickMany, PopupOptionList& options,
                                          CString* defaultKeyword);

  UInt32 ItemCount() const;
  _PopupItem* FirstItem();
  _PopupItem* NextItem();
  // The popup takes the option. Options handed out earlier stay where they
  // are.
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
  // The options as read from a store, kept unmade: one malloc'd block of
  // this header, the entries of the list they were read into, and their
  // texts.
  struct ReadBlock;
  // The options made from a list in one go: one malloc'd block of this
  // header, their records, the option array (while no option is appended)
  // and their texts.
  struct MadeBlock;
  // The options in order (owned, or records of fMade) and the current one
  // (null until one is selected or set).
  struct OptionArray {
    _PopupItem** items = nullptr;
    _PopupItem* current = nullptr;
    UInt32 count = 0;
    UInt32 capacity = 0;
  };

  // The options, made first when they are kept as read. Every member that
  // reads or changes the options takes them from here, and only here are
  // they made (making them changes nothing a caller sees, hence the const
  // form).
  OptionArray& Options();
  OptionArray const& Options() const;

  // The saved selection kind, default and options.
  void ReadSaved(Settings& settings, long id, PopupOptionList& options);
  // Moves the list's options into one new block and appends them; false
  // (nothing taken) when the block cannot be allocated.
  bool TakeOptions(PopupOptionList& options);
  bool TakeEntries(PopupOptionList::Entry* entries, UInt32 count, char const* text, size_t textSize);
  // Options read from a store are kept as they were read, and made the
  // first time anything asks for them: most options of a rebuilt model are
  // never looked at before it goes. True when the list's options were kept
  // so (the list is then cleared), with the option to select once they are
  // made (its position, or -1 for the default).
  bool KeepUnmade(PopupOptionList& options, long select);
  // Makes the options kept as read, and selects as the rebuild would have.
  void MakeOptions();
  // Room for `count` more options in the option array.
  bool ReserveItems(UInt32 count);
  // Whether the item (or array) lies in fMade, and so goes with it.
  bool InBlock(void const* item) const;
  void DeleteItems();
  // 0-based position of the first option with that keyword, or -1.
  long Find(char const* keyword) const;
  // Selects the option at `select` (a position of the made options), else
  // the default.
  void SelectSavedOrDefault(long select);

  // FirstItem/NextItem states besides a position.
  static constexpr UInt32 kNotWalking = 0xFFFFFFFF;  // FirstItem not called since the options changed
  static constexpr UInt32 kWalked = 0xFFFFFFFE;      // NextItem went past the last option

  // Kept here: while fRead holds the options, none is made (fOptions is
  // empty and fMade null); once made, fRead is gone for good. fMade holds
  // the options taken from a list in one go; options appended one by one
  // are allocated each.
  OptionArray fOptions;
  CString* fDefault = nullptr;
  ReadBlock* fRead = nullptr;
  MadeBlock* fMade = nullptr;
  UInt32 fSelectionKind = 0;
  UInt32 fCursor = kNotWalking;  // FirstItem/NextItem position, or one of the states above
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
