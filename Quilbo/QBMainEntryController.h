// The controller of the mixed-media entries: it owns the ordered list of
// entries (a removed entry leaves an empty slot until the list is rebuilt
// from saved settings), the chapter-start string and the finish-separately
// flag; it opens and closes the mixed-media window, reports the window's end
// through a completion callback, saves and restores the whole set as
// key/value pairs, gives the summary lines, looks up the pane's localized
// strings and produces the mixed-media PostScript text.
#pragma once

#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "QBDataModel.h"

class ZKIPPD;
class QBMainViewController;
class QBViewController;

// 1: PPD feature blocks; any other value: bare key=value lines; 2 also makes
// the popups offer "Preserve Document Setting".
typedef SInt32 QBOutputFormat;
enum : SInt32 { kQBOutputFeatureBlocks = 1, kQBOutputPreserve = 2 };

typedef void (*QBCompletionProc)(void* userData, UInt8 result);
typedef SInt16 (*QBConstraintCheckProc)(QBDataModel* model, std::vector<QBField> const& fields, void* userData);
typedef SInt16 (*QBConstraintSetProc)(QBDataModel* set, void* userData);
struct qbConstraintsStruct {
  QBConstraintCheckProc check;
  QBConstraintSetProc createSet;
  QBConstraintSetProc deleteSet;
};

// The result byte of the window's end.
enum : UInt8 { kQBResultCancel = 0, kQBResultOK = 1 };

class QBMainEntryController {
 public:
  QBMainEntryController();
  QBMainEntryController(ZKIPPD* ppd, QBOutputFormat format, CFBundleRef bundle);
  virtual ~QBMainEntryController();

  QBMainEntryController(QBMainEntryController const&) = delete;
  QBMainEntryController& operator=(QBMainEntryController const&) = delete;

  virtual void SetPPDManager(ZKIPPD* ppd) { mPPD = ppd; }
  ZKIPPD* GetPPDManager() const { return mPPD; }
  virtual void SetOutputFormat(QBOutputFormat format) { mOutputFormat = format; }
  virtual QBOutputFormat GetOutputFormat() const { return mOutputFormat; }
  virtual void SetServerIPAddress(std::string const& address) { mServerAddress = address; }
  virtual void SetConstraintCallback(qbConstraintsStruct const& callbacks, void* userData);
  virtual std::string GetServerIPAddress() const { return mServerAddress; }
  virtual void SetChaptersString(std::string const& chapters);
  virtual std::string GetChaptersString() const { return mChapters; }
  virtual void SetBundle(CFBundleRef bundle) { mBundle = bundle; }
  virtual CFBundleRef GetBundleRef() const { return mBundle; }
  // The string of the table "QBLocalizable" (a new CFString; the key itself
  // when the table has none).
  virtual CFStringRef GetPluginLocalizedString(CFStringRef key) const;
  virtual void SetCompletionCallback(QBCompletionProc proc, void* userData);
  virtual void SetFinishingSeperate(UInt8 flag) { mFinishSeparately = flag; }
  // Set only when it equals 1.
  virtual UInt8 GetFinishingSeperate() const { return mFinishSeparately; }
  // Opens the mixed-media window with the entries (nothing when it is open
  // already); 0, or -108 when its controller cannot be made.
  virtual OSStatus OpenUI();
  virtual void CloseUI();
  virtual SInt32 GetItemIndex(QBDataModel* model) const;
  // The mixed-media text (output format 1: feature blocks).
  virtual std::string GetCompleteOutput();
  virtual SInt16 SaveSettings(QBWriteProc writer, std::string const& prefix);
  virtual SInt16 RestoreSettings(QBReadProc reader, std::string const& prefix);
  virtual SInt16 GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values);
  virtual SInt16 SerializeOnePageRange(QBDataModel* model, QBWriteProc writer, std::string const& prefix);
  virtual SInt16 SerializeOneBlank(QBDataModel* model, QBWriteProc writer, std::string const& prefix);
  virtual SInt16 SerializeOneCover(QBDataModel* model, QBWriteProc writer, std::string const& prefix);
  // Takes the entry (ownership passes) as a new slot; the new slot count.
  virtual SInt32 AddRange(QBDataModel* model);
  virtual QBDataModel* GetNthRange(SInt32 index) const;
  // Deletes the entry and leaves its slot empty; 1, or 0 outside the slots.
  virtual SInt32 RemoveRange(SInt32 index);
  // A cell of the window's table: column -1 the entry's page text, else an
  // option column's text for the entry.
  virtual std::string GetCellString(SInt32 row, SInt32 column) const;
  virtual SInt16 CreateNewConstraintSet(QBDataModel* set);
  virtual SInt16 DeleteConstraintSet(QBDataModel* set);
  virtual SInt16 CheckPPDChoice(std::vector<QBField> const& fields, QBViewController* view);
  virtual void GetAllValuesInSet(QBDataModel* set, std::vector<QBField>& fields);
  virtual void SetTheseQBValues(QBDataModel* set, std::vector<QBField> const& fields);
  virtual void CallCompletionRoutine(UInt8 result);
  // Live entries, and slots (removed ones included).
  virtual SInt32 GetNumRanges() const;
  virtual SInt32 GetQBArraySize() const;
  virtual std::string GetFinishing();
  virtual std::string GetOneBlanksOutput(QBBlankModel* model, SInt32 index);
  virtual std::string GetOneCoversOutput(QBCoverModel* model, SInt32 index);
  virtual std::string GetOnePageRangeOuput(QBPageRangeModel* model, SInt32 index);
  virtual std::string GetChaptersOuput();
  virtual std::string GetStartString() const;
  virtual std::string GetEndString() const;
  virtual std::string GetSeperatorString() const;
  // The position of the column's option in an entry's own options: the set
  // bits of the mask among bits 0 to column, less 1.
  virtual SInt32 ConvertGlobalToModelIndex(SInt32 column, UInt32 mask) const;

  // The option columns of the entry table: every popup or boolean option of
  // the model flagged for one of the kinds (a popup whose default is "None"
  // gets none), and each kind's mask of them.
  static std::vector<class PPDXControl*> OptionColumns(ZKIPPD* ppd);
  static UInt32 ColumnMask(ZKIPPD* ppd, QBDataModelType type);

  QBMainViewController* MainView() const { return mMainView; }

 private:
  // One output line: START key SEPARATOR value "\n" END.
  std::string Line(std::string const& key, std::string const& value) const;
  // The *RangeProp lines of entry n: one per option not left at the
  // document default, numbered by the option's position from `first`.
  std::string PropertyLines(QBDataModel* model, std::string const& n, SInt32 first) const;
  // A new entry of the saved type name, null for an unknown one.
  QBDataModel* NewEntryOfType(std::string const& type) const;
  void ClearEntries();

  QBOutputFormat mOutputFormat;
  ZKIPPD* mPPD;  // not owned
  QBMainViewController* mMainView;
  QBCompletionProc mCompletion;
  qbConstraintsStruct mConstraints;
  void* mCompletionData;
  void* mConstraintData;
  std::string mChapters;
  std::string mServerAddress;
  UInt8 mFinishSeparately;
  CFBundleRef mBundle;
  std::vector<QBDataModel*> mEntries;
  QBViewController* mChecking;
  // The controllers alive, in the order they were built.
  QBMainEntryController* mOlder;
  QBMainEntryController* mNewer;
};

// The controller the entries and windows reach: the last one built of those
// not yet destroyed.
extern QBMainEntryController* gTheMainController;
