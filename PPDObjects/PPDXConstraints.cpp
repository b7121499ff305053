/*
 * Holds three lookup structures: an intern table giving each distinct string a stable index, a
 * forest of constraint entries kept in one array that is sorted once insertion ends, and a sorted
 * index from keyword to control. CStringSoup and KeywordTo_PPDControl copy their texts into
 * TextBlocks, whose blocks never move, so the pointers they hand out stay valid until the owner's
 * Clear or destruction. Both sorted containers take inserts in any order and sort on EndInsertion
 * or lazily at the first query, so a query after new inserts may reorder the array.
 * DumpConstraintMap prints a forest and names its indexes through a soup.
 */
#include "PPDXConstraints.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "CString.h"

// ---- CStringSoup ----

namespace {

// Hashes exactly `length` bytes; GrowIndex recomputes the hash from the stored copies with strlen,
// so slot positions stay consistent with Insert and Find.
size_t HashText(const char* text, size_t length) { return std::hash<std::string_view>()(std::string_view(text, length)); }

// A slot: the string's index + 1 (0: empty) and the high bits of its hash,
// which spare most comparisons.
inline UInt64 Slot(size_t index, size_t hash) { return ((UInt64)(hash >> 32) << 32) | (UInt64)(index + 1); }
// Equal top halves are necessary but not sufficient, so every caller still confirms with strcmp.
inline bool SameHash(UInt64 slot, size_t hash) { return (UInt32)(slot >> 32) == (UInt32)(hash >> 32); }
inline size_t IndexOf(UInt64 slot) { return (size_t)(UInt32)slot - 1; }

}  // namespace

CStringSoup::CStringSoup() {}

CStringSoup::~CStringSoup() { Clear(); }

// Bump allocation: a request that does not fit the rest of the last block starts a new block of at
// least 4096 bytes, or exactly the request's size when larger, and the old block's unused tail
// stays idle. Handed-out pointers never move because blocks are never reallocated.
char* TextBlocks::Room(size_t bytes) {
  if (fBlocks.empty() || fBlockSize - fBlockUsed < bytes) {
    const size_t kBlockSize = 4096;
    size_t size = bytes > kBlockSize ? bytes : kBlockSize;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) return nullptr;
    try {
      fBlocks.push_back(block);
    } catch (const std::bad_alloc&) {
      std::free(block);
      return nullptr;
    }
    fBlockUsed = 0;
    fBlockSize = size;
  }
  char* at = fBlocks.back() + fBlockUsed;
  fBlockUsed += bytes;
  return at;
}

void TextBlocks::Clear() {
  for (char* block : fBlocks) std::free(block);
  std::vector<char*>().swap(fBlocks);
  fBlockUsed = 0;
  fBlockSize = 0;
}

