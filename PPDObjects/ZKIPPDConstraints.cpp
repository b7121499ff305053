// Constraint lines and the constraint queries of the model.
#include <cstdlib>
#include <cstring>
#include <new>

#include "CString.h"
#include "PPDStream.h"
#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXErrors.h"
#include "PPDXPopupControl.h"
#include "ZKIPPD.h"

namespace {
// The output is cleared first, so a failed read leaves empty text. The result is true only when a
// non-empty token follows the skipped blanks.
bool ReadField(PPDStream& line, char* out) {
  out[0] = 0;
  line.SkipWhiteSpace();
  return PPDX::NextToken(line, out, kBlankSeparators, true) && out[0];
}
}  // namespace

// Reads "*K1 [O1] *K2 [O2]". A second field starting with '*' is the second keyword, and the first
// option stays empty. Example: "*Duplex None *Tray Manual" gives four words, while "*Duplex *Tray"
// leaves both options empty. A missing first or second field drops the line without an error.
PPDXErrorObj* ZKIPPD::ParseUIConstraint(PPDStream& line, bool isRequires) {
  char keyword1[kPPDXTokenSize], option1[kPPDXTokenSize], keyword2[kPPDXTokenSize], option2[kPPDXTokenSize];
  char second[kPPDXTokenSize];
  if (!ReadField(line, keyword1)) return nullptr;
  if (!ReadField(line, second)) return nullptr;
  if (second[0] == '*') {
    option1[0] = 0;
    std::strcpy(keyword2, second);
  } else {
    std::strcpy(option1, second);
    if (!ReadField(line, keyword2))
      return new (std::nothrow) PPDXErrorObj(kPPDXErrorConstraintWithoutSecondKeyword, CString(keyword1), false);
  }
  // The second option is optional; an absent one stays empty and is interned as the empty text.
  ReadField(line, option2);

  ConstraintForest* forest = isRequires ? fRequires : fConstraints;
  if (!forest || !fConstraintStrings) return nullptr;
  // Every word is interned to an index, the empty options included, so CommonGetForestList can
  // match them with Find(""). If any insert yields a negative index, the line is dropped and no
  // counter moves.
  long k1 = fConstraintStrings->Insert(keyword1);
  long o1 = fConstraintStrings->Insert(option1);
  long k2 = fConstraintStrings->Insert(keyword2);
  long o2 = fConstraintStrings->Insert(option2);
  if (k1 < 0 || o1 < 0 || k2 < 0 || o2 < 0) return nullptr;
  forest->insert(k1, o1, k2, o2);
  if (isRequires)
    ++gProcessedRequires;
  else
    ++gProcessedConstraints;
  return nullptr;
}

long ZKIPPD::GetConstraintList(void* control, long value, SharedConstraintRec** out) {
  return CommonGetForestList(control, value, out, fConstraints);
}

long ZKIPPD::GetRequiresList(void* control, SharedConstraintRec** out) {
  return CommonGetForestList(control, 0, out, fRequires);
}

// Arrays come from new[] in CommonGetForestList. Nulling the caller's pointer makes a second
// release a no-op.
void ZKIPPD::ReleaseConstraintList(SharedConstraintRec*& records) {
  delete[] records;
  records = nullptr;
}

void ZKIPPD::ReleaseRequiresList(SharedConstraintRec*& records) {
  delete[] records;
  records = nullptr;
}

// Maps the control to its keyword through fKeywordIndex, then to its interned index, then picks
// the option index by control kind. Any missing piece returns 0 with *out left null.
long ZKIPPD::CommonGetForestList(void* control, long value, SharedConstraintRec** out,
                                 ConstraintForest* forest) {
  if (out) *out = nullptr;
  if (!control || !forest || !fKeywordIndex || !fConstraintStrings) return 0;
  PPDXControl* source = (PPDXControl*)control;
  const char* keyword = fKeywordIndex->Lookup(source);
  if (!keyword) return 0;
  long key = fConstraintStrings->Find(keyword);
  if (key < 0) return 0;

  // The option the query is about.
  long option = -1;
  // For a popup, value is a 1-based item position: value 2 takes the second item's keyword. An
  // out-of-range value leaves option at -1, so only the keyword's general pairs are returned.
  if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(source)) {
    if (value >= 1 && (unsigned long)value <= popup->ItemCount()) {
      long position = 1;
      for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem(), ++position) {
        if (position == value) {
          const char* optionKeyword = item->keyword ? (const char*)(*item->keyword) : nullptr;
          if (optionKeyword) option = fConstraintStrings->Find(optionKeyword);
          break;
        }
      }
    }
  } else if (dynamic_cast<PPDXBooleanControl*>(source)) {
    // A nonzero value means "True". Controls of other kinds match constraint lines that gave no
    // option.
    option = fConstraintStrings->Find(value ? "True" : "False");
  } else {
    option = fConstraintStrings->Find("");
  }

  // The pairs of that option, then every other pair recorded for the
  // keyword, whatever its option; the option's own pairs are not repeated.
  ItemConstraintList* specific = option >= 0 ? forest->GetConstraintList(key, option) : nullptr;
  ItemConstraintList* general = forest->GetConstraintListExcept(key, option >= 0 ? option : -1);

  // The array is sized to the exact sum of both lists. If allocation fails, the call returns 0 and
  // *out stays null. With a null out pointer, only the count is returned.
  long count = (specific ? specific->size() : 0) + (general ? general->size() : 0);
  if (count > 0 && out) {
    SharedConstraintRec* records = new (std::nothrow) SharedConstraintRec[(size_t)count];
    if (!records) {
      delete specific;
      delete general;
      return 0;
    }
    long n = 0;
    for (ItemConstraintList* list : {specific, general}) {
      if (!list) continue;
      for (long i = 0; i < list->size(); ++i, ++n) {
        const ConstraintPair& pair = (*list)[i];
        const char* keyword2 = fConstraintStrings->Find((long)pair.first);
        const char* option2 = fConstraintStrings->Find((long)pair.second);
        PPDXControl* target = fKeywordIndex->Lookup(keyword2);
        // kNoConstraintItem stays when the target is not a popup, the option is empty, or no item
        // has that keyword.
        UInt16 item = kNoConstraintItem;
        PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(target);
        if (popup && option2 && option2[0]) {
          long position = 1;
          for (_PopupItem* it = popup->FirstItem(); it; it = popup->NextItem(), ++position) {
            const char* k = it->keyword ? (const char*)(*it->keyword) : nullptr;
            if (k && !std::strcmp(k, option2)) {
              // Positions at or above the marker are not stored, so they cannot be mistaken for it
              // or overflow UInt16.
              if (position < kNoConstraintItem) item = (UInt16)position;
              break;
            }
          }
        }
        records[n].control = target;
        records[n].item = item;
      }
    }
    *out = records;
  }
  // Both lists from the forest are freed here, while the returned array belongs to the caller.
  delete specific;
  delete general;
  return count;
}
