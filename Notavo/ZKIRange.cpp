/*
 * Wraps the model's integer range options as rows of the job-notes table and sends their feature
 * code into the job ticket. ZKIRangeList's constructor walks the model's range controls once,
 * skips those that belong to other panes, and adds one ZKIRange per remaining control in model
 * order. Each ZKIRange only points at its control and reads or sets the value through it.
 * outInjectionData asks each control twice: once for the size of its code and once for the bytes,
 * which it adds to the ticket under kPSInjectionRangeValues.
 */
#include "ZKIRange.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CarbonCore/MacMemory.h"
#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

// Compared with strcmp, so a keyword must match exactly, letter case included.
char const* const kExcludedKeywords[] = {"*ZKScale",      "*ZKBookMargin",  "*ZKImageBackX",
                                         "*ZKImageBackY", "*ZKImageFrontX", "*ZKImageFrontY"};

// The leading integer of the text, as the platform's number conversion
// reads a length-prefixed string: optional blanks, an optional sign, then
// digits; clamped to 32 bits; 0 when there is none.
long LeadingInteger(char const* text) {
  if (!text) return 0;
  char buffer[256];
  // The copy is bounded, so only the first 255 characters are parsed. For example, "  -42px" gives
  // -42 and "abc" gives 0.
  strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  errno = 0;
  long long value = strtoll(buffer, nullptr, 10);
  // Saturates to 32 bits: "99999999999" gives 2147483647.
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  if (value < -0x7FFFFFFFLL - 1) value = -0x7FFFFFFFLL - 1;
  return (long)value;
}

}  // namespace

// ---- ZKIRange ---------------------------------------------------------------------

ZKIRange::ZKIRange(PPDXRangeControl* control) : mControl(control), mValid(1) {}

ZKIRange::~ZKIRange() {}

bool ZKIRange::acceptableValue(long value) const {
  if (!mControl) return false;
  // Steps count from zero, not from the minimum. With minimum 1, maximum 100 and step 5, 25 passes
  // and 27 fails (27 % 5 is 2). With minimum 3 and step 5, the minimum itself fails.
  if (value < (long)mControl->MinVal() || value > (long)mControl->MaxVal()) return false;
  long step = mControl->Increment();
  if (step <= 1) return true;
  return value % step == 0;
}

UInt32 ZKIRange::getTitle(char* dst) const { return copyCountedCString(mControl ? mControl->UserName() : nullptr, dst); }

SInt16 ZKIRange::getUserData(char* dst) const {
  char text[32];
  // 32 bytes hold any long in decimal. A null control reads as "0".
  snprintf(text, sizeof text, "%ld", mControl ? (long)mControl->GetValue() : 0L);
  if (dst) strcpy(dst, text);
  return (SInt16)strlen(text);
}

void ZKIRange::setUserData(char const* text) {
  if (!mControl) return;
  // The parsed value goes to the control as it is; acceptableValue is not consulted here.
  long value = LeadingInteger(text);
  mControl->SetValue(value);
}

SInt16 ZKIRange::dataEntryGlyphLimit() const {
  char text[32];
  // Counts only the digits of the maximum: a maximum of 9999 gives 4. A minus sign in the minimum
  // is not counted.
  snprintf(text, sizeof text, "%ld", mControl ? (long)mControl->MaxVal() : 0L);
  return (SInt16)strlen(text);
}

// ---- ZKIRangeList -------------------------------------------------------------------

bool ZKIRangeList::IsExcludedKeyword(char const* keyword) {
  if (!keyword) return false;
  for (char const* excluded : kExcludedKeywords)
    if (strcmp(keyword, excluded) == 0) return true;
  return false;
}

ZKIRangeList::ZKIRangeList(ZKIPPD& model) : PtrLinkList(), mError(noErr), mValid(0) {
  PPDXControls* controls = model.GetControls();
  if (!controls) return;
  ZKIPPD::IncludeOrphans();
  // The walk relies on the cursor that FirstRangeControl sets and NextRangeControl advances, so
  // nothing inside the loop may start another walk over the same controls.
  for (PPDXRangeControl* range = controls->FirstRangeControl(); range; range = controls->NextRangeControl()) {
    if (IsExcludedKeyword(range->Keyword())) continue;
    if (range->FindControlFlag("WithConvUnits")) continue;
    if (range->IsMacGlidx()) continue;
    // When an allocation fails, the walk stops and records memFullErr. The ranges added so far
    // stay in the list, but the list reports itself invalid.
    ZKIRange* wrapper = new (std::nothrow) ZKIRange(range);
    if (!wrapper) {
      mError = memFullErr;
      break;
    }
    add(wrapper);
  }
  mValid = mError == noErr ? 1 : 0;
}

ZKIRangeList::~ZKIRangeList() {}

OSStatus ZKIRangeList::outInjectionData(ZKIJobTicket* ticket, PMPrintSession) {
  if (!ticket || !ticket->Valid()) return paramErr;
  OSStatus result = noErr;
  for (LinkElement_Dual* e = first(); e; e = e->getNext()) {
    PPDXRangeControl* control = static_cast<ZKIRange*>(e)->control();
    if (!control) continue;
    // The first call, with a null buffer, only reports the size the code needs.
    long size = control->PostScript(nullptr);
    if (size <= 0) continue;
    unsigned char fixed[kRangeCodeBufferSize];
    unsigned char* buffer = fixed;
    // Code above kRangeCodeBufferSize gets a heap buffer of exactly its size (300 bytes gives
    // NewPtr(300)), which is disposed right after Add.
    if (size > kRangeCodeBufferSize) buffer = reinterpret_cast<unsigned char*>(NewPtr(size));
    if (!buffer) {
      result = memFullErr;
      break;
    }
    long written = control->PostScript(buffer);
    // Caps the byte count at the size reported earlier, so Add never reads past the buffer.
    if (written > size) written = size;
    bool added = ticket->Add(kPSInjectionRangeValues, buffer, (unsigned long)written);
    if (buffer != fixed) DisposePtr(reinterpret_cast<Ptr>(buffer));
    // A refused Add ends the walk with result still noErr, so only an allocation failure reaches
    // the caller.
    if (!added) break;
  }
  return result;
}
