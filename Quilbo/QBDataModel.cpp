/*
 * Holds the option values, page texts and saved-settings round trip for the entries of a
 * mixed-media job. The text helpers convert between CFStrings, UTF-8 std::strings and PPD text,
 * and read or write one key through procs the caller supplies. QBDataModel keeps the popup and
 * boolean PPD options that carry its flag group in mControls, and their stored values in mValues,
 * index for index. The page-range, blank and cover models each pick a flag group, reload that list
 * in their constructors, and extend Duplicate, Serialize, Restore and GetSummaryText, each calling
 * the base version.
 */
#include "QBDataModel.h"

#include <cstdio>
#include <cstring>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "PPDItemWrappers.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "QBMainEntryController.h"
#include "ZKIPPD.h"

namespace {

// Limits of the texts read back from saved settings.
const size_t kPageRangeTextLimit = 499;
const size_t kCoverTextLimit = 99;

// The highest value an option can take: its number of choices (a boolean's
// 2 stands for True).
SInt32 HighestValue(PPDXControl* control) {
  if (!control) return 0;
  // A popup's highest value is its item count, so a popup with four choices allows stored values
  // up to 4.
  if (control->Type() == kPopupControl) return static_cast<SInt32>(static_cast<PPDXPopupControl*>(control)->ItemCount());
  if (control->Type() == kBooleanControl) return 2;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text helpers

std::string QBUTF8(CFStringRef string) {
  // A null string gives an empty text.
  if (!string) return std::string();
  CFIndex length = CFStringGetLength(string);
  // The buffer takes the worst-case UTF-8 size plus one byte for the terminator; after conversion
  // it is cut back at the first NUL to the real length.
  CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
  std::string text(static_cast<size_t>(size), '\0');
  // A failed conversion gives an empty text rather than a partial one.
  if (!CFStringGetCString(string, &text[0], size, kCFStringEncodingUTF8)) return std::string();
  text.resize(strlen(text.c_str()));
  return text;
}

CFStringRef QBCreateCFString(std::string const& text) {
  // Text that is not valid UTF-8 is read again as Mac Roman; the caller owns and releases the
  // result, which may still be null.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
  if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingMacRoman);
  return string;
}

std::string QBLimit(std::string const& text, size_t limit) {
  if (text.size() <= limit) return text;
  // Example: "abcé" (é is the two bytes C3 A9) with limit 4: text[4] is A9, a continuation byte,
  // so end steps back to 3 and the result is "abc".
  size_t end = limit;
  // Never end inside a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string QBPPDText(char const* text) {
  if (!text || !text[0]) return std::string();
  // PPD strings are taken in the system encoding, falling back to Mac Roman; if both conversions
  // fail, QBUTF8's null case yields an empty text.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
  if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  std::string utf8 = QBUTF8(string);
  if (string) CFRelease(string);
  return utf8;
}

std::string QBLocalized(char const* key, size_t limit) {
  QBMainEntryController* controller = gTheMainController;
  // Without the main controller, the key itself, cut to limit, stands as the text.
  if (!controller) return QBLimit(key, limit);
  CFStringRef cfKey = QBCreateCFString(key);
  CFStringRef localized = cfKey ? controller->GetPluginLocalizedString(cfKey) : nullptr;
  // When no localization comes back, the key is used; the localized string is released here, so
  // the controller hands over a reference the caller owns.
  std::string text = localized ? QBUTF8(localized) : std::string(key);
  if (localized) CFRelease(localized);
  if (cfKey) CFRelease(cfKey);
  return QBLimit(text, limit);
}

std::string QBMainBundleText(char const* key, size_t limit) {
  CFStringRef cfKey = QBCreateCFString(key);
  // If the key cannot become a CFString, it is returned whole, without the limit.
  if (!cfKey) return key;
  std::string text = key;
  if (CFBundleRef main = CFBundleGetMainBundle()) {
    // CFBundleCopyLocalizedString returns the key when the table has no entry, so a missing
    // translation is also cut to limit; without a main bundle the key stays uncut.
    CFStringRef localized = CFBundleCopyLocalizedString(main, cfKey, cfKey, nullptr);
    if (localized) {
      text = QBLimit(QBUTF8(localized), limit);
      CFRelease(localized);
    }
  }
  CFRelease(cfKey);
  return text;
}

std::string QBDecimal(long value) {
  char text[32];
  // 32 bytes hold any long in decimal with its sign.
  snprintf(text, sizeof text, "%ld", value);
  return text;
}

void QBAppendSummaryLine(CFMutableArrayRef titles, CFMutableArrayRef values, CFStringRef title, CFStringRef value) {
  // A line is added only when both arrays and both texts exist, so titles and values stay paired
  // index for index.
  if (!titles || !values || !title || !value) return;
  CFArrayAppendValue(titles, title);
  CFArrayAppendValue(values, value);
}

void QBAppendSummaryLine(CFMutableArrayRef titles, CFMutableArrayRef values, std::string const& title,
                         std::string const& value) {
  // An empty title or value drops the line, so an option whose display name could not be found
  // shows nothing.
  if (!titles || !values || title.empty() || value.empty()) return;
  CFStringRef t = QBCreateCFString(title);
  CFStringRef v = QBCreateCFString(value);
  QBAppendSummaryLine(titles, values, t, v);
  if (t) CFRelease(t);
  if (v) CFRelease(v);
}

std::string QBSelectionKeyword(PPDXControl* option, SInt32 value) {
  // A negative value gives an empty keyword.
  if (!option || value < 0) return std::string();
  if (option->Type() == kPopupControl) {
    QuilboPPDItem item(option);
    char const* keyword = item.getNthKeyword(QBOptionPosition(value));
    return keyword ? keyword : std::string();
  }
  // Booleans store 2 for True; any other value, such as 1, reads as False.
  if (option->Type() == kBooleanControl) return value == 2 ? "True" : "False";
  return std::string();
}

SInt16 QBWriteInt(QBWriteProc writer, std::string const& key, long value) {
  return QBWriteText(writer, key, QBDecimal(value));
}

SInt16 QBWriteText(QBWriteProc writer, std::string const& key, std::string const& value) {
  // Returns -1 when there is no writer or when a key or value cannot become a CFString; otherwise
  // it returns the writer's own result.
  if (!writer) return -1;
  CFStringRef k = QBCreateCFString(key);
  CFStringRef v = QBCreateCFString(value);
  SInt16 result = (k && v) ? writer(k, v) : SInt16(-1);
  if (k) CFRelease(k);
  if (v) CFRelease(v);
  return result;
}

SInt16 QBReadText(QBReadProc reader, std::string const& key, std::string& value, bool& found) {
  // found starts false, so every early return reports the key as missing.
  found = false;
  if (!reader) return -1;
  CFStringRef k = QBCreateCFString(key);
  if (!k) return -1;
  CFStringRef v = nullptr;
  SInt16 result = reader(k, v);
  CFRelease(k);
  // The reader hands back a reference that is released here, whatever the result.
  if (v) {
    // Saved settings are input: a value of another type counts as missing.
    if (result == 0 && CFGetTypeID(v) == CFStringGetTypeID()) {
      value = QBUTF8(v);
      found = true;
    }
    CFRelease(v);
  }
  return result;
}

SInt16 QBReadInt(QBReadProc reader, std::string const& key, SInt32& value, bool& found) {
  std::string text;
  SInt16 result = QBReadText(reader, key, text, found);
  if (found) {
    CFStringRef string = QBCreateCFString(text);
    // CFStringGetIntValue gives 0 for text that is not a number, so a garbled value reads as 0
    // with found still true.
    value = string ? CFStringGetIntValue(string) : 0;
    if (string) CFRelease(string);
  }
  return result;
}

// ---------------------------------------------------------------------------
// QBDataModel

QBDataModel::QBDataModel() : mType(kQBBaseModelType), mFlagGroup(kQBPageRangeFlag), mPPD(nullptr) {}

// The base model starts with the page-range flag group; subclasses set their own group and reload
// the list.
QBDataModel::QBDataModel(ZKIPPD* ppd) : mType(kQBBaseModelType), mFlagGroup(kQBPageRangeFlag), mPPD(ppd) {}

QBDataModel::~QBDataModel() {}

void QBDataModel::SetPPD(ZKIPPD* ppd) {
  // Switching PPD rebuilds the option list at once, which also drops all stored values.
  mPPD = ppd;
  LoadPPDControlArray();
}

void QBDataModel::LoadPPDControlArray() {
  // Without a PPD, the previous lists are kept unchanged.
  if (!mPPD) return;
  // Values are cleared together with the options because the two are matched by index; a leftover
  // value would belong to a different option.
  mControls.clear();
  mValues.clear();
  PPDXControls* controls = mPPD->GetControls();
  if (!controls) return;
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = static_cast<PPDXControl*>(*it);
    if (!control) continue;
    if (control->Type() != kPopupControl && control->Type() != kBooleanControl) continue;
    // Only options carrying this model's flag group are kept, in the PPD's order.
    if (control->FindControlFlag(mFlagGroup)) mControls.push_back(control);
  }
}

