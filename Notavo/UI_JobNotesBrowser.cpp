/*
 * Runs the job-notes table: a data-browser list whose rows are the job notes followed by the range
 * options, each row's item ID being the address of its UI_EditControl. Fields are created lazily
 * when a row's title or value cell is first asked for or drawn, and are placed over the value cell
 * on every draw. One field at a time is current (mCurrent). It may be left by Tab, by a click on
 * another row or by a window command only when its note or range checks pass; otherwise a warning
 * is posted to the attached message area and the event is swallowed. Each typed key is checked
 * against the note's character classes and its length and byte limits, or, for a range, against
 * whether the number can still reach the range's limits.
 */
#include "UI_JobNotesBrowser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "CarbonCore/Misc.h"
#include "CoreFoundation/CoreFoundation.h"
#include "PDEBundle.h"
#include "PPDXJobNote.h"
#include "PPDXRangeControl.h"
#include "UI_EditControl.h"
#include "UI_MessageBox.h"
#include "ZKIJobNote.h"
#include "ZKIJobNoteCrypt.h"
#include "ZKIPPD.h"
#include "ZKIRange.h"

namespace {

// Guards the table's drawing against re-entry (process-wide).
bool gDrawingJobNotesTable = false;

// Draws into the window's port and puts the previous port back.
class PortScope {
 public:
  // Saves the current port and switches to the window's port; the destructor restores the saved
  // port on every exit path.
  explicit PortScope(WindowRef window) {
    GetPort(&mSaved);
    if (window) SetPortWindowPort(window);
  }
  ~PortScope() { SetPort(mSaved); }

 private:
  GrafPtr mSaved;
};

// The message composed from a format and its arguments.
template <typename... Args>
std::string Format(std::string const& format, Args... args) {
  // An empty format gives an empty message, so a missing localized string posts nothing; longer
  // messages are cut to 1023 bytes.
  if (format.empty()) return std::string();
  char buffer[1024];
  snprintf(buffer, sizeof buffer, format.c_str(), args...);
  return buffer;
}

// Only ASCII letters and digits count; accented letters are not letters here.
bool IsLetter(UniChar key) { return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'); }
bool IsDigit(UniChar key) { return key >= '0' && key <= '9'; }

// The longest text a note field takes, in characters and in the bytes the
// job gets: its MaxLength, the text limit of the output when that is 0 or
// below (or more). An encrypted note takes no more than its cipher can
// encrypt: a longer text could not be sent.
UInt32 NoteGlyphLimit(PPDXJobNote* note, ZKIPPD* model) {
  // A MaxLength of 0 or below means the output text limit, as does one above that limit; a
  // MaxLength of 20 on an encrypted note whose cipher takes 12 gives 12.
  SInt32 max = note ? note->MaxLength() : 0;
  UInt32 limit = (max <= 0 || max > kJobNoteTextLimit) ? (UInt32)kJobNoteTextLimit : (UInt32)max;
  if (note && note->IsEncrypt()) {
    UInt32 cipherLimit = (UInt32)ZKIJobNoteCrypt::MaxTextLength(model);
    if (limit > cipherLimit) limit = cipherLimit;
  }
  return limit;
}

// The limit a warning names: the note's MaxLength, or the cipher's limit
// when that is what holds the field.
SInt32 NoteShownLimit(PPDXJobNote* note, ZKIPPD* model) {
  // An unencrypted note returns its MaxLength unchanged, which may be 0 or negative; callers treat
  // a limit of 0 or below as no limit.
  SInt32 max = note ? note->MaxLength() : 0;
  if (note && note->IsEncrypt() && (max <= 0 || (UInt32)max > NoteGlyphLimit(note, model)))
    return (SInt32)NoteGlyphLimit(note, model);
  return max;
}

// A range field's text: digits with at most a leading '-', not empty.
bool RangeTextIsNumber(char const* text) {
  // "" and "-" fail, "-12" and "007" pass, and "+5" fails.
  if (!text || !*text) return false;
  char const* p = text;
  if (*p == '-') ++p;
  if (!*p) return false;
  for (; *p; ++p)
    if (!isdigit((unsigned char)*p)) return false;
  return true;
}

// Saturating arithmetic on magnitudes: anything from kHuge on is beyond
// every 32-bit limit.
const unsigned long long kHuge = 1000000000000000ULL;
// kHuge (10^15) is the ceiling: any product or sum reaching it becomes kHuge, so the digit
// arithmetic below never overflows.
unsigned long long SatMul(unsigned long long a, unsigned long long b) {
  if (a == 0 || b == 0) return 0;
  return a >= kHuge / b ? kHuge : a * b;
}
unsigned long long SatAdd(unsigned long long a, unsigned long long b) { return a + b >= kHuge ? kHuge : a + b; }
// The value of a digit string, saturating at kHuge; "" gives 0.
unsigned long long DigitsValue(std::string const& digits) {
  unsigned long long value = 0;
  for (char c : digits) value = SatAdd(SatMul(value, 10), (unsigned long long)(c - '0'));
  return value;
}

// Whether digits typed at the caret between `head` and `tail` (none
// included) can make a number whose magnitude lies in [low, high].
bool MagnitudeReachable(std::string const& head, std::string const& tail, unsigned long long low,
                        unsigned long long high) {
  // Each k is a count of digits typed at the caret. The numbers made then run from least (all
  // zeros) to most (all nines) in steps of tailScale. Example: head "1", empty tail, range
  // [100,150]: k=0 gives 1 and k=1 gives 10..19, both below the range; k=2 gives 100..199, whose
  // first value 100 lies within it, so the answer is true.
  if (low > high) return false;
  unsigned long long const p = DigitsValue(head), s = DigitsValue(tail);
  unsigned long long tailScale = 1;
  for (size_t i = 0; i < tail.size(); ++i) tailScale = SatMul(tailScale, 10);
  unsigned long long inserted = 1;  // 10^k for k digits typed
  // Sixteen more digits reach past every limit.
  for (int k = 0; k <= 16; ++k, inserted = SatMul(inserted, 10)) {
    unsigned long long least = SatAdd(SatMul(SatMul(p, inserted), tailScale), s);  // the typed digits all 0
    if (least > high) {
      if (p > 0) return false;  // more digits only make it larger
      continue;
    }
    unsigned long long most = SatAdd(least, SatMul(inserted - 1, tailScale));  // all 9
    unsigned long long from = least > low ? least : low;
    unsigned long long to = most < high ? most : high;
    if (from > to) continue;
    // The values made step by 10^(digits after the caret) from the least.
    unsigned long long steps = (from - least + tailScale - 1) / tailScale;
    // steps rounds up to the first value made at or above from. Example: head "1", tail "5", range
    // [100,120], k=1: least 105, most 195, step 10, so 105 fits.
    if (SatAdd(least, SatMul(steps, tailScale)) <= to) return true;
  }
  return false;
}

// Whether a range field's text, with the caret after `head`, can still
// become a value within [minimum, maximum] by typing more at the caret (a
// minus sign may still come in front when the minimum is negative). A
// text that is not a number in the making (a minus sign inside) is left to
// the check when the field is left.
bool RangeTextCanReach(std::string const& head, std::string const& tail, long minimum, long maximum) {
  // Example with minimum -50 and maximum 10: text "3" can stay 3, within 0..10, so the answer is
  // true; "-6" needs a magnitude in 0..50, which 6 already is.
  std::string const text = head + tail;
  bool const negative = !text.empty() && text[0] == '-';
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i)
    if (!isdigit((unsigned char)text[i])) return true;
  std::string const digitsHead = negative ? head.substr(1) : head;
  long long const low = minimum, high = maximum;
  // Magnitudes of the non-negative values, then of the negative ones.
  bool const positive = high >= 0 && MagnitudeReachable(digitsHead, tail, (unsigned long long)(low > 0 ? low : 0),
                                                        (unsigned long long)high);
  // For negative values the magnitude runs from -maximum (or 0 when the maximum is not negative)
  // up to -minimum.
  bool const belowZero = low < 0 && MagnitudeReachable(digitsHead, tail, (unsigned long long)(high < 0 ? -high : 0),
                                                       (unsigned long long)(-low));
  return negative ? belowZero : (positive || belowZero);
}

}  // namespace

