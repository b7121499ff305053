/*
 * Owns the entries of the mixed-media list and turns them into saved key/value pairs, summary
 * lines and the text sent to the printer. Entries live in mEntries as owned pointers; a removed
 * entry leaves a null slot, so the indices of the others and the rows of the view controller that
 * shows them do not move. Counts that are saved or shown skip the null slots, while the view is
 * sized by the slot count. Controllers form a chain with the newest in gTheMainController, which
 * the shared helpers reach. Each output line is written either as a feature block or as key=value,
 * depending on the output format.
 */
#include "QBMainEntryController.h"

#include <new>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "QBViewControllers.h"
#include "ZKIPPD.h"

// The controller the pane's helpers reach, such as QBLocalized. Each new controller becomes it,
// and a controller being destroyed hands it back to an older one.
QBMainEntryController* gTheMainController = nullptr;

namespace {

// Saved entry counts beyond this are taken as damaged and cut.
const SInt32 kMaxSavedEntries = 1000;
// SetChaptersString cuts the chapter text to this many bytes through QBLimit, which does not split
// a character.
const size_t kChapterTextLimit = 998;

// Line breaks in a value would end the line early and let the rest pass as
// lines of their own: they become blanks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// The untranslated kind name that GetSummaryText localizes. The null answer for the base type or
// an unknown type makes the summary skip that entry.
char const* TypeName(QBDataModelType type) {
  switch (type) {
    case kQBPageRangeModelType:
      return "Page Range";
    case kQBBlankModelType:
      return "Blank";
    case kQBCoverModelType:
      return "Cover";
    default:
      return nullptr;
  }
}

// The flag word that marks a kind's options. The null answer for other types gives ColumnMask a
// mask of 0.
char const* FlagOf(QBDataModelType type) {
  switch (type) {
    case kQBPageRangeModelType:
      return kQBPageRangeFlag;
    case kQBBlankModelType:
      return kQBBlankFlag;
    case kQBCoverModelType:
      return kQBCoverFlag;
    default:
      return nullptr;
  }
}

}  // namespace

// Links itself in as the newest controller: mOlder takes the previous global, and that
// controller's mNewer points back here.
QBMainEntryController::QBMainEntryController()
    : mOutputFormat(kQBOutputFeatureBlocks),
      mPPD(nullptr),
      mMainView(nullptr),
      mCompletion(nullptr),
      mConstraints{nullptr, nullptr, nullptr},
      mCompletionData(nullptr),
      mConstraintData(nullptr),
      mFinishSeparately(0),
      mBundle(nullptr),
      mChecking(nullptr),
      mOlder(gTheMainController),
      mNewer(nullptr) {
  if (mOlder) mOlder->mNewer = this;
  gTheMainController = this;
}

// Delegates to the default constructor first, so the chain link is made exactly once.
QBMainEntryController::QBMainEntryController(ZKIPPD* ppd, QBOutputFormat format, CFBundleRef bundle)
    : QBMainEntryController() {
  mPPD = ppd;
  mOutputFormat = format;
  mBundle = bundle;
}

QBMainEntryController::~QBMainEntryController() {
  // The view and its editors refer to the entries, so the view is deleted while those entries
  // still exist.
  CloseUI();
  ClearEntries();
  // The newest controller still alive stays the one reached: another pane's
  // controller built later, or else the one built before this.
  if (mNewer)
    mNewer->mOlder = mOlder;
  else
    gTheMainController = mOlder;
  // Unlinks this controller from its older neighbour as well, so neither neighbour keeps a pointer
  // to it.
  if (mOlder) mOlder->mNewer = mNewer;
}

void QBMainEntryController::ClearEntries() {
  // Null slots left by RemoveRange are deleted too, and deleting a null pointer does nothing.
  for (QBDataModel* model : mEntries) delete model;
  mEntries.clear();
}

void QBMainEntryController::SetConstraintCallback(qbConstraintsStruct const& callbacks, void* userData) {
  mConstraints = callbacks;
  mConstraintData = userData;
}

void QBMainEntryController::SetChaptersString(std::string const& chapters) {
  mChapters = QBLimit(chapters, kChapterTextLimit);
}

// The caller releases the answer in both cases: CFBundleCopyLocalizedString returns a copy, and
// the key is retained to match.
CFStringRef QBMainEntryController::GetPluginLocalizedString(CFStringRef key) const {
  if (!key) return nullptr;
  if (mBundle) return CFBundleCopyLocalizedString(mBundle, key, key, CFSTR("QBLocalizable"));
  CFRetain(key);
  return key;
}