SInt32 QBDataModel::GetNumPPDControls() const { return static_cast<SInt32>(mControls.size()); }

SInt32 QBDataModel::GetNumSavedValues() const { return static_cast<SInt32>(mValues.size()); }

PPDXControl* QBDataModel::GetPPDControl(SInt32 index) const {
  // Out-of-range indexes give null, which the keyword and display helpers turn into empty text.
  if (index < 0 || index >= GetNumPPDControls()) return nullptr;
  return mControls[static_cast<size_t>(index)];
}

SInt32 QBDataModel::GetControlValue(SInt32 index) const {
  // Indexes with no stored value yet, including those past the end of a short mValues, give
  // kQBNoValue.
  if (index < 0 || index >= GetNumSavedValues()) return kQBNoValue;
  return mValues[static_cast<size_t>(index)];
}

void QBDataModel::SetControlValue(SInt32 index, SInt32 value) {
  if (index < 0 || index >= GetNumPPDControls()) return;
  // Gaps are filled with 0: with two stored values, setting index 4 grows mValues to five and
  // leaves indexes 2 and 3 at 0. An index with no option is ignored.
  if (mValues.size() < static_cast<size_t>(index) + 1) mValues.resize(static_cast<size_t>(index) + 1, 0);
  mValues[static_cast<size_t>(index)] = value;
}