// ---- Construction ----------------------------------------------------------------

UI_JobNotesBrowser::UI_JobNotesBrowser(WindowRef window, ControlRef parent, Rect& bounds, ZKIJobNoteList* notes,
                                       ZKIRangeList* ranges, bool visible, bool draw, bool checkBoxColumn)
    : UI_DataBrowser(),
      mVisibleRows(kJobNotesVisibleRows),
      mRowHeight(kJobNotesRowHeight),
      mMaxScroll(0),
      mNotes(notes),
      mRanges(ranges),
      mFields(nullptr),
      mCurrent(nullptr),
      mLastNoteRow(-1),
      mFirstRangeRow(-1),
      mLastRow(-1),
      mRowCount(0),
      mMessage(nullptr),
      mTableHandlerUPP(nullptr),
      mTableHandler(nullptr),
      mWindowHandlerUPP(nullptr),
      mWindowHandler(nullptr),
      mDrawItemUPP(nullptr),
      mFirstVisible(-1),
      mLastVisible(-1),
      mInset(-1),
      mTitleWidth(0),
      mTableFontSize(12),
      mReady(false),
      mKeyRefused(false),
      mCheckBoxColumn(checkBoxColumn),
      mInClick(false),
      mClickedItem(0),
      mClickRefused(false),
      mWindowSwallowed(false) {
  // Without a note list nothing is built, and UpdateDataBrowserItems can build the table later;
  // mReady marks a fully built table.
  if (!notes) return;
  if (InitializeDataBrowser(window, parent, bounds, visible, draw) == noErr) mReady = true;
}

UI_JobNotesBrowser::~UI_JobNotesBrowser() {
  // The handlers go first because they carry this object; the rows are removed before the fields
  // they point to are deleted.
  if (mWindowHandler) RemoveEventHandler(mWindowHandler);
  mWindowHandler = nullptr;
  if (mTableHandler) RemoveEventHandler(mTableHandler);
  mTableHandler = nullptr;
  if (mBrowser) RemoveDataBrowserRows();
  mCurrent = nullptr;
  delete mFields;
  mFields = nullptr;
  if (mWindowHandlerUPP) DisposeEventHandlerUPP(mWindowHandlerUPP);
  if (mTableHandlerUPP) DisposeEventHandlerUPP(mTableHandlerUPP);
  if (mDrawItemUPP) DisposeDataBrowserDrawItemUPP(mDrawItemUPP);
}

void UI_JobNotesBrowser::AdjustBounds(Rect& bounds) {
  // A probe field of the table's font gives the text height.
  UI_EditControl probe(mWindow, nullptr, nullptr);
  SInt16 textHeight = probe.calculateHeight();
  // calculateHeight already returns an even height, so a row is the text height plus 22. Example:
  // text 16 gives rows of 38; a 200-pixel rectangle holds 5 rows, its bottom becomes top + 5*38 +
  // 9, and the largest scroll is 4*38 = 152.
  mRowHeight = (SInt16)(textHeight + ((textHeight & 1) ? 23 : 22));
  SInt16 height = (SInt16)(bounds.bottom - bounds.top);
  mVisibleRows = (SInt16)(height / mRowHeight);
  bounds.bottom = (SInt16)(bounds.top + mVisibleRows * mRowHeight + 9);
  mMaxScroll = (SInt32)(mVisibleRows - 1) * mRowHeight;
}

OSStatus UI_JobNotesBrowser::InitializeBrowserSettings() {
  if (!mBrowser) return errInvalidControl;
  // The control reference is this object: the static item and draw callbacks find the table
  // through it.
  SetControlReference(mBrowser, (SRefCon)this);
  ControlID id = {kNotavoTableSignature, 1};
  SetControlID(mBrowser, &id);
  if (mWindow) AdvanceKeyboardFocus(mWindow);
  SetDataBrowserHasScrollBars(mBrowser, false, true);
  SetDataBrowserSortOrder(mBrowser, kDataBrowserOrderIncreasing);
  SetDataBrowserSelectionFlags(mBrowser, kDataBrowserSelectOnlyOne);
  SetDataBrowserListViewUsePlainBackground(mBrowser, true);

  // The same two event kinds are watched on the table control's target and on the window's target.
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                          {kEventClassControl, kEventControlClick}};
  mTableHandlerUPP = NewEventHandlerUPP(TableEventHandler);
  OSStatus status =
      InstallEventHandler(GetControlEventTarget(mBrowser), mTableHandlerUPP, 2, kEvents, this, &mTableHandler);
  // A failure on the table's handler stops here; the window handler is installed only when there
  // is a window.
  if (status != noErr) return status;
  if (mWindow) {
    mWindowHandlerUPP = NewEventHandlerUPP(WindowEventHandler);
    status = InstallEventHandler(GetWindowEventTarget(mWindow), mWindowHandlerUPP, 2, kEvents, this,
                                 &mWindowHandler);
  }
  return status;
}

OSStatus UI_JobNotesBrowser::InitializeOurBrowserCallbacks(DataBrowserCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  // The UPPs are created once and reused across rebuilds.
  if (!mItemDataUPP) mItemDataUPP = NewDataBrowserItemDataUPP(ItemDataCallback);
  if (!mItemNotificationUPP) mItemNotificationUPP = NewDataBrowserItemNotificationUPP(ItemNotificationCallback);
  callbacks->u.v1.itemDataCallback = mItemDataUPP;
  callbacks->u.v1.itemNotificationCallback = mItemNotificationUPP;
  return noErr;
}

OSStatus UI_JobNotesBrowser::InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  if (!mDrawItemUPP) mDrawItemUPP = NewDataBrowserDrawItemUPP(DrawItemCallback);
  callbacks->u.v1.drawItemCallback = mDrawItemUPP;
  return noErr;
}