void QBMainEntryController::SetCompletionCallback(QBCompletionProc proc, void* userData) {
  mCompletion = proc;
  mCompletionData = userData;
}

OSStatus QBMainEntryController::OpenUI() {
  // Opening a view that is already open does nothing. The new view is stored in mMainView before
  // its own OpenUI runs, so CloseUI can delete it if that fails.
  if (mMainView) return noErr;  // already open
  QBMainViewController* view = new (std::nothrow) QBMainViewController(this, mBundle);
  if (!view) return memFullErr;
  mMainView = view;
  if (view->OpenUI() != noErr) {
    CloseUI();
    return noErr;
  }
  // The view gets the number of slots, null ones included, so its rows line up with slot indices.
  view->Restore(GetQBArraySize());
  return noErr;
}

void QBMainEntryController::CloseUI() {
  // mMainView is cleared before the delete, so code reached while the view is destroyed finds no
  // view.
  QBMainViewController* view = mMainView;
  mMainView = nullptr;
  delete view;
}

SInt32 QBMainEntryController::GetItemIndex(QBDataModel* model) const {
  // The answer is a slot index, -1 for null or for an entry not in the list.
  if (!model) return -1;
  for (size_t i = 0; i < mEntries.size(); ++i)
    if (mEntries[i] == model) return static_cast<SInt32>(i);
  return -1;
}

void QBMainEntryController::CallCompletionRoutine(UInt8 result) {
  if (mCompletion) mCompletion(mCompletionData, result);
}

// A null model is not added, and the answer is then the current slot count. Otherwise the new
// count is also the 1-based row number: with 3 slots, adding an entry answers 4 and calls
// AppendRow(4).
SInt32 QBMainEntryController::AddRange(QBDataModel* model) {
  if (!model) return GetQBArraySize();
  mEntries.push_back(model);
  SInt32 count = GetQBArraySize();
  if (mMainView) mMainView->AppendRow(static_cast<UInt32>(count));
  return count;
}

QBDataModel* QBMainEntryController::GetNthRange(SInt32 index) const {
  if (index < 0 || index >= GetQBArraySize()) return nullptr;
  return mEntries[static_cast<size_t>(index)];
}

// The slot is kept as null, so later entries keep their indices. The answer is 1 for any slot in
// range, even one already empty, and 0 outside the range.
SInt32 QBMainEntryController::RemoveRange(SInt32 index) {
  if (index < 0 || index >= GetQBArraySize()) return 0;
  QBDataModel*& slot = mEntries[static_cast<size_t>(index)];
  // An editor still open on the entry goes first.
  if (slot && mMainView) mMainView->CloseEditorsOf(slot);
  delete slot;
  slot = nullptr;
  return 1;
}

// Counts only the filled slots. With 4 slots and one removed, this answers 3 while GetQBArraySize
// answers 4.
SInt32 QBMainEntryController::GetNumRanges() const {
  SInt32 count = 0;
  for (QBDataModel* model : mEntries)
    if (model) ++count;
  return count;
}

SInt32 QBMainEntryController::GetQBArraySize() const { return static_cast<SInt32>(mEntries.size()); }

// The table's option columns, in the PPD's order: popup and boolean controls that carry any of the
// three kind flags. Popups whose default keyword is "None" are left out. A column number is a
// position in this list.
std::vector<PPDXControl*> QBMainEntryController::OptionColumns(ZKIPPD* ppd) {
  std::vector<PPDXControl*> columns;
  PPDXControls* controls = ppd ? ppd->GetControls() : nullptr;
  if (!controls) return columns;
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = static_cast<PPDXControl*>(*it);
    if (!control || (control->Type() != kPopupControl && control->Type() != kBooleanControl)) continue;
    if (!control->FindControlFlag(kQBPageRangeFlag) && !control->FindControlFlag(kQBCoverFlag) &&
        !control->FindControlFlag(kQBBlankFlag))
      continue;
    if (control->Type() == kPopupControl) {
      char const* byDefault = static_cast<PPDXPopupControl*>(control)->GetDefaultKeyword();
      if (byDefault && std::string(byDefault) == "None") continue;
    }
    columns.push_back(control);
  }
  return columns;
}