void QBDataModel::CopyControlSettings(QBDataModel* other) {
  if (!other || other == this) return;
  // Values are appended to the other model's list, so they land at the same indexes only when that
  // list is empty, as it is for the fresh copy made in Duplicate.
  other->mValues.insert(other->mValues.end(), mValues.begin(), mValues.end());
}

void QBDataModel::GetAllValues(std::vector<QBField>& fields) {
  // Appends one keyword-and-selection pair per option without clearing fields first.
  for (SInt32 i = 0; i < GetNumPPDControls(); ++i) fields.push_back({GetControlName(i, false), GetControlSelection(i)});
}

std::string QBDataModel::GetControlName(SInt32 index, bool strip) const {
  PPDXControl* control = GetPPDControl(index);
  char const* keyword = control ? control->Keyword() : nullptr;
  if (!keyword) return std::string();
  // strip drops the keyword's first character; an empty keyword stays empty.
  if (strip && keyword[0]) ++keyword;
  return keyword;
}

std::string QBDataModel::GetControlSelection(SInt32 index) const {
  return QBSelectionKeyword(GetPPDControl(index), GetControlValue(index));
}

std::string QBDataModel::GetControlSelectionDisplayName(SInt32 index) const {
  PPDXControl* control = GetPPDControl(index);
  if (!control) return std::string();
  SInt32 value = GetControlValue(index);
  // A negative stored value shows a localized placeholder, worded by whether the controller's
  // output format is kQBOutputPreserve.
  if (value < 0) {
    QBMainEntryController* controller = gTheMainController;
    bool preserve = controller && controller->GetOutputFormat() == kQBOutputPreserve;
    return QBLocalized(preserve ? "Preserve Document Setting" : "Document Default");
  }
  if (control->Type() == kPopupControl) {
    PPDXPopupControl* popup = static_cast<PPDXPopupControl*>(control);
    QuilboPPDItem item(control);
    SInt32 position = QBOptionPosition(value);
    char const* option = item.getNthKeyword(position);
    if (!option) return std::string();
    // The PPD's localized option name comes first; otherwise the option's item name from the PPD
    // is converted from its system encoding.
    if (CFStringRef name = popup->GetKeywordCFLocalName(option)) return QBUTF8(name);
    return QBPPDText(item.getNthItemName(position));
  }
  if (control->Type() == kBooleanControl) {
    PPDXBooleanControl* boolean = static_cast<PPDXBooleanControl*>(control);
    // Boolean display text follows the same 2-is-True rule as QBSelectionKeyword.
    return QBPPDText(value == 2 ? boolean->TrueDisplayText() : boolean->FalseDisplayText());
  }
  return std::string();
}