OSStatus UI_JobNotesBrowser::DefineDataBrowserCols() {
  if (!mNotes || !mNotes->isValid() || !mBrowser) return paramErr;
  PortScope port(mWindow);
  SInt16 oldSize = GetPortTextSize(GetQDGlobalsThePort());
  TextSize(12);
  char em[31];
  memset(em, 'M', 30);
  em[30] = '\0';
  // The widest allowed title column is the width of 30 'M's at size 12.
  SInt16 limit = TextWidth(em, 0, 30);
  SInt16 width = limit;
  SInt16 fontSize = 9;
  // Sizes 13 down to 10 are tried, and the first whose widest title plus 50 fits is kept; the
  // table font is then one point below that size. If none fits, the column takes the full 30-'M'
  // width and the font is 9. Example: at size 13 the widest title is 150 against a limit of 330,
  // giving a column of 200 and font 12.
  for (SInt16 size = 13; size >= 10; --size) {
    TextSize(size);
    SInt16 widest = 0;
    for (LinkElement_Dual* e = mNotes->first(); e; e = e->getNext()) {
      ZKIJobNote* note = static_cast<ZKIJobNote*>(e);
      // Only length - 1 characters are measured, so a length of 1 or less means no title text to
      // measure.
      UInt32 length = note->getTitle(nullptr);
      if (length <= 1) continue;
      std::vector<char> title(length);
      note->getTitle(title.data());
      SInt16 w = TextWidth(title.data(), 0, (SInt16)std::min<UInt32>(length - 1, 32767));
      if (w > widest) widest = w;
    }
    if (widest + 50 <= limit) {
      width = (SInt16)(widest + 50);
      fontSize = (SInt16)(size - 1);
      break;
    }
  }
  TextSize(oldSize);
  mTitleWidth = width;
  mTableFontSize = fontSize;
  ControlFontStyleRec style = {};
  style.flags = kControlUseSizeMask;
  style.size = fontSize;
  SetControlFontStyle(mBrowser, &style);

  SInt16 tableWidth = (SInt16)(mBounds.right - mBounds.left);
  // The check column has a fixed width and exists only when requested.
  SInt16 checkWidth = mCheckBoxColumn ? (SInt16)kJobNotesCheckColumnWidth : 0;
  DataBrowserListViewColumnDesc column;
  memset(&column, 0, sizeof column);
  column.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
  column.headerBtnDesc.titleOffset = 0;
  column.headerBtnDesc.titleString = nullptr;
  column.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
  UInt32 position = 0;
  OSStatus status = noErr;
  if (mCheckBoxColumn) {
    column.propertyDesc = {kJobNotesCheckColumn, kDataBrowserCheckboxType, kDataBrowserPropertyIsMutable};
    column.headerBtnDesc.minimumWidth = column.headerBtnDesc.maximumWidth = (UInt16)checkWidth;
    status = AddDataBrowserListViewColumn(mBrowser, &column, position++);
  }
  if (status == noErr) {
    column.propertyDesc = {kJobNotesTitleColumn, kDataBrowserTextType, kDataBrowserDefaultPropertyFlags};
    column.headerBtnDesc.minimumWidth = column.headerBtnDesc.maximumWidth = (UInt16)width;
    status = AddDataBrowserListViewColumn(mBrowser, &column, position++);
  }
  if (status == noErr) {
    // The value column takes the rest of the table's width, at least 0, and may grow 100 pixels
    // beyond that.
    SInt16 valueWidth = (SInt16)(tableWidth - width - checkWidth);
    if (valueWidth < 0) valueWidth = 0;
    column.propertyDesc = {kJobNotesValueColumn, kDataBrowserCustomType, kDataBrowserDefaultPropertyFlags};
    column.headerBtnDesc.minimumWidth = (UInt16)valueWidth;
    column.headerBtnDesc.maximumWidth = (UInt16)(valueWidth + 100);
    status = AddDataBrowserListViewColumn(mBrowser, &column, position++);
  }
  if (status != noErr) return status;
  AutoSizeDataBrowserListViewColumns(mBrowser);
  // A header height of 0 shows no header row.
  SetDataBrowserListViewHeaderBtnHeight(mBrowser, 0);
  return noErr;
}

OSStatus UI_JobNotesBrowser::InitializedDataBrowserRows() {
  if (!mNotes || !mNotes->isValid() || !mBrowser) return paramErr;
  // A rebuild discards the old fields; the item IDs are the new fields' addresses.
  delete mFields;
  mFields = new (std::nothrow) UI_EditControlList();
  if (!mFields) return memFullErr;
  std::vector<DataBrowserItemID> items;
  for (LinkElement_Dual* e = mNotes->first(); e; e = e->getNext()) {
    UI_EditControl* field = new (std::nothrow) UI_EditControl(mWindow, mParent, e);
    if (!field) return memFullErr;
    mFields->add(field);
    items.push_back((DataBrowserItemID)field);
    if (mCheckBoxColumn) {
      ZKIJobNote* note = static_cast<ZKIJobNote*>(e);
      // With a check column every note starts switched on.
      if (note->note()) note->note()->SetNotesOnValue(true);
    }
  }
  // These indices count from 0: with 3 notes and 2 ranges, mLastNoteRow is 2, mFirstRangeRow 3,
  // mLastRow 4 and mRowCount 5. RowOf and the control IDs count from 1 instead.
  mLastNoteRow = (SInt32)items.size() - 1;
  mFirstRangeRow = (SInt32)items.size();
  if (mRanges) {
    for (LinkElement_Dual* e = mRanges->first(); e; e = e->getNext()) {
      UI_EditControl* field = new (std::nothrow) UI_EditControl(mWindow, mParent, e);
      if (!field) return memFullErr;
      mFields->add(field);
      items.push_back((DataBrowserItemID)field);
    }
  }
  mRowCount = (UInt32)items.size();
  mLastRow = (SInt32)items.size() - 1;
  SetDataBrowserTableViewRowHeight(mBrowser, (UInt16)mRowHeight);
  // An empty list adds no items.
  if (items.empty()) return noErr;
  return AddDataBrowserItems(mBrowser, kDataBrowserNoItem, (ItemCount)items.size(), items.data(),
                             kDataBrowserItemNoProperty);
}

OSStatus UI_JobNotesBrowser::SetToDefaults() {
  if (!mFields) return noErr;
  for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext()) {
    UI_EditControl* field = static_cast<UI_EditControl*>(e);
    ZKIJobNote* wrapper = field->note();
    if (!wrapper || !wrapper->note()) continue;
    PPDXJobNote* note = wrapper->note();
    // Each note is switched on and reset, and if its field exists it shows the default text; range
    // rows and fields not yet created are untouched here.
    note->SetNotesOnValue(true);
    note->ResetToDefaultValue();
    if (field->created()) field->setText(note->GetDefaultNotes() ? note->GetDefaultNotes() : "");
  }
  return noErr;
}

OSStatus UI_JobNotesBrowser::RemoveDataBrowserCols() {
  if (!mBrowser) return noErr;
  // All three columns are removed, the check column whether or not it was added, and errors are
  // ignored.
  for (DataBrowserPropertyID column : {kJobNotesCheckColumn, kJobNotesTitleColumn, kJobNotesValueColumn})
    RemoveDataBrowserTableViewColumn(mBrowser, column);
  return noErr;
}

OSStatus UI_JobNotesBrowser::RemoveDataBrowserRows() {
  if (!mBrowser) return noErr;
  // The selection is emptied before the items go.
  SetDataBrowserSelectedItems(mBrowser, 0, nullptr, kDataBrowserItemsAssign);
  return RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
}

OSStatus UI_JobNotesBrowser::UpdateDataBrowserItems(ZKIJobNoteList* notes, ZKIRangeList* ranges) {
  // Only an unbuilt or reset table takes new lists; a ready table must go through ResetDataBrowser
  // first, or this returns paramErr.
  if (mReady || !notes || !notes->isValid()) return paramErr;
  mNotes = notes;
  mRanges = ranges;
  if (!mBrowser) {
    // Without a window there is nothing to show.
    if (!mWindow) return noErr;
    Rect bounds = mBounds;
    // The first build, when the browser was never created.
    OSStatus status = InitializeDataBrowser(mWindow, mParent, bounds, true, false);
    if (status == noErr) mReady = true;
    return status;
  }
  // A browser that already exists (after ResetDataBrowser) gets its columns and rows again.
  OSStatus status = DefineDataBrowserCols();
  if (status == noErr) status = InitializedDataBrowserRows();
  if (status != noErr) return status;
  mReady = true;
  draw();
  return noErr;
}