// Bit i is set when column i's option carries the kind's flag, and only the first 32 columns get
// bits. With columns A (Quilbo), B (QBCover) and C (both), the page range mask is 5 and the cover
// mask is 6.
UInt32 QBMainEntryController::ColumnMask(ZKIPPD* ppd, QBDataModelType type) {
  char const* flag = FlagOf(type);
  if (!flag) return 0;
  std::vector<PPDXControl*> columns = OptionColumns(ppd);
  UInt32 mask = 0;
  for (size_t i = 0; i < columns.size() && i < 32; ++i)
    if (columns[i]->FindControlFlag(flag)) mask |= UInt32(1) << i;
  return mask;
}

// Counts the set bits from bit 0 through the column's bit, less one. With mask 5 and column 2 the
// count is 2, giving 1. A column whose bit is clear gets the index of the set column before it, or
// -1 when there is none.
SInt32 QBMainEntryController::ConvertGlobalToModelIndex(SInt32 column, UInt32 mask) const {
  SInt32 count = 0;
  for (SInt32 bit = 0; bit <= column && bit < 32; ++bit)
    if (mask & (UInt32(1) << bit)) ++count;
  return count - 1;
}

std::string QBMainEntryController::GetCellString(SInt32 row, SInt32 column) const {
  QBDataModel* model = GetNthRange(row);
  if (!model) return std::string();
  // Column -1 is the entry's page text.
  if (column == -1) return model->GetPageRange();
  if (column < 0 || column >= 32) return std::string();
  UInt32 mask = ColumnMask(mPPD, model->GetDataType());
  if (!(mask & (UInt32(1) << column))) return std::string();
  // The column's option is looked up in the entry's own options: options
  // without a column ("None" by default) would shift a position counted
  // from the mask.
  std::vector<PPDXControl*> columns = OptionColumns(mPPD);
  PPDXControl* option = static_cast<size_t>(column) < columns.size() ? columns[static_cast<size_t>(column)] : nullptr;
  for (SInt32 k = 0; option && k < model->GetNumPPDControls(); ++k)
    if (model->GetPPDControl(k) == option) return model->GetControlSelectionDisplayName(k);
  return std::string();
}

SInt16 QBMainEntryController::CreateNewConstraintSet(QBDataModel* set) {
  return mConstraints.createSet ? mConstraints.createSet(set, mConstraintData) : 0;
}

SInt16 QBMainEntryController::DeleteConstraintSet(QBDataModel* set) {
  return mConstraints.deleteSet ? mConstraints.deleteSet(set, mConstraintData) : 0;
}

// While the callback runs, mChecking holds the view, so a call coming back in from the callback
// answers 0 without checking again. The answer is 1 otherwise, also when no check callback is set.
SInt16 QBMainEntryController::CheckPPDChoice(std::vector<QBField> const& fields, QBViewController* view) {
  if (mChecking) return 0;
  if (!mConstraints.check) return 1;
  mChecking = view;
  mConstraints.check(view ? view->getDataModel() : nullptr, fields, mConstraintData);
  mChecking = nullptr;
  return 1;
}

void QBMainEntryController::GetAllValuesInSet(QBDataModel* set, std::vector<QBField>& fields) {
  if (set) set->GetAllValues(fields);
}

void QBMainEntryController::SetTheseQBValues(QBDataModel* set, std::vector<QBField> const& fields) {
  if (set) set->SetControlValue(fields);
}

// ---------------------------------------------------------------------------
// Saved settings

SInt16 QBMainEntryController::SerializeOnePageRange(QBDataModel* model, QBWriteProc writer, std::string const& prefix) {
  // NewEntryOfType reads this ".Type" word back. Only the entry's own Serialize result is
  // returned.
  QBWriteText(writer, prefix + ".Type", "PageRangeModel");
  return model->Serialize(writer, prefix);
}

SInt16 QBMainEntryController::SerializeOneBlank(QBDataModel* model, QBWriteProc writer, std::string const& prefix) {
  QBWriteText(writer, prefix + ".Type", "Blank");
  return model->Serialize(writer, prefix);
}

SInt16 QBMainEntryController::SerializeOneCover(QBDataModel* model, QBWriteProc writer, std::string const& prefix) {
  QBWriteText(writer, prefix + ".Type", "Cover");
  return model->Serialize(writer, prefix);
}