// The base model returns the stored text; QBPageRangeModel and QBBlankModel build theirs from
// their own fields instead.
std::string QBDataModel::GetPageRange() { return mPageRange; }

void QBDataModel::SetPageRange(std::string const& text) { mPageRange = text; }

QBDataModelType QBDataModel::GetDataType() const { return mType; }

void QBDataModel::SetControlValue(std::vector<QBField> const& fields) {
  // Each field is checked against every option, so a keyword shared by two options sets both;
  // fields with no matching keyword are skipped.
  for (QBField const& field : fields) {
    for (SInt32 i = 0; i < GetNumPPDControls(); ++i) {
      PPDXControl* control = GetPPDControl(i);
      if (!control->Keyword() || field.key != control->Keyword()) continue;
      if (control->Type() == kPopupControl) {
        QuilboPPDItem item(control);
        // A result of 0 or less for an unknown option keyword leaves both the PPD item and the
        // stored value unchanged.
        long position = item.getValueByKeyword(field.value.c_str());
        if (position > 0) {
          item.setValue(position);
          SetControlValue(i, static_cast<SInt32>(position));
        }
      } else if (control->Type() == kBooleanControl) {
        // Only the exact text "True" turns the option on; the PPD control and the stored value (2
        // for on, 1 for off) change together.
        bool on = field.value == "True";
        static_cast<PPDXBooleanControl*>(control)->SetValue(on);
        SetControlValue(i, on ? 2 : 1);
      }
    }
  }
}

bool QBDataModel::ShouldSaveValue(SInt32 index) const {
  // An option without a stored value has nothing to send.
  return index >= 0 && index < GetNumPPDControls() && index < GetNumSavedValues() &&
         GetControlValue(index) != kQBDocumentDefault;
}

SInt16 QBDataModel::Serialize(QBWriteProc writer, std::string const& prefix) {
  // Keys take the form prefix + ".ControlValue." + keyword, so prefix "P" and keyword "K" give
  // "P.ControlValue.K"; only the result of the last write is returned.
  SInt16 result = QBWriteInt(writer, prefix + ".DataModelArraySize", GetNumSavedValues());
  for (SInt32 i = 0; i < GetNumSavedValues(); ++i) {
    std::string keyword = GetControlName(i, false);
    result = QBWriteInt(writer, prefix + ".ControlValue." + keyword, mValues[static_cast<size_t>(i)]);
  }
  result = QBWriteText(writer, prefix + ".PageRangeString", mPageRange);
  return result;
}

SInt16 QBDataModel::Restore(QBReadProc reader, std::string const& prefix) {
  // An empty option list is loaded first, so values can be matched by name.
  if (mControls.empty()) LoadPPDControlArray();
  mValues.clear();
  SInt16 result = 0;
  // Values are read per current option by keyword, not by the saved count, so mValues ends up
  // exactly as long as mControls.
  for (SInt32 i = 0; i < GetNumPPDControls(); ++i) {
    SInt32 value = 0;
    bool found = false;
    result = QBReadInt(reader, prefix + ".ControlValue." + GetControlName(i, false), value, found);
    // A missing key reads as 0 before the range check.
    if (!found) value = 0;
    // A value the option cannot take (damaged settings, or an option list
    // that has since changed) leaves the option at the document default.
    if (value < kQBDocumentDefault || value > HighestValue(GetPPDControl(i))) value = kQBDocumentDefault;
    mValues.push_back(value);
  }
  std::string text;
  bool found = false;
  result = QBReadText(reader, prefix + ".PageRangeString", text, found);
  // A saved page text replaces the current one only when present, kept to kPageRangeTextLimit
  // bytes on a character boundary.
  if (found) mPageRange = QBLimit(text, kPageRangeTextLimit);
  return result;
}