OSStatus UI_JobNotesBrowser::ResetDataBrowser() {
  mCurrent = nullptr;
  mReady = false;
  // The rows go before the fields they name, so that nothing the browser
  // calls back during the removal reaches a deleted field.
  RemoveDataBrowserRows();
  RemoveDataBrowserCols();
  delete mFields;
  mFields = nullptr;
  mRowCount = 0;
  // -1 marks that there are no rows.
  mLastNoteRow = mFirstRangeRow = mLastRow = -1;
  mNotes = nullptr;
  mRanges = nullptr;
  return noErr;
}

// ---- Cells ---------------------------------------------------------------------------

bool UI_JobNotesBrowser::ItemIsEditable(DataBrowserItemID, DataBrowserPropertyID property, DataBrowserItemDataRef) {
  // Only these two property IDs are reported editable; the title cell never is.
  return property == kJobNotesCheckColumn || property == kJobNotesThirdColumn;
}

OSStatus UI_JobNotesBrowser::DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item,
                                                DataBrowserItemDataRef data, Boolean setValue, bool& handled) {
  handled = false;
  // Other properties, the custom-drawn value column among them, stay unhandled so that the base
  // class answers not-supported.
  if (property != kJobNotesCheckColumn && property != kJobNotesTitleColumn && property != kJobNotesThirdColumn)
    return errDataBrowserPropertyNotSupported;
  handled = true;
  // setValue tells a write from the browser apart from a read.
  return setValue ? UpdateCellValue(property, item, data) : InitializeCellValue(property, item, data);
}

OSStatus UI_JobNotesBrowser::InitializeCellValue(DataBrowserPropertyID property, DataBrowserItemID item,
                                                 DataBrowserItemDataRef data) {
  UI_EditControl* field = FieldOf(item);
  if (!field) return errDataBrowserItemNotFound;
  if (property == kJobNotesCheckColumn) {
    ZKIJobNote* note = field->note();
    // A row without a note shows the box off.
    bool on = note && note->note() && note->note()->GetNotesOnValue();
    return SetDataBrowserItemDataButtonValue(data, on ? kThemeButtonOn : kThemeButtonOff);
  }
  if (property == kJobNotesTitleColumn) {
    std::string title = Title(field);
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, title.c_str(), CFStringGetSystemEncoding());
    OSStatus status = SetDataBrowserItemDataText(data, text ? text : CFSTR(""));
    if (text) CFRelease(text);
    // Asking for a row's title is also when its field is created, so every row the browser shows
    // gets one; a created but disabled field is enabled again.
    InitializeEditControl(field);
    if (field->created() && !field->isEnabled()) field->Enable(true);
    return status;
  }
  // Other properties get no data set.
  return noErr;
}

OSStatus UI_JobNotesBrowser::UpdateCellValue(DataBrowserPropertyID property, DataBrowserItemID item,
                                             DataBrowserItemDataRef data) {
  UI_EditControl* field = FieldOf(item);
  if (!field) return errDataBrowserItemNotFound;
  if (property == kJobNotesCheckColumn) {
    ZKIJobNote* note = field->note();
    if (!note || !note->note()) return noErr;
    ThemeButtonValue value = kThemeButtonOff;
    GetDataBrowserItemDataButtonValue(data, &value);
    // Clicking the box writes through to the note's on flag.
    note->note()->SetNotesOnValue(value == kThemeButtonOn);
  }
  return noErr;
}

void UI_JobNotesBrowser::InitializeEditControl(UI_EditControl* field) {
  // A field is created once; without a browser its cell cannot be measured.
  if (!field || field->created() || !mBrowser) return;
  ZKIJobNote* wrapper = field->note();
  ZKIRange* range = field->range();
  bool password = false;
  std::string text;
  if (wrapper && wrapper->note()) {
    PPDXJobNote* note = wrapper->note();
    // Password notes and member notes both get a password field.
    password = note->IsPassword() || note->IsMember();
    if (note->GetNotes()) text = note->GetNotes();
  } else if (range) {
    char value[32];
    range->getUserData(value);
    text = value;
  } else {
    // A row with neither a note nor a range gets no field.
    return;
  }
  Rect cell = {0, 0, 0, 0};
  GetDataBrowserItemPartBounds(mBrowser, (DataBrowserItemID)field, kJobNotesValueColumn,
                               kDataBrowserPropertyEnclosingPart, &cell);
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), CFStringGetSystemEncoding());
  Rect start = cell;
  // The field is created hidden and enabled over the whole cell; PlaceEditControl then shrinks and
  // moves it and decides whether it shows.
  bool made = field->Initialize(&start, string ? string : CFSTR(""), false, true, password);
  if (string) CFRelease(string);
  if (!made) return;
  // The control ID carries the 1-based row, the same numbering FieldAtRow uses.
  ControlID id = {kNotavoEditSignature, (SInt32)RowOf(field)};
  SetControlID(field->control(), &id);
  field->InstallEditControlEventHandler(this);
  PlaceEditControl(field, cell);
}

void UI_JobNotesBrowser::PlaceEditControl(UI_EditControl* field, Rect const& cell) {
  if (!field || !field->created()) return;
  SInt16 height = field->calculateHeight();
  // The inset is computed from the first field placed and reused for every field. Example: row 38,
  // field 16 gives (38-16-6)/2 = 8; an odd result such as 7 becomes 8, and a negative one becomes
  // 0.
  if (mInset < 0) {
    SInt16 inset = (SInt16)((mRowHeight - height - 6) / 2);
    if (inset & 1) ++inset;
    if (inset < 0) inset = 0;
    mInset = inset;
  }
  Rect place;
  place.top = (SInt16)(cell.top + mInset);
  place.left = (SInt16)(cell.left + mInset);
  place.bottom = (SInt16)(place.top + height);
  // The right edge sits 24 pixels inside the cell, and a cell too narrow for that gives zero
  // width.
  place.right = (SInt16)(cell.right - 24);
  if (place.right < place.left) place.right = place.left;
  field->setBounds(place);
  Rect clip = mBounds;
  // A field shows only when wholly inside the table inset by 6 pixels and the table itself is
  // visible, so a row partly scrolled out hides its field.
  InsetRect(&clip, 6, 6);
  bool inside = place.top >= clip.top && place.bottom <= clip.bottom && place.left >= clip.left &&
                place.right <= clip.right;
  field->show(inside && mBrowser && IsControlVisible(mBrowser));
  // The current field is made active again after each move.
  if (field == mCurrent) field->Activate(true);
}

void UI_JobNotesBrowser::PlaceEditControls() {
  if (!mFields || !mBrowser) return;
  // The browser draws only the rows in view: every field is placed from its
  // row's cell here, so that the field of a row scrolled away is hidden
  // rather than left where its row was.
  for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext()) {
    UI_EditControl* field = static_cast<UI_EditControl*>(e);
    if (!field->created()) continue;
    Rect cell = {0, 0, 0, 0};
    // A row the browser gives no bounds for hides its field.
    if (GetDataBrowserItemPartBounds(mBrowser, (DataBrowserItemID)field, kJobNotesValueColumn,
                                     kDataBrowserPropertyEnclosingPart, &cell) != noErr) {
      field->show(false);
      continue;
    }
    PlaceEditControl(field, cell);
  }
}

void UI_JobNotesBrowser::DrawItemCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemState, const Rect* rect, SInt16, Boolean) {
  UI_JobNotesBrowser* self = reinterpret_cast<UI_JobNotesBrowser*>(GetControlReference(browser));
  // Only drawing the value column places fields; a row drawn for the first time also creates its
  // field.
  if (!self || property != kJobNotesValueColumn || !rect) return;
  UI_EditControl* field = self->FieldOf(item);
  if (!field) return;
  if (!field->created()) self->InitializeEditControl(field);
  self->PlaceEditControl(field, *rect);
}

