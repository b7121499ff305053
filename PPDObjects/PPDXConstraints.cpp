#include "PPDXConstraints.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CString.h"

// ---- CStringSoup ----

CStringSoup::CStringSoup() {}

CStringSoup::~CStringSoup() { Clear(); }

long CStringSoup::Insert(const char* text) {
  if (!text) text = "";
  long found = Find(text);
  if (found >= 0) return found;
  CString* copy = new (std::nothrow) CString(text);
  // A non-empty text that could not be copied leaves the copy without buffer.
  if (!copy || (*text && copy->c_str() == nullptr)) {
    delete copy;
    return -1;
  }
  fStrings.push_back(copy);
  fIndex.emplace(text, (long)fStrings.size() - 1);
  return (long)fStrings.size() - 1;
}

const char* CStringSoup::Find(long index) {
  if (index < 0 || (size_t)index >= fStrings.size()) return nullptr;
  const char* text = fStrings[(size_t)index]->c_str();
  return text ? text : "";
}

long CStringSoup::Find(const char* text) {
  if (!text) return -1;
  auto it = fIndex.find(text);
  return it == fIndex.end() ? -1 : it->second;
}

void CStringSoup::Clear() {
  for (CString* s : fStrings) delete s;
  fStrings.clear();
  fIndex.clear();
}

long CStringSoup::size() { return (long)fStrings.size(); }

// ---- ItemConstraintList ----

ItemConstraintList::ItemConstraintList(SInt32 option) : fOption(option) {}

ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
  if (&other == this) {
    std::vector<ConstraintPair> copy = other.fPairs;
    fPairs.insert(fPairs.end(), copy.begin(), copy.end());
  } else {
    fPairs.insert(fPairs.end(), other.fPairs.begin(), other.fPairs.end());
  }
  return *this;
}

// ---- KeyConstraintTree ----

KeyConstraintTree::KeyConstraintTree(SInt32 keyword) : fKeyword(keyword) {}

KeyConstraintTree::~KeyConstraintTree() {
  for (auto& entry : fLists) delete entry.second;
}

void KeyConstraintTree::insert(long option, const ConstraintPair& pair) {
  ItemConstraintList*& list = fLists[(SInt32)option];
  if (!list) list = new (std::nothrow) ItemConstraintList((SInt32)option);
  if (!list) {
    fLists.erase((SInt32)option);
    return;
  }
  list->insert(pair);
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintList(long option) {
  ItemConstraintList* result = new (std::nothrow) ItemConstraintList((SInt32)option);
  if (!result) return nullptr;
  if (option == -1) {
    for (auto& entry : fLists) *result += *entry.second;
  } else {
    auto it = fLists.find((SInt32)option);
    if (it != fLists.end()) *result += *it->second;
  }
  return result;
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintListExcept(long skipped) {
  ItemConstraintList* result = new (std::nothrow) ItemConstraintList(-1);
  if (!result) return nullptr;
  for (auto& entry : fLists)
    if (skipped == -1 || entry.first != (SInt32)skipped) *result += *entry.second;
  return result;
}

// ---- ConstraintForest ----

ConstraintForest::ConstraintForest() {}

ConstraintForest::~ConstraintForest() {
  for (auto& entry : fTrees) delete entry.second;
}

void ConstraintForest::insert(long key1, long option1, long key2, long option2) {
  insert(key1, option1, ConstraintPair((SInt32)key2, (SInt32)option2));
}

void ConstraintForest::insert(long key1, long option1, const ConstraintPair& pair) {
  KeyConstraintTree*& tree = fTrees[(SInt32)key1];
  if (!tree) tree = new (std::nothrow) KeyConstraintTree((SInt32)key1);
  if (!tree) {
    fTrees.erase((SInt32)key1);
    return;
  }
  tree->insert(option1, pair);
}

ItemConstraintList* ConstraintForest::GetConstraintList(long key, long option) {
  auto it = fTrees.find((SInt32)key);
  if (it == fTrees.end()) return nullptr;
  return it->second->GetItemConstraintList(option);
}

ItemConstraintList* ConstraintForest::GetConstraintListExcept(long key, long skipped) {
  auto it = fTrees.find((SInt32)key);
  if (it == fTrees.end()) return nullptr;
  return it->second->GetItemConstraintListExcept(skipped);
}

// ---- KeywordTo_PPDControl ----

KeywordTo_PPDControl::KeywordTo_PPDControl() : fSorted(true) {}

KeywordTo_PPDControl::~KeywordTo_PPDControl() {
  for (Entry& e : fEntries) std::free(e.keyword);
}

void KeywordTo_PPDControl::insert(const char* keyword, PPDXControl* control) {
  Entry entry;
  entry.keyword = keyword ? strdup(keyword) : nullptr;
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
  fSorted = true;
}

PPDXControl* KeywordTo_PPDControl::Lookup(const char* keyword) {
  if (!keyword) return nullptr;
  if (!fSorted) EndInsertion();
  Entry probe;
  probe.keyword = const_cast<char*>(keyword);
  probe.control = nullptr;
  auto it = std::lower_bound(fEntries.begin(), fEntries.end(), probe, MyLessThanBinary);
  if (it == fEntries.end() || !it->keyword || std::strcmp(it->keyword, keyword) != 0) return nullptr;
  return it->control;
}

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
    for (long i = 0; i < strings->size(); ++i) std::fprintf(out, "%s = %08x\n", text(i), (unsigned)i);
  }
  for (const auto& tree : forest->Trees()) {
    for (const auto& list : tree.second->Lists()) {
      std::fprintf(out, "GetConstraintList: %s(%d), %s(%d)\n", text(tree.first), (int)tree.first,
                   text(list.first), (int)list.first);
      for (long i = 0; i < list.second->size(); ++i) {
        const ConstraintPair& p = (*list.second)[i];
        std::fprintf(out, "*UIConstraints: %s %s %s %s\n", text(tree.first), text(list.first),
                     text(p.first), text(p.second));
      }
    }
  }
}