SInt16 QBDataModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  for (SInt32 i = 0; i < GetNumPPDControls(); ++i) {
    PPDXControl* control = GetPPDControl(i);
    // Adds one line per option, pairing its user name with the shown selection;
    // QBAppendSummaryLine drops a line whose display name is empty.
    QBAppendSummaryLine(titles, values, QBUTF8(control->CFStringUserName()), GetControlSelectionDisplayName(i));
  }
  return 0;
}

// ---------------------------------------------------------------------------
// QBPageRangeModel

QBPageRangeModel::QBPageRangeModel(ZKIPPD* ppd) : QBDataModel(ppd) {
  // The type and flag group are set before loading, because LoadPPDControlArray filters by
  // mFlagGroup.
  mType = kQBPageRangeModelType;
  mFlagGroup = kQBPageRangeFlag;
  LoadPPDControlArray();
}

// The model owns its page entries and deletes them.
QBPageRangeModel::~QBPageRangeModel() { ClearAllPages(); }

QBDataModel* QBPageRangeModel::Duplicate() {
  // The caller owns the returned copy; it shares the PPD but gets its own values and page entries.
  QBPageRangeModel* copy = new QBPageRangeModel(mPPD);
  CopyControlSettings(copy);
  // Each entry is copied with its stored start and end, so a single page's marker end carries over
  // unchanged.
  for (QBPageData* page : mPages) copy->AppendPageRange(page->Start(), page->End());
  return copy;
}

// The page text is rebuilt from the entries each time rather than taken from mPageRange.
std::string QBPageRangeModel::GetPageRange() { return GetOuputText(); }

void QBPageRangeModel::AppendPage(SInt32 page) { mPages.push_back(new QBPageData(page, kQBSinglePage)); }

void QBPageRangeModel::AppendPageRange(SInt32 start, SInt32 end) { mPages.push_back(new QBPageData(start, end)); }

void QBPageRangeModel::ClearAllPages() {
  for (QBPageData* page : mPages) delete page;
  mPages.clear();
}

SInt32 QBPageRangeModel::GetNumPages() const {
  // Counts the entries for which isRangeSpecifier() is true, which GetOuputText writes as a lone
  // page number.
  SInt32 count = 0;
  for (QBPageData* page : mPages)
    if (page->isRangeSpecifier()) ++count;
  return count;
}

SInt32 QBPageRangeModel::GetNumPageRanges() const {
  // Counts the other entries, which GetOuputText writes as start-end.
  SInt32 count = 0;
  for (QBPageData* page : mPages)
    if (!page->isRangeSpecifier()) ++count;
  return count;
}

SInt32 QBPageRangeModel::GetNthPage(SInt32 n) const {
  for (QBPageData* page : mPages) {
    if (!page->isRangeSpecifier()) continue;
    // n counts from 0 among the lone-page entries only; when there are too few, kQBSinglePage
    // comes back.
    if (n-- == 0) return page->Start();
  }
  return kQBSinglePage;
}

bool QBPageRangeModel::GetNthPageRange(SInt32 n, SInt32& start, SInt32& end) const {
  for (QBPageData* page : mPages) {
    if (page->isRangeSpecifier()) continue;
    // n counts from 0 among the start-end entries; false leaves start and end untouched.
    if (n-- == 0) {
      start = page->Start();
      end = page->End();
      return true;
    }
  }
  return false;
}

std::string QBPageRangeModel::GetOuputText() const {
  std::string text;
  for (size_t i = 0; i < mPages.size(); ++i) {
    // Example: a lone page 3 followed by a range from 5 to 7 gives "3,5-7"; no entries give an
    // empty text.
    if (i) text += ",";
    text += QBDecimal(mPages[i]->Start());
    if (!mPages[i]->isRangeSpecifier()) text += "-" + QBDecimal(mPages[i]->End());
  }
  return text;
}