void UI_JobNotesBrowser::draw() {
  // A nested call while drawing returns at once. The flag is process-wide, so during a draw it
  // also stops the draw() of any other table.
  if (gDrawingJobNotesTable || !mBrowser) return;
  gDrawingJobNotesTable = true;
  {
    PortScope port(mWindow);
    // The clip is narrowed to the table inset by 3 pixels for the drawing, and it is restored
    // afterwards only when a region could be allocated.
    RgnHandle saved = NewRgn();
    if (saved) GetClip(saved);
    Rect clip = mBounds;
    InsetRect(&clip, 3, 3);
    ClipRect(&clip);
    Draw1Control(mBrowser);
    // Fields are placed after the browser draws, so they follow the current scroll position.
    PlaceEditControls();
    if (saved) {
      SetClip(saved);
      DisposeRgn(saved);
    }
  }
  gDrawingJobNotesTable = false;
}

bool UI_JobNotesBrowser::ItemAskedSelectable(DataBrowserItemID item) {
  // Outside a click every row is selectable.
  if (!mInClick) return true;
  // The row hit is recorded for HandleTableClick.
  mClickedItem = item;
  // The row of another field is taken only when the field being edited can
  // be left (its warning is posted); otherwise the click is swallowed.
  UI_EditControl* clicked = FieldOf(item);
  if (clicked && mCurrent && clicked != mCurrent && !setCurrentEditControl(clicked, true)) {
    mClickRefused = true;
    return false;
  }
  return true;
}

// ---- Fields ----------------------------------------------------------------------------

UI_EditControl* UI_JobNotesBrowser::FieldOf(DataBrowserItemID item) const {
  // Item IDs are field addresses; the list is scanned rather than the ID cast, so an ID that names
  // no field of this table gives null.
  if (!mFields || !item) return nullptr;
  for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext())
    if ((DataBrowserItemID)e == item) return static_cast<UI_EditControl*>(e);
  return nullptr;
}

// Without a model from the note list the process-wide model is used.
ZKIPPD* UI_JobNotesBrowser::NotesModel() const { return mNotes && mNotes->model() ? mNotes->model() : gZKIPPD; }

UInt32 UI_JobNotesBrowser::RowOf(UI_EditControl* field) const {
  if (!mFields) return 0;
  // Rows count from 1; 0 means the field is not in the list.
  UInt32 row = 1;
  for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext(), ++row)
    if (e == field) return row;
  return 0;
}

UI_EditControl* UI_JobNotesBrowser::FieldAtRow(UInt32 row) const {
  // Row 0 and rows past the end give null.
  if (!mFields || row < 1) return nullptr;
  UInt32 n = 1;
  for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext(), ++n)
    if (n == row) return static_cast<UI_EditControl*>(e);
  return nullptr;
}

OSStatus UI_JobNotesBrowser::UpdateEditControl(UI_EditControl* field) {
  if (!field || !field->created()) return noErr;
  // Texts longer than 255 bytes are cut before being written.
  char text[kEditPasswordBufferSize];
  field->getText(text, sizeof text);
  if (ZKIJobNote* wrapper = field->note()) {
    // An emptied note field clears the note's text (null).
    if (wrapper->note()) wrapper->note()->SetNotes(text[0] ? text : nullptr);
  } else if (ZKIRange* range = field->range()) {
    // An empty range field keeps the option's value.
    if (text[0]) range->setUserData(text);
  }
  return noErr;
}

OSStatus UI_JobNotesBrowser::SaveSettings() {
  // The current field is written first, so its latest text is saved even when empty.
  if (mCurrent) UpdateEditControl(mCurrent);
  if (mFields) {
    for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext()) {
      UI_EditControl* field = static_cast<UI_EditControl*>(e);
      // In this pass only fields holding text are written; empty fields are skipped.
      if (!field->created() || field->getTextLen() == 0) continue;
      UpdateEditControl(field);
    }
  }
  // A range field shows the value the job gets: the option snaps a value
  // to its limits and its step, and an emptied field keeps the option's.
  if (mFields) {
    for (LinkElement_Dual* e = mFields->first(); e; e = e->getNext()) {
      UI_EditControl* field = static_cast<UI_EditControl*>(e);
      ZKIRange* range = field->range();
      if (!range || !field->created()) continue;
      char taken[32];
      range->getUserData(taken);
      char shown[kEditPasswordBufferSize];
      field->getText(shown, sizeof shown);
      // When the value the option took differs from the field's text, the field is rewritten to
      // show it.
      if (strcmp(taken, shown) != 0) field->setText(taken);
    }
  }
  // The browser is asked to refresh every item's cells.
  if (mBrowser)
    ::UpdateDataBrowserItems(mBrowser, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty,
                             kDataBrowserItemNoProperty);
  return 1;
}

bool UI_JobNotesBrowser::checkLeaving(UI_EditControl* field) {
  if (!field) return true;
  // A note's warning is posted here with a beep; a range posts its own warning in
  // checkRangeControl.
  if (field->note()) {
    std::string message;
    if (!checkRequiredJobNote(field, &message)) {
      PostMessage(message.c_str());
      SysBeep(1);
      return false;
    }
    return true;
  }
  if (field->range()) return checkRangeControl(field, true);
  return true;
}

bool UI_JobNotesBrowser::setCurrentEditControl(UI_EditControl* field, bool checkOnly) {
  if (mCurrent && mCurrent != field) {
    if (!checkLeaving(mCurrent)) {
      SysBeep(1);
      return false;
    }
  }
  // checkOnly just answers whether the current field may be left, and nothing changes.
  if (checkOnly) return true;
  if (mCurrent == field) {
    // The same field again is only made active if it had gone inactive; the answer is whether it
    // is enabled.
    if (field && field->created() && !field->isActive() && field->isEnabled()) field->Activate(true);
    return !field || field->isEnabled();
  }
  if (mCurrent) {
    // The old field is deactivated before its text is read, so for a password the kept text is
    // saved, not the mask.
    mCurrent->Activate(false);
    UpdateEditControl(mCurrent);
  }
  // mCurrent changes before the new field is known to be usable: a field that could not be
  // created, or is disabled, stays current but the result is false.
  mCurrent = field;
  if (!field) return true;
  InitializeEditControl(field);
  // The field being edited is always in view.
  scrollToEditControl(field);
  if (!field->created() || !field->isEnabled()) return false;
  field->Activate(true);
  return true;
}

bool UI_JobNotesBrowser::tabEditControl(bool backwards) {
  if (!mFields || !mFields->first()) return false;
  UI_EditControl* next = nullptr;
  // Without a current field, or with one not in the list, Tab starts at the first row; otherwise
  // it moves to the next or previous field, wrapping at either end.
  if (!mCurrent || RowOf(mCurrent) == 0) {
    next = static_cast<UI_EditControl*>(mFields->first());
  } else {
    LinkElement_Dual* e = backwards ? mCurrent->getPrev() : mCurrent->getNext();
    if (!e) e = backwards ? mFields->last() : mFields->first();
    next = static_cast<UI_EditControl*>(e);
  }
  return setCurrentEditControl(next, false);
}