// k counts only filled slots, so the keys run from 0 up to NumDataModels less one even after
// removals: slots [A, null, B] are saved as prefix.0 and prefix.1 with a count of 2. The result is
// that of the last write, and each write replaces the one before.
SInt16 QBMainEntryController::SaveSettings(QBWriteProc writer, std::string const& prefix) {
  SInt16 result = QBWriteInt(writer, prefix + ".NumDataModels", GetNumRanges());
  long k = 0;
  for (QBDataModel* model : mEntries) {
    if (!model) continue;
    std::string entry = prefix + "." + QBDecimal(k);
    switch (model->GetDataType()) {
      case kQBPageRangeModelType:
        result = SerializeOnePageRange(model, writer, entry);
        break;
      case kQBBlankModelType:
        result = SerializeOneBlank(model, writer, entry);
        break;
      case kQBCoverModelType:
        result = SerializeOneCover(model, writer, entry);
        break;
      default:
        break;
    }
    ++k;
  }
  result = QBWriteText(writer, prefix + ".ChapterString", mChapters);
  // Only a flag of exactly 1 is saved as 1. The key spellings here match those RestoreSettings
  // reads.
  result = QBWriteInt(writer, prefix + ".FinishSeperately", mFinishSeparately == 1 ? 1 : 0);
  return result;
}

// An unknown type word gives null, and RestoreSettings skips that entry.
QBDataModel* QBMainEntryController::NewEntryOfType(std::string const& type) const {
  if (type == "PageRangeModel") return new QBPageRangeModel(mPPD);
  if (type == "Blank") return new QBBlankModel(mPPD);
  if (type == "Cover") return new QBCoverModel(mPPD);
  return nullptr;
}

SInt16 QBMainEntryController::RestoreSettings(QBReadProc reader, std::string const& prefix) {
  // Editors and rows are removed before the entries they show are deleted.
  if (mMainView) {
    // Editors refer to the entries that go now.
    mMainView->CloseEditors();
    mMainView->RemoveAll();
  }
  ClearEntries();

  SInt32 count = 0;
  bool found = false;
  SInt16 result = QBReadInt(reader, prefix + ".NumDataModels", count, found);
  // A missing or negative count restores nothing, and a count over kMaxSavedEntries is cut to that
  // value.
  if (!found || count < 0) count = 0;
  if (count > kMaxSavedEntries) count = kMaxSavedEntries;
  for (SInt32 k = 0; k < count; ++k) {
    std::string entry = prefix + "." + QBDecimal(k);
    std::string type;
    result = QBReadText(reader, entry + ".Type", type, found);
    QBDataModel* model = found ? NewEntryOfType(type) : nullptr;
    // Entries with a missing or unknown type are dropped and the rest close up. With a count of 3
    // and entry 1 of type "Foo", two entries are restored. An entry is kept whatever its Restore
    // answers.
    if (!model) continue;
    result = model->Restore(reader, entry);
    mEntries.push_back(model);
  }

  std::string chapters;
  result = QBReadText(reader, prefix + ".ChapterString", chapters, found);
  // When a key is missing, the chapter text and the finishing flag keep their current values.
  if (found) SetChaptersString(chapters);
  SInt32 flag = 0;
  result = QBReadInt(reader, prefix + ".FinishSeperately", flag, found);
  if (found) mFinishSeparately = flag != 0 ? 1 : 0;

  if (mMainView) mMainView->Restore(GetQBArraySize());
  return result;
}

// Answers -1 when either array is missing. Each entry adds a title " <Item Number> n", where n is
// the slot index plus one so removed slots leave gaps, with the localized kind as its value, and
// then the entry's own lines. The loop stops at the first non-zero entry result, but the chapter
// and finishing lines are still added. The chapter line is left out when the chapter text is
// empty.
SInt16 QBMainEntryController::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  if (!titles || !values) return -1;
  SInt16 result = 0;
  std::string itemNumber = QBLocalized("Item Number");
  for (size_t i = 0; i < mEntries.size() && result == 0; ++i) {
    QBDataModel* model = mEntries[i];
    if (!model) continue;
    char const* kind = TypeName(model->GetDataType());
    if (!kind) continue;
    CFStringRef number = QBCreateCFString(itemNumber);
    CFStringRef title =
        number ? CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR(" %@ %d"), number, int(i + 1)) : nullptr;
    CFStringRef value = QBCreateCFString(QBLocalized(kind));
    QBAppendSummaryLine(titles, values, title, value);
    if (number) CFRelease(number);
    if (title) CFRelease(title);
    if (value) CFRelease(value);
    result = model->GetSummaryText(titles, values);
  }
  QBAppendSummaryLine(titles, values, QBLocalized("Chapter Starts:"), mChapters);
  QBAppendSummaryLine(titles, values, QBLocalized("Finish Seperately:"),
                      QBLocalized(mFinishSeparately == 1 ? "Yes" : "No"));
  return result;
}