// Builds a slot array twice the size, 64 at first, so the size stays a power of two and `hash &
// mask` is a valid position, then reinserts every string by linear probing. On allocation failure
// the old index is kept and false is returned.
bool CStringSoup::GrowIndex() {
  size_t want = fSlots.empty() ? 64 : fSlots.size() * 2;
  std::vector<UInt64> slots;
  try {
    slots.assign(want, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t mask = want - 1;
  for (size_t i = 0; i < fStrings.size(); ++i) {
    size_t hash = HashText(fStrings[i], std::strlen(fStrings[i]));
    size_t at = hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = Slot(i, hash);
  }
  fSlots.swap(slots);
  return true;
}

// Probes for an equal string first, and only a miss copies the text. Null is interned as the empty
// string, while Find(const char*) returns -1 for null.
long CStringSoup::Insert(const char* text) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  size_t hash = HashText(text, length);
  if (!fSlots.empty()) {
    size_t mask = fSlots.size() - 1;
    for (size_t at = hash & mask; fSlots[at] != 0; at = (at + 1) & mask) {
      if (SameHash(fSlots[at], hash) && std::strcmp(fStrings[IndexOf(fSlots[at])], text) == 0)
        return (long)IndexOf(fSlots[at]);
    }
  }
  // Keeps the index at most three quarters full, checked before copying so that a failed growth
  // changes nothing. Example: with 64 slots, inserting the 49th string gives 49*4 = 196 > 192 and
  // doubles the index to 128; the first insert into an empty table grows it to 64.
  if ((fStrings.size() + 1) * 4 > fSlots.size() * 3 && !GrowIndex()) return -1;
  char* copy = fTexts.Room(length + 1);
  if (!copy) return -1;
  std::memcpy(copy, text, length + 1);
  try {
    fStrings.push_back(copy);
  } catch (const std::bad_alloc&) {
    fTexts.GiveBack(length + 1);
    return -1;
  }
  // Recomputed because GrowIndex may have resized fSlots above.
  size_t mask = fSlots.size() - 1;
  size_t at = hash & mask;
  while (fSlots[at] != 0) at = (at + 1) & mask;
  fSlots[at] = Slot(fStrings.size() - 1, hash);
  return (long)fStrings.size() - 1;
}

const char* CStringSoup::Find(long index) {
  if (index < 0 || (size_t)index >= fStrings.size()) return nullptr;
  return fStrings[(size_t)index];
}

long CStringSoup::Find(const char* text) {
  if (!text || fSlots.empty()) return -1;
  size_t mask = fSlots.size() - 1;
  size_t hash = HashText(text, std::strlen(text));
  for (size_t at = hash & mask; fSlots[at] != 0; at = (at + 1) & mask) {
    if (SameHash(fSlots[at], hash) && std::strcmp(fStrings[IndexOf(fSlots[at])], text) == 0)
      return (long)IndexOf(fSlots[at]);
  }
  return -1;
}

// Frees every text, so pointers returned by Find become invalid; indexes restart at 0 with the
// next Insert.
void CStringSoup::Clear() {
  fTexts.Clear();
  std::vector<const char*>().swap(fStrings);
  std::vector<UInt64>().swap(fSlots);
}

long CStringSoup::size() { return (long)fStrings.size(); }

// ---- ItemConstraintList ----

ItemConstraintList::ItemConstraintList(SInt32 option) : fOption(option) {}

// Appending a list to itself copies its pairs first, since inserting a vector's own range may
// reallocate it and invalidate the source iterators.
ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
  if (&other == this) {
    std::vector<ConstraintPair> copy = other.fPairs;
    fPairs.insert(fPairs.end(), copy.begin(), copy.end());
  } else {
    fPairs.insert(fPairs.end(), other.fPairs.begin(), other.fPairs.end());
  }
  return *this;
}

// ---- ConstraintForest ----

namespace {

// The pair is not compared, so stable_sort keeps entries of one keyword and option in insertion
// order.
bool EntryBefore(const ConstraintEntry& a, const ConstraintEntry& b) {
  return a.keyword != b.keyword ? a.keyword < b.keyword : a.option < b.option;
}

}  // namespace

ConstraintForest::ConstraintForest() : fSorted(true) {}

ConstraintForest::~ConstraintForest() {}

void ConstraintForest::insert(long key1, long option1, long key2, long option2) {
  insert(key1, option1, ConstraintPair((SInt32)key2, (SInt32)option2));
}

// Entries appended in non-decreasing order keep fSorted true, so a forest built already in order
// is never sorted.
void ConstraintForest::insert(long key1, long option1, const ConstraintPair& pair) {
  ConstraintEntry entry = {(SInt32)key1, (SInt32)option1, pair};
  if (fSorted && !fEntries.empty() && EntryBefore(entry, fEntries.back())) fSorted = false;
  fEntries.push_back(entry);
}

void ConstraintForest::EndInsertion() {
  if (!fSorted) {
    std::stable_sort(fEntries.begin(), fEntries.end(), EntryBefore);
    fSorted = true;
  }
  fEntries.shrink_to_fit();
}

const std::vector<ConstraintEntry>& ConstraintForest::Entries() {
  if (!fSorted) EndInsertion();
  return fEntries;
}

// Both searches need the entries sorted by keyword, which Entries ensures; upper_bound starts from
// the found first entry. For a missing key both ends meet.
std::pair<const ConstraintEntry*, const ConstraintEntry*> ConstraintForest::KeyRange(SInt32 key) {
  const std::vector<ConstraintEntry>& entries = Entries();
  const ConstraintEntry* first = entries.data();
  const ConstraintEntry* last = first + entries.size();
  first = std::lower_bound(first, last, key,
                           [](const ConstraintEntry& entry, SInt32 k) { return entry.keyword < k; });
  last = std::upper_bound(first, last, key,
                          [](SInt32 k, const ConstraintEntry& entry) { return k < entry.keyword; });
  return std::make_pair(first, last);
}

// A key with no entry gives null, but an existing key whose option has no entry gives an empty
// list. The list records the requested option, -1 included.
ItemConstraintList* ConstraintForest::GetConstraintList(long key, long option) {
  auto range = KeyRange((SInt32)key);
  if (range.first == range.second) return nullptr;
  ItemConstraintList* result = new (std::nothrow) ItemConstraintList((SInt32)option);
  if (!result) return nullptr;
  for (const ConstraintEntry* at = range.first; at != range.second; ++at)
    if (option == -1 || at->option == (SInt32)option) result->insert(at->pair);
  return result;
}

