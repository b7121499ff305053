// The entries of the mixed-media list: a page range printed with its own
// media settings, an inserted blank page, or a front or back cover. Every
// entry holds the PPD options the PPD marks for its kind (by a word of their
// *%ZKIFlags list) and the value chosen for each: -1 leaves the option as
// the document has it, a popup's value is the 1-based index of its option,
// a boolean's value is 1 for False and 2 for True.
//
// Entries save and restore themselves as pairs of CFString key and value
// through a callback, so the same code serves the presets in the print
// settings and the cache kept while the mixed-media window is open.
#pragma once

#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

class PPDXControl;
class ZKIPPD;

typedef SInt32 QBDataModelType;
enum : SInt32 {
  kQBBaseModelType = 1,
  kQBPageRangeModelType = 2,
  kQBBlankModelType = 3,
  kQBCoverModelType = 4
};

// The value of an option left at document default; the answer of
// GetControlValue outside the values.
enum : SInt32 { kQBDocumentDefault = -1, kQBNoValue = -2 };
// The end of a single page.
enum : SInt32 { kQBSinglePage = -5 };

// Where a blank page goes.
typedef SInt32 QBBlankWhere;
enum : SInt32 { kQBBlankBefore = 1, kQBBlankAfter = 2 };

// The flag words of the entry kinds.
#define kQBPageRangeFlag "Quilbo"
#define kQBBlankFlag "QBInsertion"
#define kQBCoverFlag "QBCover"

// Key/value callbacks. A writer answers 0 when the pair was stored. A reader
// answers 0 with the value (a retained CFString the caller releases, or null
// when there is none), non-zero when nothing can be read.
typedef SInt16 (*QBWriteProc)(CFStringRef key, CFStringRef value);
typedef SInt16 (*QBReadProc)(CFStringRef key, CFStringRef& value);

// A pair of texts: a PPD keyword and an option keyword.
struct QBField {
  std::string key;
  std::string value;
};

// Helpers shared by the pane's code: UTF-8 text of a CFString (the empty
// text for null), a new CFString from UTF-8 text, the text cut to at most
// `limit` bytes without splitting a character, and a PPD C string (system
// encoding) as UTF-8.
std::string QBUTF8(CFStringRef string);
CFStringRef QBCreateCFString(std::string const& text);
std::string QBLimit(std::string const& text, size_t limit);
std::string QBPPDText(char const* text);
// The localized string of the pane's table through the main controller, as
// UTF-8 cut to `limit` bytes; the key itself without a controller.
std::string QBLocalized(char const* key, size_t limit = 255);
// A text of the host application's own tables (not the pane's), as UTF-8
// cut to `limit` bytes; the key itself when there is none.
std::string QBMainBundleText(char const* key, size_t limit = 255);
// A number as "%d" writes it.
std::string QBDecimal(long value);

// Summary lines: appends the title and the value to the two arrays, as a
// pair, when both are there (for the texts: when neither is empty).
void QBAppendSummaryLine(CFMutableArrayRef titles, CFMutableArrayRef values, CFStringRef title, CFStringRef value);
void QBAppendSummaryLine(CFMutableArrayRef titles, CFMutableArrayRef values, std::string const& title,
                         std::string const& value);

// The position in a popup's option list that a stored value stands for: a
// value of 0 (restored from missing data) stands for the first option.
inline SInt32 QBOptionPosition(SInt32 value) { return value < 1 ? 1 : value; }
// The option keyword a value chooses for a popup or boolean option: the
// popup's option at QBOptionPosition(value), "True" for a boolean's 2 and
// "False" otherwise; the empty text for a value below 0 (document default),
// a missing option or another kind of control.
std::string QBSelectionKeyword(PPDXControl* option, SInt32 value);

class QBDataModel {
 public:
  QBDataModel();
  explicit QBDataModel(ZKIPPD* ppd);
  virtual ~QBDataModel();

  QBDataModel(QBDataModel const&) = delete;
  QBDataModel& operator=(QBDataModel const&) = delete;

  // A new entry of the same kind with the same values (owned by the caller).
  virtual QBDataModel* Duplicate() = 0;
  virtual void SetPPD(ZKIPPD* ppd);
  // The popup and boolean controls of the model whose flags hold the kind's
  // word, in the model's order; the values are emptied.
  virtual void LoadPPDControlArray();
  virtual SInt32 GetNumPPDControls() const;
  virtual SInt32 GetNumSavedValues() const;
  virtual PPDXControl* GetPPDControl(SInt32 index) const;
  // values[index], or -2 outside the values.
  virtual SInt32 GetControlValue(SInt32 index) const;
  // Ignored outside the controls; the values are filled up with 0 first.
  virtual void SetControlValue(SInt32 index, SInt32 value);
  // Appends this entry's values to the other entry's values.
  virtual void CopyControlSettings(QBDataModel* other);
  virtual void GetAllValues(std::vector<QBField>& fields);
  // The control's PPD keyword, without its '*' when strip is true.
  virtual std::string GetControlName(SInt32 index, bool strip) const;
  // The option keyword of the choice ("True"/"False" for booleans).
  virtual std::string GetControlSelection(SInt32 index) const;
  // The user-visible text of the choice.
  virtual std::string GetControlSelectionDisplayName(SInt32 index) const;
  virtual std::string GetPageRange();
  virtual void SetPageRange(std::string const& text);
  virtual QBDataModelType GetDataType() const;
  virtual void SetControlValue(std::vector<QBField> const& fields);
  // True for an option with a stored value other than document default.
  virtual bool ShouldSaveValue(SInt32 index) const;
  virtual SInt16 Serialize(QBWriteProc writer, std::string const& prefix);
  virtual SInt16 GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values);
  virtual SInt16 Restore(QBReadProc reader, std::string const& prefix);

  std::vector<SInt32> const& Values() const { return mValues; }

 protected:
  QBDataModelType mType;
  char const* mFlagGroup;
  ZKIPPD* mPPD;  // not owned
  std::vector<PPDXControl*> mControls;
  std::string mPageRange;
  std::vector<SInt32> mValues;
};