void UI_JobNotesBrowser::scrollToEditControl(UI_EditControl* field) {
  if (!field || !mBrowser || mRowHeight <= 0) return;
  UInt32 top = 0, left = 0;
  GetDataBrowserScrollPosition(mBrowser, &top, &left);
  // Rows here count from 1, and only fully visible rows count. With row height 38 and 5 visible
  // rows, scroll 0 gives rows 1..5; scroll 40 gives first (37+40)/38+1 = 3 and last 43/38+5 = 6.
  SInt32 first = (SInt32)((mRowHeight + (SInt32)top - 1) / mRowHeight + 1);
  SInt32 last = (SInt32)(((SInt32)top + 3) / mRowHeight + mVisibleRows);
  // The last visible row is clamped to the row count.
  if (last > (SInt32)mRowCount) last = (SInt32)mRowCount;
  mFirstVisible = first;
  mLastVisible = last;
  SInt32 row = (SInt32)RowOf(field);
  if (row < first || row > last) {
    // The row is revealed by its first column, then every field is moved and the table redrawn,
    // since the browser has scrolled.
    RevealDataBrowserItem(mBrowser, (DataBrowserItemID)field,
                          mCheckBoxColumn ? kJobNotesCheckColumn : kJobNotesTitleColumn, kDataBrowserRevealOnly);
    PlaceEditControls();
    draw();
  }
}

// ---- Checks and warnings ---------------------------------------------------------------

std::string UI_JobNotesBrowser::Localized(char const* key) {
  // The key is read as UTF-8. The buffer starts empty, so a key that cannot be made into a CF
  // string yields an empty text; results are cut to 255 bytes.
  CFStringRef cfKey = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  char buffer[256];
  buffer[0] = '\0';
  if (cfKey) {
    PDEBundle::GetLocalizedString(cfKey, buffer, sizeof buffer);
    CFRelease(cfKey);
  }
  return buffer;
}

std::string UI_JobNotesBrowser::Title(UI_EditControl* field) {
  if (!field) return std::string();
  // getTitle with null gives the buffer length needed; a length of 0 gives an empty title.
  UInt32 length = 0;
  std::vector<char> title;
  if (ZKIJobNote* note = field->note()) {
    length = note->getTitle(nullptr);
    if (length > 0) {
      title.resize(length);
      note->getTitle(title.data());
    }
  } else if (ZKIRange* range = field->range()) {
    length = range->getTitle(nullptr);
    if (length > 0) {
      title.resize(length);
      range->getTitle(title.data());
    }
  }
  return length > 0 ? std::string(title.data()) : std::string();
}

bool UI_JobNotesBrowser::checkRequiredJobNote(UI_EditControl* field, std::string* message) {
  ZKIJobNote* wrapper = field ? field->note() : nullptr;
  PPDXJobNote* note = wrapper ? wrapper->note() : nullptr;
  if (!note) return true;
  // The glyph count is in characters; the length in the next lines is in the bytes the job gets.
  UInt32 glyphs = field->getGlyphCount();
  // The length that counts is that of the bytes the job gets.
  CFStringRef shown = field->copyText();
  size_t length = wrapper->sendByteCount(shown, NotesModel());
  if (shown) CFRelease(shown);
  SInt32 maxLength = note->MaxLength();
  SInt32 minLength = note->MinLength();
  std::string title = Title(field);
  // The length checks run only when a message is wanted; the silent check made on a click
  // elsewhere tests only the required and two-part rules.
  if (message) {
    // A fixed-length note needs exactly MaxLength characters once anything is typed: MaxLength 6
    // with 4 typed fails, while an empty field passes this test.
    if (note->IsLengthReq() && glyphs >= 1 && (SInt32)glyphs != maxLength) {
      std::string text = Format(Localized("FixedLength"), (int)maxLength);
      *message = Format(std::string("%s: %s"), title.c_str(), text.c_str());
      return false;
    }
    SInt32 limit = NoteShownLimit(note, NotesModel());
    if (limit > 0 && length > (size_t)limit) {
      *message = Format(Localized(glyphs > (UInt32)limit ? "LimitChars" : "LimitBytes"), title.c_str(), (int)limit);
      return false;
    }
    // Fewer characters than the minimum fail, though an empty field passes this test.
    if (glyphs >= 1 && (SInt32)glyphs < minLength) {
      std::string format = Localized("This field must contain between %d and %d characters.");
      // An English format is used when no localized one is found.
      if (format.empty()) format = "This field must contain between %d and %d characters.";
      std::string text = Format(format, (int)minLength, (int)maxLength);
      *message = Format(std::string("%s: %s"), title.c_str(), text.c_str());
      return false;
    }
  }
  if (note->IsRequired() && glyphs == 0) {
    if (message) *message = Format(Localized("NotBlank"), title.c_str());
    return false;
  }
  // For a two-part note the whole text must pass the wrapper's range check.
  if (note->IsTwoCharFields()) {
    char text[kEditPasswordBufferSize];
    field->getText(text, sizeof text);
    if (!wrapper->checkRangeValues(text)) {
      if (message) *message = Format(Localized("BadRange"), title.c_str());
      return false;
    }
  }
  return true;
}

bool UI_JobNotesBrowser::checkRangeControl(UI_EditControl* field, bool post) {
  ZKIRange* range = field ? field->range() : nullptr;
  if (!range || !range->control()) return true;
  char text[kEditPasswordBufferSize];
  field->getText(text, sizeof text);
  if (RangeTextIsNumber(text)) {
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    // Values outside 32 bits are refused before the option sees them; acceptableValue decides the
    // rest.
    if (value >= -0x7FFFFFFFLL - 1 && value <= 0x7FFFFFFFLL && range->acceptableValue((long)value)) return true;
  }
  // Posting the warning is optional, but the beep always sounds on failure.
  if (post) {
    PPDXRangeControl* control = range->control();
    PostMessage(Format(Localized("Range:Bad Range data"), Title(field).c_str(), (long)control->MinVal(),
                       (long)control->MaxVal(), (long)control->Increment())
                    .c_str());
  }
  SysBeep(5);
  return false;
}

bool UI_JobNotesBrowser::IsValidKey(PPDXJobNote* note, UniChar key) {
  bool valid = false;
  // Without a note every key passes, except the control characters below.
  if (!note) {
    valid = true;
  } else if (note->IsLCD()) {
    valid = IsDigit(key) || IsLetter(key) || key == '_' || key == ',' || key == '-' || key == '.' || key == ' ';
  } else if (note->IsAnyText()) {
    valid = true;
  } else {
    // Otherwise the key must belong to one of the note's character classes. Comma and space
    // separators are off for decimal notes, which take digits, comma and period.
    valid = (note->IsMultiComma() && key == ',' && !note->IsDecimal()) ||
            (note->IsMultiSpace() && key == ' ' && !note->IsDecimal()) || (note->IsHyphen() && key == '-') ||
            (note->IsNumeric() && IsDigit(key)) || (note->IsAlpha() && IsLetter(key)) ||
            (note->IsNegative() && key == '-') || (note->IsSpace() && key == ' ') ||
            (note->IsDecimal() && (IsDigit(key) || key == ',' || key == '.'));
  }
  // No control character ever enters a text.
  if (key < 0x20 || key == 0x7F) valid = false;
  // The refusal is remembered for keyboardWarningErrors, which clears it.
  if (!valid) mKeyRefused = true;
  return valid;
}