SInt16 QBPageRangeModel::Serialize(QBWriteProc writer, std::string const& prefix) {
  SInt16 result = QBDataModel::Serialize(writer, prefix);
  // A failed base write stops before the page entries are written.
  if (result != 0) return result;
  result = QBWriteInt(writer, prefix + ".PageRangeArraySize", static_cast<long>(mPages.size()));
  // Entries are written as start and end keys numbered from 0, and writing stops at the first
  // nonzero result.
  for (size_t i = 0; i < mPages.size() && result == 0; ++i) {
    std::string n = QBDecimal(static_cast<long>(i));
    result = QBWriteInt(writer, prefix + ".PageRangeStart." + n, mPages[i]->Start());
    if (result == 0) result = QBWriteInt(writer, prefix + ".PageRangeEnd." + n, mPages[i]->End());
  }
  return result;
}

SInt16 QBPageRangeModel::Restore(QBReadProc reader, std::string const& prefix) {
  // The base result is replaced by the result of reading the count below.
  SInt16 result = QBDataModel::Restore(reader, prefix);
  // Old entries go before reading; a missing count leaves count at 0 and the model with no pages.
  ClearAllPages();
  SInt32 count = 0;
  bool found = false;
  result = QBReadInt(reader, prefix + ".PageRangeArraySize", count, found);
  // The pages end at the first one whose start or end is missing, so that
  // a damaged count cannot make up pages.
  for (SInt32 i = 0; i < count && result == 0; ++i) {
    std::string n = QBDecimal(i);
    SInt32 start = 0, end = 0;
    bool haveStart = false, haveEnd = false;
    result = QBReadInt(reader, prefix + ".PageRangeStart." + n, start, haveStart);
    if (result == 0) result = QBReadInt(reader, prefix + ".PageRangeEnd." + n, end, haveEnd);
    if (result != 0 || !haveStart || !haveEnd) break;
    // Every restored entry goes through AppendPageRange with both stored numbers, so a single
    // page's marker end stays as saved.
    AppendPageRange(start, end);
  }
  return result;
}

SInt16 QBPageRangeModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  std::string begin = QBMainBundleText("Beginning of Range:");
  std::string end = QBMainBundleText("End of Range:");
  for (QBPageData* page : mPages) {
    QBAppendSummaryLine(titles, values, begin, QBDecimal(page->Start()));
    // A single page ends where it begins; its stored end is only a marker.
    QBAppendSummaryLine(titles, values, end, QBDecimal(page->isRangeSpecifier() ? page->Start() : page->End()));
  }
  // The option lines follow the page lines.
  return QBDataModel::GetSummaryText(titles, values);
}

// ---------------------------------------------------------------------------
// QBBlankModel

QBBlankModel::QBBlankModel(ZKIPPD* ppd) : QBDataModel(ppd), mPageNum("1"), mWhere(kQBBlankAfter) {
  // The type and flag group are set before the option list is reloaded, because it filters by
  // mFlagGroup; the page number starts at "1" with the blank after it.
  mType = kQBBlankModelType;
  mFlagGroup = kQBBlankFlag;
  LoadPPDControlArray();
}

QBBlankModel::~QBBlankModel() {}

QBDataModel* QBBlankModel::Duplicate() {
  QBBlankModel* copy = new QBBlankModel(mPPD);
  CopyControlSettings(copy);
  copy->SetBlankPageNum(mPageNum);
  copy->SetWhereBlankPage(mWhere);
  return copy;
}

// The page text is kept to kPageNumSize - 1 bytes on a character boundary.
void QBBlankModel::SetBlankPageNum(std::string const& text) { mPageNum = QBLimit(text, kPageNumSize - 1); }

void QBBlankModel::SetWhereBlankPage(QBBlankWhere where) {
  // Positions outside 0 to 2 are ignored, so damaged settings leave the current position.
  if (where >= 0 && where <= 2) mWhere = where;
}

// True when the text has any character other than spaces and tabs.
bool QBBlankModel::NamesPage(std::string const& text) { return text.find_first_not_of(" \t") != std::string::npos; }