class QBPageData {
 public:
  QBPageData() : mStart(kQBSinglePage), mEnd(kQBSinglePage) {}
  QBPageData(SInt32 start, SInt32 end) : mStart(start), mEnd(end) {}
  virtual ~QBPageData() {}
  // A single page (its end is -5).
  virtual bool isRangeSpecifier() const { return mEnd == kQBSinglePage; }
  SInt32 Start() const { return mStart; }
  SInt32 End() const { return mEnd; }

 private:
  SInt32 mStart;
  SInt32 mEnd;
};

class QBPageRangeModel : public QBDataModel {
 public:
  explicit QBPageRangeModel(ZKIPPD* ppd);
  ~QBPageRangeModel() override;

  QBDataModel* Duplicate() override;
  std::string GetPageRange() override;
  SInt16 Serialize(QBWriteProc writer, std::string const& prefix) override;
  SInt16 GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;
  SInt16 Restore(QBReadProc reader, std::string const& prefix) override;

  virtual void AppendPage(SInt32 page);
  virtual void AppendPageRange(SInt32 start, SInt32 end);
  virtual void ClearAllPages();
  // The number of single pages, and of ranges.
  virtual SInt32 GetNumPages() const;
  virtual SInt32 GetNumPageRanges() const;
  // The n-th (from 0) single page, -5 when there is none.
  virtual SInt32 GetNthPage(SInt32 n) const;
  // The n-th (from 0) range; false when there is none.
  virtual bool GetNthPageRange(SInt32 n, SInt32& start, SInt32& end) const;

  // The pages joined by ",": a single page as its number, a range as start
  // "-" end.
  std::string GetOuputText() const;
  std::vector<QBPageData*> const& Pages() const { return mPages; }

 private:
  std::vector<QBPageData*> mPages;
};

class QBBlankModel : public QBDataModel {
 public:
  enum { kPageNumSize = 64 };

  explicit QBBlankModel(ZKIPPD* ppd);
  ~QBBlankModel() override;

  QBDataModel* Duplicate() override;
  // The text shown in the entry table: like the output text, with "1" and
  // "-1" shown as the localized first and last page.
  std::string GetPageRange() override;
  SInt16 Serialize(QBWriteProc writer, std::string const& prefix) override;
  SInt16 GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;
  SInt16 Restore(QBReadProc reader, std::string const& prefix) override;

  virtual void SaveSettings() {}
  // "^" before the page text for a page before, after it for a page after.
  virtual std::string GetOuputText() const;

  // The page text: "1" the first page, "-1" the last page, else a page
  // number as typed; cut to 63 bytes.
  void SetBlankPageNum(std::string const& text);
  // Only 0 to 2 are taken.
  void SetWhereBlankPage(QBBlankWhere where);
  std::string BlankPageNum() const { return mPageNum; }
  QBBlankWhere BlankPageLocation() const { return mWhere; }
  // Whether the entry names a page at all: a page text of nothing (or of
  // blanks only) says nowhere to insert the blank page.
  bool HasPage() const { return NamesPage(mPageNum); }
  static bool NamesPage(std::string const& text);

 private:
  // The page with "^" on the side the blank page goes to.
  std::string Placed(std::string const& page) const;
  // The page as the user reads it: "1" and "-1" as the localized first and
  // last page.
  std::string ShownPageNum() const;

  std::string mPageNum;
  QBBlankWhere mWhere;
};

class QBCoverModel : public QBDataModel {
 public:
  explicit QBCoverModel(ZKIPPD* ppd);
  ~QBCoverModel() override;

  QBDataModel* Duplicate() override;
  SInt16 Serialize(QBWriteProc writer, std::string const& prefix) override;
  SInt16 GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;
  SInt16 Restore(QBReadProc reader, std::string const& prefix) override;

  // The page text becomes the localized "Front" or "Back".
  virtual void MakeFront();
  virtual void MakeBack();
  virtual bool isFrontCover() const { return mFront; }

 private:
  bool mFront;
};

// Key/value helpers of the serializers: writes the integer or text under
// prefix + suffix; reads the value under prefix + suffix (found false when
// there is none).
SInt16 QBWriteInt(QBWriteProc writer, std::string const& key, long value);
SInt16 QBWriteText(QBWriteProc writer, std::string const& key, std::string const& value);
SInt16 QBReadText(QBReadProc reader, std::string const& key, std::string& value, bool& found);
SInt16 QBReadInt(QBReadProc reader, std::string const& key, SInt32& value, bool& found);