std::string UI_JobNotesBrowser::keyboardWarningErrors(UI_EditControl* field, UniChar key) {
  ZKIJobNote* wrapper = field ? field->note() : nullptr;
  PPDXJobNote* note = wrapper ? wrapper->note() : nullptr;
  if (!note) return std::string();
  std::string title = Title(field);
  std::string message;
  if (mKeyRefused) {
    // The wording depends on the note's classes; a refusal in none of these cases gives no key
    // message.
    if (note->IsLCD() || note->IsDecimal() || (note->IsAlpha() && note->IsNumeric()))
      message = Format(Localized("KeyNotValid"), title.c_str());
    else if (note->IsNumeric() && !IsDigit(key))
      message = Format(Localized("NumbersOnly"), title.c_str());
    else if (note->IsAlpha() && !IsLetter(key))
      message = Format(Localized("AlphaOnly"), title.c_str());
    else if (key < 0x20 || key == 0x7F)
      message = Format(Localized("KeyNotValid"), title.c_str());
  }
  // The refusal flag is consumed here.
  mKeyRefused = false;
  SInt32 maxLength = note->MaxLength();
  // A fixed-length note appends the fixed-length text to a key message, or names the maximum
  // alone. Other notes name the limit only once the field holds as many characters as it allows.
  if (note->IsLengthReq()) {
    if (message.empty())
      message += Format(Localized("MaxCharsLimit"), title.c_str(), (int)maxLength);
    else if (!(note->IsNumeric() && !IsDigit(key)))
      message += Format(Localized("FixedLength"), (int)maxLength);
  } else if (SInt32 limit = NoteShownLimit(note, NotesModel());
             limit != 0 && field->getGlyphCount() >= NoteGlyphLimit(note, NotesModel())) {
    if (message.empty())
      message += Format(Localized("LimitChars"), title.c_str(), (int)limit);
    else
      message += Format(Localized("MaxChars"), (int)limit);
  }
  return message;
}

std::string UI_JobNotesBrowser::sendWarning(UI_EditControl* field) {
  ZKIPPD* model = NotesModel();
  // "MacStandard" is the name shown when the model names no encoding.
  char const* encoding = model && model->LanguageEncoding() ? model->LanguageEncoding() : "MacStandard";
  return Format(Localized("NotInEncoding"), Title(field).c_str(), encoding);
}

bool UI_JobNotesBrowser::CompletesPair(UI_EditControl* field) {
  SInt16 start = 0, end = 0;
  field->getEditSelection(start, end);
  CFStringRef text = field->copyText();
  if (!text) return false;
  // True only when the caret has no selection and sits right after a high surrogate, so the typed
  // low surrogate finishes a pair.
  bool pair = start == end && start > 0 && start <= CFStringGetLength(text);
  if (pair) {
    pair = CFStringIsSurrogateHighCharacter(CFStringGetCharacterAtIndex(text, start - 1));
  }
  CFRelease(text);
  return pair;
}

bool UI_JobNotesBrowser::KeyFitsJob(UI_EditControl* field, UniChar key, SInt16 start, SInt16 end) {
  ZKIJobNote* wrapper = field ? field->note() : nullptr;
  if (!wrapper || !wrapper->note()) return true;
  CFStringRef text = field->copyText();
  CFMutableStringRef after = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text ? text : CFSTR(""));
  if (text) CFRelease(text);
  if (!after) return true;
  CFIndex length = CFStringGetLength(after);
  // The selection is clamped to the text and ordered, then replaced by the key, so the test runs
  // on the text as it would be: selection 2..5 of "abcdefg" with 'x' gives "abxfg".
  CFIndex from = std::min<CFIndex>(std::max<SInt16>(std::min(start, end), 0), length);
  CFIndex to = std::min<CFIndex>(std::max<SInt16>(std::max(start, end), 0), length);
  CFStringRef typed = CFStringCreateWithCharacters(kCFAllocatorDefault, &key, 1);
  if (typed) {
    CFStringReplace(after, CFRangeMake(from, to - from), typed);
    CFRelease(typed);
  }
  size_t bytes = wrapper->sendByteCount(after, NotesModel());
  CFRelease(after);
  // The job bytes are compared against the note's limit.
  return bytes <= NoteGlyphLimit(wrapper->note(), NotesModel());
}

bool UI_JobNotesBrowser::KeyKeepsRangeReachable(UI_EditControl* field, UniChar key, SInt16 start, SInt16 end) {
  ZKIRange* range = field ? field->range() : nullptr;
  if (!range || !range->control()) return true;
  char buffer[kEditPasswordBufferSize];
  field->getText(buffer, sizeof buffer);
  std::string text = buffer;
  // The same clamping applies, here as byte offsets into the text in the system encoding.
  size_t from = start < 0 ? 0 : std::min((size_t)start, text.size());
  size_t to = end < 0 ? 0 : std::min((size_t)end, text.size());
  if (to < from) std::swap(from, to);
  // The head gets the typed key; the tail is the text after the selection.
  std::string head = text.substr(0, from) + (char)key;
  return RangeTextCanReach(head, text.substr(to), (long)range->control()->MinVal(), (long)range->control()->MaxVal());
}

std::string UI_JobNotesBrowser::rangeLimitsWarning(UI_EditControl* field) {
  ZKIRange* range = field ? field->range() : nullptr;
  if (!range || !range->control()) return std::string();
  PPDXRangeControl* control = range->control();
  return Format(Localized("Range:Bad Range data"), Title(field).c_str(), (long)control->MinVal(),
                (long)control->MaxVal(), (long)control->Increment());
}

std::string UI_JobNotesBrowser::rangeKeyWarning(UI_EditControl* field, UniChar key) {
  ZKIRange* range = field ? field->range() : nullptr;
  if (!range || !range->control()) return std::string();
  // A refused digit is reported with the characters message, given a count of 32.
  if (IsDigit(key)) return Format(Localized("MaxChars"), 32);
  if (key == kTabCharCode) {
    // A Tab on an empty range field beeps here as well as naming the limits.
    SysBeep(5);
    return rangeLimitsWarning(field);
  }
  // Anything else, letters or a minus when the minimum is not negative, gets the numbers-only
  // message.
  return Format(Localized("NumbersOnly"), Title(field).c_str());
}

// ---- Message area ----------------------------------------------------------------------

void UI_JobNotesBrowser::AttachMessage_UI(UI_MessageBox* message) {
  mMessage = message;
  // The message area is drawn as soon as it is attached.
  if (mMessage) mMessage->draw();
}

void UI_JobNotesBrowser::PostMessage(char const* text) {
  // Without a message area or a text nothing is posted.
  if (mMessage && text) mMessage->post(text);
}

void UI_JobNotesBrowser::ClearMessage() {
  if (mMessage) mMessage->clear();
}

// ---- Events ----------------------------------------------------------------------------

OSStatus UI_JobNotesBrowser::EditFieldEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  // The user data is the field; the table is reached through it.
  UI_EditControl* field = static_cast<UI_EditControl*>(userData);
  if (!field || !field->table()) return eventNotHandledErr;
  return field->table()->HandleFieldEvent(field, callRef, event);
}

