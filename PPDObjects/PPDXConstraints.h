// Constraints between options, the intern table of their keywords and
// options, and the sorted index from control keyword to control.
#pragma once

#include <string>
#include <unordered_map>
#include <cstdio>
#include <utility>
#include <vector>

#include "CarbonCore/MacTypes.h"

class CString;
class PPDXControl;

// Short texts copied into blocks that never move (a few hundred a block),
// freed all together.
class TextBlocks {
 public:
  TextBlocks() = default;
  ~TextBlocks() { Clear(); }
  TextBlocks(const TextBlocks&) = delete;
  TextBlocks& operator=(const TextBlocks&) = delete;

  // Room for `bytes` more in the last block (a new block when it has not);
  // null when none can be had.
  char* Room(size_t bytes);
  // Gives back the last `bytes` the last Room handed out.
  void GiveBack(size_t bytes) { fBlockUsed -= bytes; }
  void Clear();

 private:
  std::vector<char*> fBlocks;  // malloc'd
  size_t fBlockUsed = 0;       // bytes of the last block in use
  size_t fBlockSize = 0;       // and its size
};

// Intern table: equal strings share one index, given in insertion order.
// The texts live in blocks that never move, found through a hash index of
// their positions: a string costs its bytes and under three slots (the
// index doubles when it is three quarters full), and a text found stays
// where it is while the table lives.
class CStringSoup {
 public:
  CStringSoup();
  virtual ~CStringSoup();

  CStringSoup(const CStringSoup&) = delete;
  CStringSoup& operator=(const CStringSoup&) = delete;

  // Index of an equal string, else of a new copy; -1 when no copy can be made.
  virtual long Insert(const char* text);
  // The string at an index; null when the index is out of range.
  virtual const char* Find(long index);
  // Index of an equal string, or -1.
  virtual long Find(const char* text);
  virtual void Clear();
  virtual long size();

 private:
  bool GrowIndex();

  TextBlocks fTexts;
  std::vector<const char*> fStrings;  // by index
  std::vector<UInt64> fSlots;         // by hash, open addressing (see the source)
};

typedef std::pair<SInt32, SInt32> ConstraintPair;  // (keyword index, option index)

class ItemConstraintList {
 public:
  explicit ItemConstraintList(SInt32 option = -1);
  ItemConstraintList(const ItemConstraintList&) = default;
  ItemConstraintList& operator=(const ItemConstraintList&) = default;

  ItemConstraintList& operator+=(const ItemConstraintList& other);
  long size() const { return (long)fPairs.size(); }
  const ConstraintPair& operator[](long index) const { return fPairs[(size_t)index]; }
  void insert(const ConstraintPair& pair) { fPairs.push_back(pair); }
  SInt32 Option() const { return fOption; }

 private:
  SInt32 fOption;
  std::vector<ConstraintPair> fPairs;
};

// A pair recorded under a keyword and option.
struct ConstraintEntry {
  SInt32 keyword;
  SInt32 option;
  ConstraintPair pair;
};

// The constraints (or requirements) of a model: every pair recorded under a
// keyword and option, in one array sorted by keyword, then option, then the
// order of insertion.
class ConstraintForest {
 public:
  ConstraintForest();
  ~ConstraintForest();

  ConstraintForest(const ConstraintForest&) = delete;
  ConstraintForest& operator=(const ConstraintForest&) = delete;

  void insert(long key1, long option1, long key2, long option2);
  void insert(long key1, long option1, const ConstraintPair& pair);
  // Sorts what was inserted and lets the spare room go; the queries sort
  // for themselves when something was inserted since, so a forest read from
  // several threads must have ended its insertion.
  void EndInsertion();
  // A new list owned by the caller with the pairs of that option, or of
  // every option in ascending option order for option -1; null when the key
  // has no pair.
  ItemConstraintList* GetConstraintList(long key, long option);
  // Every pair of the key but those of the option `skipped` (-1: none
  // skipped), in ascending option order; a new list owned by the caller, or
  // null when the key has no pair.
  ItemConstraintList* GetConstraintListExcept(long key, long skipped);
  // Every entry, by keyword, then option, then order of insertion.
  const std::vector<ConstraintEntry>& Entries();

 private:
  // The run of the key's entries.
  std::pair<const ConstraintEntry*, const ConstraintEntry*> KeyRange(SInt32 key);

  std::vector<ConstraintEntry> fEntries;
  bool fSorted;
};

class KeywordTo_PPDControl {
 public:
  KeywordTo_PPDControl();
  ~KeywordTo_PPDControl();

  KeywordTo_PPDControl(const KeywordTo_PPDControl&) = delete;
  KeywordTo_PPDControl& operator=(const KeywordTo_PPDControl&) = delete;

  struct Entry {
    char* keyword;         // the index's copy, zero-terminated
    PPDXControl* control;  // not owned
  };

  void insert(const char* keyword, PPDXControl* control);
  // Sorts the entries and lets the spare room go.
  void EndInsertion();
  // The control whose keyword equals the given one, or null.
  PPDXControl* Lookup(const char* keyword);
  PPDXControl* operator[](const char* keyword) { return Lookup(keyword); }
  // The keyword of the entry holding that control, or null.
  const char* Lookup(PPDXControl* control);
  const Entry* operator[](unsigned long index);
  unsigned long size() const { return (unsigned long)fEntries.size(); }
  bool Sorted() const { return fSorted; }

 private:
  std::vector<Entry> fEntries;
  bool fSorted;
  TextBlocks fKeywords;  // the entries' copies
};

// Entry a before entry b when both keywords exist and a's compares below b's.
bool MyLessThanBinary(const KeywordTo_PPDControl::Entry& a, const KeywordTo_PPDControl::Entry& b);

// One constrained control and the 1-based item within it (65535: none).
struct SharedConstraintRec {
  PPDXControl* control;
  UInt16 item;
};

enum { kNoConstraintItem = 65535 };

// Writes a forest as text (diagnostics).
void DumpConstraintMap(FILE* out, ConstraintForest* forest, const char* title,
                       CStringSoup* strings = nullptr);