std::string QBBlankModel::Placed(std::string const& page) const {
  // A caret marks the side of the page the blank goes on: page "3" gives "^3" before and "3^"
  // after, and the third position leaves the page bare.
  if (mWhere == kQBBlankBefore) return "^" + page;
  if (mWhere == kQBBlankAfter) return page + "^";
  return page;
}

std::string QBBlankModel::ShownPageNum() const {
  // Only the exact texts "1" and "-1" are shown as the localized first and last page.
  if (mPageNum == "1") return QBLocalized("First Page");
  if (mPageNum == "-1") return QBLocalized("Last Page");
  return mPageNum;
}

// The output keeps the raw page number, while GetPageRange uses the shown one, e.g. "First Page^"
// for page 1 with the blank after.
std::string QBBlankModel::GetOuputText() const { return Placed(mPageNum); }

std::string QBBlankModel::GetPageRange() { return Placed(ShownPageNum()); }

SInt16 QBBlankModel::Serialize(QBWriteProc writer, std::string const& prefix) {
  SInt16 result = QBDataModel::Serialize(writer, prefix);
  // Only the result of the last write is returned.
  result = QBWriteText(writer, prefix + ".BlankPageNumber", mPageNum);
  result = QBWriteInt(writer, prefix + ".blankWhere", mWhere);
  return result;
}

SInt16 QBBlankModel::Restore(QBReadProc reader, std::string const& prefix) {
  SInt16 result = QBDataModel::Restore(reader, prefix);
  std::string text;
  bool found = false;
  result = QBReadText(reader, prefix + ".BlankPageNumber", text, found);
  // Restored values pass through the same limits as the setters.
  if (found) SetBlankPageNum(text);
  SInt32 where = 0;
  result = QBReadInt(reader, prefix + ".blankWhere", where, found);
  if (found) SetWhereBlankPage(where);
  return result;
}

SInt16 QBBlankModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  QBAppendSummaryLine(titles, values, QBLocalized("Blank Location:"),
                      QBLocalized(mWhere == kQBBlankBefore ? "Before" : "After"));
  QBAppendSummaryLine(titles, values, QBLocalized("Page Number:"), ShownPageNum());
  return QBDataModel::GetSummaryText(titles, values);
}

// ---------------------------------------------------------------------------
// QBCoverModel

QBCoverModel::QBCoverModel(ZKIPPD* ppd) : QBDataModel(ppd), mFront(false) {
  // The cover starts as a back cover, with its label left to MakeFront or MakeBack.
  mType = kQBCoverModelType;
  mFlagGroup = kQBCoverFlag;
  LoadPPDControlArray();
}

QBCoverModel::~QBCoverModel() {}

QBDataModel* QBCoverModel::Duplicate() {
  QBCoverModel* copy = new QBCoverModel(mPPD);
  CopyControlSettings(copy);
  if (mFront)
    copy->MakeFront();
  else
    copy->MakeBack();
  return copy;
}

void QBCoverModel::MakeFront() {
  mFront = true;
  // The label doubles as the entry's page text and is saved by the base Serialize.
  mPageRange = QBLocalized("Front", kCoverTextLimit);
}

void QBCoverModel::MakeBack() {
  mFront = false;
  mPageRange = QBLocalized("Back", kCoverTextLimit);
}

SInt16 QBCoverModel::Serialize(QBWriteProc writer, std::string const& prefix) {
  SInt16 result = QBDataModel::Serialize(writer, prefix);
  result = QBWriteInt(writer, prefix + ".isFrontCover", mFront ? 1 : 0);
  return result;
}

SInt16 QBCoverModel::Restore(QBReadProc reader, std::string const& prefix) {
  SInt16 result = QBDataModel::Restore(reader, prefix);
  SInt32 front = 0;
  bool found = false;
  result = QBReadInt(reader, prefix + ".isFrontCover", front, found);
  // Only mFront is restored here; the label comes back with the page text read by the base
  // Restore.
  if (found) mFront = front != 0;
  return result;
}

SInt16 QBCoverModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  QBAppendSummaryLine(titles, values, QBLocalized("Cover Location:"), QBLocalized(mFront ? "Front" : "Back"));
  return QBDataModel::GetSummaryText(titles, values);
}