// ---------------------------------------------------------------------------
// Output

std::string QBMainEntryController::GetStartString() const {
  // Feature blocks write "%%BeginFeature: *Chapters 5\n%%EndFeature\n"; the other format writes
  // "*Chapters=5\n".
  return mOutputFormat == kQBOutputFeatureBlocks ? "%%BeginFeature: " : "";
}

std::string QBMainEntryController::GetEndString() const {
  return mOutputFormat == kQBOutputFeatureBlocks ? "%%EndFeature\n" : "";
}

std::string QBMainEntryController::GetSeperatorString() const {
  return mOutputFormat == kQBOutputFeatureBlocks ? " " : "=";
}

std::string QBMainEntryController::Line(std::string const& key, std::string const& value) const {
  return GetStartString() + key + GetSeperatorString() + OneLine(value) + "\n" + GetEndString();
}

// Only a flag of exactly 1 prints True.
std::string QBMainEntryController::GetFinishing() {
  return Line("*SubsetFinishing", mFinishSeparately == 1 ? "True" : "False");
}

std::string QBMainEntryController::GetChaptersOuput() { return Line("*Chapters", mChapters); }

// Numbers are first + k, where k counts every option, skipped ones included. With n "2" and first
// 1, saving only options 0 and 2 prints *RangeProp2_1 and *RangeProp2_3, each valued
// "Keyword:Option" without the '*'.
std::string QBMainEntryController::PropertyLines(QBDataModel* model, std::string const& n, SInt32 first) const {
  std::string text;
  for (SInt32 k = 0; k < model->GetNumPPDControls(); ++k) {
    if (!model->ShouldSaveValue(k)) continue;
    text += Line("*RangeProp" + n + "_" + QBDecimal(first + k),
                 model->GetControlName(k, true) + ":" + model->GetControlSelection(k));
  }
  return text;
}

std::string QBMainEntryController::GetOnePageRangeOuput(QBPageRangeModel* model, SInt32 index) {
  // A range of no pages has nothing to print on its media.
  if (!model || model->Pages().empty()) return std::string();
  std::string n = QBDecimal(index);
  return Line("*RangeNum" + n, model->GetOuputText()) + PropertyLines(model, n, 0);
}

std::string QBMainEntryController::GetOneBlanksOutput(QBBlankModel* model, SInt32 index) {
  // A blank page before or after no page has nowhere to go.
  if (!model || !model->HasPage()) return std::string();
  std::string n = QBDecimal(index);
  // Property number 0 marks the insertion as blank, so the options are numbered from 1.
  return Line("*RangeNum" + n, model->GetOuputText()) + Line("*RangeProp" + n + "_0", "ZKQBInsType:Blank") +
         PropertyLines(model, n, 1);
}

std::string QBMainEntryController::GetOneCoversOutput(QBCoverModel* model, SInt32 index) {
  if (!model) return std::string();
  std::string n = QBDecimal(index);
  // "1" and "-1" are the first and last page, as in a blank page's text. The options are numbered
  // from 1 here too.
  return Line("*RangeNum" + n, model->isFrontCover() ? "1" : "-1") + PropertyLines(model, n, 1);
}

// The finishing and chapter lines always come first, the chapter line even when its text is empty.
// Entries are numbered by slot index, so removed slots and entries with nothing to print leave
// gaps in the RangeNum numbers.
std::string QBMainEntryController::GetCompleteOutput() {
  std::string text = GetFinishing();
  text += GetChaptersOuput();
  for (size_t i = 0; i < mEntries.size(); ++i) {
    QBDataModel* model = mEntries[i];
    if (!model) continue;
    SInt32 index = static_cast<SInt32>(i);
    switch (model->GetDataType()) {
      case kQBPageRangeModelType:
        text += GetOnePageRangeOuput(static_cast<QBPageRangeModel*>(model), index);
        break;
      case kQBBlankModelType:
        text += GetOneBlanksOutput(static_cast<QBBlankModel*>(model), index);
        break;
      case kQBCoverModelType:
        text += GetOneCoversOutput(static_cast<QBCoverModel*>(model), index);
        break;
      default:
        break;
    }
  }
  return text;
}