ItemConstraintList* ConstraintForest::GetConstraintListExcept(long key, long skipped) {
  auto range = KeyRange((SInt32)key);
  if (range.first == range.second) return nullptr;
  ItemConstraintList* result = new (std::nothrow) ItemConstraintList(-1);
  if (!result) return nullptr;
  for (const ConstraintEntry* at = range.first; at != range.second; ++at)
    if (skipped == -1 || at->option != (SInt32)skipped) result->insert(at->pair);
  return result;
}

// ---- KeywordTo_PPDControl ----

KeywordTo_PPDControl::KeywordTo_PPDControl() : fSorted(true) {}

KeywordTo_PPDControl::~KeywordTo_PPDControl() {}

// If the keyword copy cannot be made, the entry is still added with a null keyword, which sorts
// last and is never found by Lookup(const char*). Every insert marks the index unsorted.
void KeywordTo_PPDControl::insert(const char* keyword, PPDXControl* control) {
  Entry entry;
  entry.keyword = nullptr;
  if (keyword) {
    size_t length = std::strlen(keyword) + 1;
    entry.keyword = fKeywords.Room(length);
    if (entry.keyword) std::memcpy(entry.keyword, keyword, length);
  }
  entry.control = control;
  fEntries.push_back(entry);
  fSorted = false;
}

bool MyLessThanBinary(const KeywordTo_PPDControl::Entry& a, const KeywordTo_PPDControl::Entry& b) {
  // Entries without keyword sort last so that the order stays strict and weak.
  if (!a.keyword || !b.keyword) return a.keyword != nullptr && b.keyword == nullptr;
  return std::strcmp(a.keyword, b.keyword) < 0;
}

void KeywordTo_PPDControl::EndInsertion() {
  std::stable_sort(fEntries.begin(), fEntries.end(), MyLessThanBinary);
  fEntries.shrink_to_fit();
  fSorted = true;
}

// Sorts on the first lookup after an insert, which can change what operator[](index) returns.
PPDXControl* KeywordTo_PPDControl::Lookup(const char* keyword) {
  if (!keyword) return nullptr;
  if (!fSorted) EndInsertion();
  Entry probe;
  probe.keyword = const_cast<char*>(keyword);
  probe.control = nullptr;
  // With duplicate keywords this finds the earliest inserted one, since the sort is stable.
  auto it = std::lower_bound(fEntries.begin(), fEntries.end(), probe, MyLessThanBinary);
  if (it == fEntries.end() || !it->keyword || std::strcmp(it->keyword, keyword) != 0) return nullptr;
  return it->control;
}

// A linear scan in the current order; the first entry holding the control wins.
const char* KeywordTo_PPDControl::Lookup(PPDXControl* control) {
  if (!control) return nullptr;
  for (const Entry& e : fEntries)
    if (e.control == control) return e.keyword;
  return nullptr;
}

const KeywordTo_PPDControl::Entry* KeywordTo_PPDControl::operator[](unsigned long index) {
  if (index >= fEntries.size()) return nullptr;
  return &fEntries[index];
}

// ---- diagnostics ----

void DumpConstraintMap(FILE* out, ConstraintForest* forest, const char* title, CStringSoup* strings) {
  if (!out || !forest) return;
  std::fprintf(out, "--- %s ---\n", title ? title : "");
  auto text = [strings](long index) -> const char* {
    const char* s = strings ? strings->Find(index) : nullptr;
    return s ? s : "";
  };
  if (strings) {
    // First the whole string table, each string beside its index in eight hex digits, e.g. index
    // 10 as 0000000a.
    for (long i = 0; i < strings->size(); ++i) std::fprintf(out, "%s = %08x\n", text(i), (unsigned)i);
  }
  const ConstraintEntry* previous = nullptr;
  // Entries() sorts a forest still being filled, so the dump always runs in keyword, then option
  // order.
  for (const ConstraintEntry& entry : forest->Entries()) {
    // A heading for each keyword and option.
    if (!previous || previous->keyword != entry.keyword || previous->option != entry.option)
      std::fprintf(out, "GetConstraintList: %s(%d), %s(%d)\n", text(entry.keyword), (int)entry.keyword,
                   text(entry.option), (int)entry.option);
    previous = &entry;
    std::fprintf(out, "*UIConstraints: %s %s %s %s\n", text(entry.keyword), text(entry.option),
                 text(entry.pair.first), text(entry.pair.second));
  }
}