OSStatus UI_JobNotesBrowser::HandleFieldEvent(UI_EditControl* field, EventHandlerCallRef, EventRef event) {
  // Paste commands are refused with a beep, while other commands go on down the chain.
  if (GetEventClass(event) == kEventClassCommand) {
    HICommand command = {};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr &&
        command.commandID == kHICommandPaste) {
      SysBeep(1);
      return noErr;
    }
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassTextInput) return eventNotHandledErr;
  if (!mFields || !mFields->first()) return eventNotHandledErr;
  // A key while no field is being edited starts the editing in the first
  // row, and goes there.
  if (!mCurrent) {
    // If row 1 cannot be made current the key is swallowed; if the key arrived at another field it
    // is sent again to row 1's control and swallowed here.
    if (!setCurrentEditControl(FieldAtRow(1), false) || !mCurrent) return noErr;
    if (mCurrent != field) {
      if (mCurrent->control()) SendEventToEventTarget(event, GetControlEventTarget(mCurrent->control()));
      return noErr;
    }
  }
  UniChar key = 0;
  // Only the first UTF-16 unit of the text is examined.
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof key, nullptr, &key) !=
      noErr)
    return eventNotHandledErr;
  // The second half of a character beyond 16 bits (a surrogate pair) goes
  // with its first half: taken when that was taken, else refused too, and
  // the reason the first half gave stays shown.
  if (CFStringIsSurrogateLowCharacter(key)) {
    // eventNotHandledErr lets the control take the key and noErr swallows it; this holds for every
    // return below.
    if (CompletesPair(field)) return eventNotHandledErr;
    SysBeep(5);
    return noErr;
  }
  mKeyRefused = false;
  // The message is cleared for each new key.
  ClearMessage();

  UInt32 modifiers = 0;
  EventRef raw = nullptr;
  // The modifiers come from the raw keyboard event and stay 0 without one.
  if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr,
                        &raw) == noErr &&
      raw)
    GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);

  if (key == kTabCharCode) {
    // An empty range field cannot be left by Tab; Shift+Tab moves backwards.
    if (field->range() && field->getTextLen() == 0) {
      PostMessage(rangeKeyWarning(field, key).c_str());
      return noErr;
    }
    tabEditControl((modifiers & shiftKey) != 0);
    return noErr;
  }
  // Command-V is refused like a paste.
  if ((modifiers & cmdKey) && (key == 'v' || key == 'V')) {
    SysBeep(5);
    return noErr;
  }
  switch (key) {
    // Editing and navigation keys pass unchecked.
    case kBackspaceCharCode:
    case kDeleteCharCode:
    case kReturnCharCode:
    case kEnterCharCode:
    case kEscapeCharCode:
    case kLeftArrowCharCode:
    case kRightArrowCharCode:
    case kUpArrowCharCode:
    case kDownArrowCharCode:
      return eventNotHandledErr;
    default:
      break;
  }

  SInt16 start = 0, end = 0;
  field->getEditSelection(start, end);
  // With a selection the key replaces text, so the full-field test does not apply.
  bool selection = start != end;
  bool passes = false;
  std::string warning;
  if (ZKIJobNote* wrapper = field->note()) {
    PPDXJobNote* note = wrapper->note();
    bool valid = IsValidKey(note, key);
    // A note is full once its characters reach the note's limit.
    bool full = !selection && field->getGlyphCount() >= NoteGlyphLimit(note, NotesModel());
    passes = valid && !full;
    if (!passes) {
      warning = keyboardWarningErrors(field, key);
    } else if (!wrapper->canSend(&key, 1, NotesModel())) {
      // The field holds only what the job gets.
      passes = false;
      // The key cannot be sent in the job's encoding.
      warning = sendWarning(field);
    } else if (!KeyFitsJob(field, key, start, end)) {
      passes = false;
      // The key is valid but would push the job bytes over the limit.
      warning = Format(Localized("LimitBytes"), Title(field).c_str(), (int)NoteGlyphLimit(note, NotesModel()));
    }
  } else if (ZKIRange* range = field->range()) {
    // A range field is full when its characters exceed kRangeFieldGlyphLimit; only digits pass,
    // and a minus only when the minimum is below zero.
    bool full = !selection && field->getGlyphCount() > kRangeFieldGlyphLimit;
    bool negative = range->control() && range->control()->MinVal() < 0;
    passes = !full && (IsDigit(key) || (key == '-' && negative));
    if (!passes) {
      warning = rangeKeyWarning(field, key);
    } else if (!KeyKeepsRangeReachable(field, key, start, end)) {
      // No more typing could bring the value within the limits: the field
      // never shows a number the job would not get.
      passes = false;
      warning = rangeLimitsWarning(field);
    }
  } else {
    return eventNotHandledErr;
  }
  if (passes) return eventNotHandledErr;
  if (!warning.empty()) PostMessage(warning.c_str());
  SysBeep(5);
  return noErr;
}

OSStatus UI_JobNotesBrowser::TableEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  // Only control clicks are handled here.
  UI_JobNotesBrowser* self = static_cast<UI_JobNotesBrowser*>(userData);
  if (!self || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlClick)
    return eventNotHandledErr;
  return self->HandleTableClick(callRef, event);
}

OSStatus UI_JobNotesBrowser::HandleTableClick(EventHandlerCallRef callRef, EventRef event) {
  ClearMessage();
  // The click state is reset before the rest of the chain runs.
  mClickedItem = 0;
  mClickRefused = false;
  mWindowSwallowed = false;
  mInClick = true;
  // The rest of the chain: the window's checks, then the click itself,
  // which asks about the row it hits.
  OSStatus result = CallNextEventHandler(callRef, event);
  mInClick = false;
  // This is null when the click hit no row.
  UI_EditControl* clicked = FieldOf(mClickedItem);
  if (mClickRefused) {
    // Swallowed: the field being edited stays.
    mClickRefused = false;
    mWindowSwallowed = false;
    return noErr;
  }
  if (clicked) {
    // A click on another row makes that field current; the leave check already ran in
    // ItemAskedSelectable.
    if (clicked != mCurrent) setCurrentEditControl(clicked, false);
  } else if (!mWindowSwallowed && mCurrent) {
    // A click elsewhere in the table ends the editing when the field passes.
    bool passes = mCurrent->note() ? checkRequiredJobNote(mCurrent, nullptr) : checkRangeControl(mCurrent, false);
    if (passes) {
      mCurrent->Activate(false);
      UpdateEditControl(mCurrent);
      mCurrent = nullptr;
    }
  }
  mWindowSwallowed = false;
  // An unhandled result from the rest of the chain is reported as handled.
  return result == eventNotHandledErr ? noErr : result;
}

OSStatus UI_JobNotesBrowser::WindowEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  UI_JobNotesBrowser* self = static_cast<UI_JobNotesBrowser*>(userData);
  if (!self) return eventNotHandledErr;
  return self->HandleWindowEvent(callRef, event);
}

OSStatus UI_JobNotesBrowser::HandleWindowEvent(EventHandlerCallRef, EventRef event) {
  if (GetEventClass(event) == kEventClassCommand) {
    HICommand command = {};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    // Of the command events, only OK and one other command ID are examined, and the rest pass.
    if (command.commandID != kHICommandOK && command.commandID != ZKI_FOURCC('s', 'w', 'i', 'n'))
      return eventNotHandledErr;
  }
  ControlRef control = nullptr;
  // Events without a control as their direct object pass.
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                        &control) != noErr ||
      !control)
    return eventNotHandledErr;
  // Nothing is checked when the table is hidden or no field is current.
  if (!mBrowser || !IsControlVisible(mBrowser) || !mCurrent) return eventNotHandledErr;
  UInt32 command = 0;
  GetControlCommandID(control, &command);
  // The cancel control passes unchecked.
  if (command == kJobNotesCancelCommand) return eventNotHandledErr;
  // An empty range field keeps the focus, and the event is swallowed.
  if (mCurrent->range() && mCurrent->getTextLen() == 0) {
    PostMessage(rangeKeyWarning(mCurrent, kTabCharCode).c_str());
    mWindowSwallowed = true;
    return noErr;
  }
  // A click on the current field itself passes.
  if (control == mCurrent->control()) return eventNotHandledErr;
  bool passes = true;
  std::string message;
  if (mCurrent->note()) {
    passes = checkRequiredJobNote(mCurrent, &message);
  } else if (mCurrent->range()) {
    passes = checkRangeControl(mCurrent, true);
  }
  if (passes) return eventNotHandledErr;
  if (!message.empty()) PostMessage(message.c_str());
  SysBeep(1);
  // mWindowSwallowed tells HandleTableClick that this click was stopped, so the editing does not
  // end.
  mWindowSwallowed = true;
  return noErr;
}
