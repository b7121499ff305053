#include "PrismarData.h"

#include <cstring>
#include <new>
#include <vector>

#include "Controls/PPDXPopupControl.h"
#include "CoreFoundation/CFString.h"
#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "JobTicket.h"
#include "MarlinText.h"
#include "PPDUtils/PPDMenuUtils.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "PrinterUtils.h"
#include "PrismarIdentity.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "PropertyListFile.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

// The phase of the print dialog's summary walk, shared by every pane data
// object of the process (main thread only).
int gSummaryPhase = 0;

enum { kDisplayNameBufferSize = 256 };

void ReleaseAndClear(CFStringRef& s) {
  if (s) CFRelease(s);
  s = nullptr;
}

bool AddKeyword(ZKIJobTicket& ticket, char const* keyword) {
  if (!keyword) return true;
  return ticket.Add(kPSInjectionFeatureKeyword, keyword, std::strlen(keyword));
}

}  // namespace

int PrismarData::SummaryPhase() { return gSummaryPhase; }

PrismarData::PrismarData(PMPrintSession session, ZKIPPD* model, ZKIJobTicket& /*ticket*/, bool twoWay,
                         char const* serverName)
    : mInfoTicket(nullptr), mModel(model), mGroup(nullptr), mColorMode(nullptr), mSeparation(nullptr),
      mBrightness(nullptr), mImageSmoothing(nullptr), mSubstColors(nullptr), mExpert(nullptr),
      mPrinterName(nullptr), mServerAddress(nullptr), mPrinterList(nullptr), mValid(false),
      mColorModeValueString(nullptr), mPrintModeTitle(nullptr), mColorModeValue(kColorModeValueUnset) {
  if (!model) return;
  mInfoTicket = new (std::nothrow) PrinterInfoTicket(session);
  mValid = VerifyPPD(*model);
  if (!mValid) return;

  mPrinterName = ::GetCurrentPrinterName(session);
  if (mPrinterName) CFRetain(mPrinterName);
  {
    PrintSettingsTicket settings(session);
    RestoreSettingsFromJobTicket(&settings);
  }
  ResetTesselPrinterList();
  mServerAddress = GetTesselPrinterAddress(mPrinterName, nullptr);
  if (mServerAddress) CFRetain(mServerAddress);

  mExpert = new (std::nothrow) ExpertColorFeatures(model, twoWay, serverName, true, true, nullptr);
  mValid = mExpert != nullptr;
}

PrismarData::~PrismarData() {
  delete mInfoTicket;
  // A running fetch is let go, without waiting for it: it holds what it
  // uses.
  delete mExpert;
  delete mPrinterList;
  ReleaseAndClear(mPrinterName);
  ReleaseAndClear(mServerAddress);
  ReleaseAndClear(mColorModeValueString);
  ReleaseAndClear(mPrintModeTitle);
}

void PrismarData::SettleBackgroundFetch() {
  if (mExpert) mExpert->settleFetch();
}

// ------------------------------------------------------------- the layout

bool PrismarData::VerifyPPD(ZKIPPD& model) {
  PPDXScrollPane* pane = nullptr;
  if (!GetScrollPane(model, "ZKPPTovakPrint", pane) || !pane) return false;
  PPDXGroups* groups = model.GetGroups();
  if (!groups) return false;
  PPDXRollDown* group = dynamic_cast<PPDXRollDown*>(groups->Find("TPPrismar", true));
  if (!group) group = dynamic_cast<PPDXRollDown*>(groups->Find("TPColor", true));
  if (!group) return false;
  mGroup = group;
  return VerifyPPDControls(group);
}

bool PrismarData::VerifyPPDControls(PPDXRollDown* group) {
  PPDXControls* controls = group ? group->Controls() : nullptr;
  if (!controls || controls->AllControls().Empty()) return false;
  mColorMode = nullptr;
  mSeparation = mBrightness = mImageSmoothing = mSubstColors = nullptr;
  bool colorModeVerified = false;
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXControl* control = static_cast<PPDXControl*>(*it);
    if (!control) continue;
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control);
    if (ZKIProperties::isColorMode(*control) && popup) {
      if (!VerifyColorModeControl(popup)) {
        colorModeVerified = false;
        break;
      }
      mColorMode = popup;
      colorModeVerified = true;
    } else if (ZKIProperties::isColorSeparation(*control)) {
      mSeparation = popup;
    } else if (ZKIProperties::isBrightness(*control)) {
      mBrightness = popup;
    } else if (ZKIProperties::isImageSmoothing(*control)) {
      mImageSmoothing = popup;
    } else if (ZKIProperties::isColorSubst(*control)) {
      mSubstColors = popup;
    }
  }
  PPDXControls* all_controls = mModel ? mModel->GetControls() : nullptr;
  if (all_controls && all_controls->FindSpecialOption("*Prismar", true)) return group != nullptr;
  return colorModeVerified && mColorMode != nullptr;
}

bool PrismarData::VerifyColorModeControl(PPDXPopupControl* popup) {
  if (!popup || popup->ItemCount() < 2) return false;
  mCMYKKeyword = "";
  mCMYKName = "";
  mGrayKeyword = "";
  mGrayName = "";
  mExpertKeyword = "";
  UInt32 count = popup->ItemCount();
  _PopupItem* item = popup->FirstItem();
  for (UInt32 i = 1; i <= count; ++i, item = popup->NextItem()) {
    if (!item || !item->keyword) return false;
    char const* keyword = item->keyword->c_str();
    char const* name = item->displayName();
    if (!name) name = "";
    if (std::strcmp(keyword, "CMYK") == 0) {
      mCMYKKeyword = keyword;
      mCMYKName = name;
    } else if (std::strcmp(keyword, "Grayscale") == 0 || std::strcmp(keyword, "GRAY") == 0) {
      mGrayKeyword = keyword;
      mGrayName = name;
    } else if (std::strcmp(keyword, "Expert") == 0) {
      mExpertKeyword = keyword;
    } else if (std::strcmp(keyword, "ZKColorModeDEF") == 0) {
      // The printer's default: accepted, nothing depends on it.
    } else {
      return false;
    }
  }
  return !mCMYKKeyword.Empty() && !mCMYKName.Empty() && !mGrayKeyword.Empty() && !mGrayName.Empty();
}

bool PrismarData::ExpertColorDefinedInPPD() const { return !mExpertKeyword.Empty(); }

void PrismarData::SetColorMode(ColorModeValues mode) {
  char const* choice = nullptr;
  switch (mode) {
    case kColorModeStandard:
      choice = "CMYK";
      break;
    case kColorModeGrayscale:
      choice = mGrayKeyword.c_str();
      break;
    case kColorModeExpert:
      choice = ExpertColorDefinedInPPD() ? "Expert" : "CMYK";
      break;
    default:
      return;
  }
  if (!mColorMode || !choice) return;
  // No wait for a running fetch: it never touches the color-mode popup, and
  // a click must not hang on a server that does not answer.
  std::vector<long> matches;
  long index = 1;
  for (_PopupItem* item = mColorMode->FirstItem(); item; item = mColorMode->NextItem(), ++index)
    if (item->keyword && std::strcmp(item->keyword->c_str(), choice) == 0) matches.push_back(index);
  for (long position : matches) mColorMode->SetValue(position);
}

// --------------------------------------------------------- print settings

OSStatus PrismarData::SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef client) {
  if (mColorModeValue < 0) return 0;
  if (!ticket) return -50;
  CFMutableStringRef key = kPrismarIdentity.CreateClientIdentifier(kPrismarColorModeSuffix);
  if (!key) return -108;
  OSStatus status = ticket->Set(client, key, static_cast<long>(mColorModeValue), false);
  CFRelease(key);
  return status;
}

OSStatus PrismarData::RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket) {
  if (!ticket) return -50;
  CFMutableStringRef key = kPrismarIdentity.CreateClientIdentifier(kPrismarColorModeSuffix);
  if (!key) return -108;
  long value = 0;
  OSStatus status = ticket->GetInt(key, value);
  CFRelease(key);
  if (status == 0) mColorModeValue = static_cast<SInt32>(value);
  return status;
}

// ------------------------------------------------------------- PostScript

OSStatus PrismarData::SupressApplePostscript(ZKIJobTicket& ticket) {
  SettleBackgroundFetch();
  if (mColorMode && !AddKeyword(ticket, mColorMode->Keyword())) return 0;
  PrismarPaneItemList* pane = GetPrismarPaneItemList();
  if (pane) {
    for (PrismarItem* item = pane->firstItem(); item; item = PrismarItemList::nextItem(item)) {
      PPDXControl* control = item->getPPDXControl();
      if (control && !AddKeyword(ticket, control->Keyword())) return 0;
    }
  }
  PrismarItemList* expert = GetExpertColorFeaturesList();
  if (expert) {
    for (PrismarItem* item = expert->firstItem(); item; item = PrismarItemList::nextItem(item)) {
      if (!dynamic_cast<PrismarPPDItem*>(item)) continue;
      if (!AddKeyword(ticket, item->getFeatureKeyword())) break;
    }
  }
  return 0;
}

OSStatus PrismarData::OutPostscriptData(ZKIJobTicket& ticket) {
  SettleBackgroundFetch();
  SupressApplePostscript(ticket);
  if (mColorMode && !ticket.Add(kPSInjectionFeatureCode, mColorMode)) return 0;
  PrismarPaneItemList* pane = GetPrismarPaneItemList();
  if (pane) {
    for (PrismarItem* item = pane->firstItem(); item; item = PrismarItemList::nextItem(item)) {
      PPDXControl* control = item->getPPDXControl();
      if (control && !ticket.Add(kPSInjectionFeatureCode, control)) return 0;
    }
  }
  if (mExpert && mExpert->getExpertColorFeatures()) AddExpertCode(*mExpert, ticket);
  return 0;
}

namespace {

// The code of one expert item whose measured length is length (a 1024-byte
// buffer of the stack up to that size, else one of exactly its length):
// written into the ticket. 1 added, 0 not (no code came, the item is
// skipped), -1 the output ends (no buffer, or the ticket refused it).
int AddExpertItemCode(ExpertColorFeatures& expert, ZKIJobTicket& ticket, long length) {
  unsigned char local[kPrismarPostScriptLocalBuffer];
  unsigned char* buffer = local;
  if (length > kPrismarPostScriptLocalBuffer) {
    buffer = new (std::nothrow) unsigned char[length];
    if (!buffer) return -1;
  }
  int capacity = length > kPrismarPostScriptLocalBuffer ? static_cast<int>(length)
                                                         : static_cast<int>(kPrismarPostScriptLocalBuffer);
  long written = expert.getPostscriptFeatureData(buffer, capacity, true);
  bool added = written == length && ticket.Add(kPSInjectionFeatureCode, buffer, static_cast<unsigned long>(length));
  if (buffer != local) delete[] buffer;
  if (written != length) return 0;
  return added ? 1 : -1;
}

}  // namespace

void PrismarData::AddExpertCode(ExpertColorFeatures& expert, ZKIJobTicket& ticket) {
  // Every item from the first: a walk left half-way by an earlier call must
  // not drop the first items.
  expert.resetCursors();
  for (;;) {
    long measured = expert.getPostscriptFeatureData(nullptr, 0, false);
    if (measured == 0) {
      // The end of the list, or an item without code: that one is skipped,
      // the items after it still go out.
      if (!expert.CurrentExpertColorItem()) break;
      continue;
    }
    // A positive answer measured nothing (the cursor moved on): no code to
    // fetch.
    if (measured > 0) continue;
    if (AddExpertItemCode(expert, ticket, -measured) < 0) break;
  }
}

// ----------------------------------------------------------------- summary

int PrismarData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
  more = false;
  if (gSummaryPhase == 0) {
    gSummaryPhase = 1;
    // Without a print mode to name (no color-mode popup, no button chosen)
    // the options the job gets are still listed.
    bool printMode = ReportColorMode(title, value);
    // The pane and expert walks start at their first items, on the model as
    // it stands.
    SettleBackgroundFetch();
    if (mExpert) mExpert->resetCursors();
    if (printMode) return 1;
  }
  if (gSummaryPhase == 1) {
    if (mExpert && mExpert->getPrismarPaneFeatureInfo(title, value, more)) return 1;
    gSummaryPhase = 2;
  }
  if (gSummaryPhase == 2) {
    if (mExpert && mExpert->getExpertColorFeatureInfo(title, value, more)) return 1;
  }
  gSummaryPhase = 0;
  return 0;
}

namespace {

// The popup's name and its chosen option's name, as new strings (either
// null without it).
void PopupTexts(PPDXPopupControl* popup, CFStringRef& name, CFStringRef& option) {
  name = option = nullptr;
  if (!popup) return;
  long chosen = popup->GetValue();
  long index = 1;
  _PopupItem* item = popup->FirstItem();
  for (; item && index < chosen; item = popup->NextItem()) ++index;
  name = CreateApplicationString(popup->UserName());
  option = CreateApplicationString(chosen > 0 && item ? item->displayName() : nullptr);
}

// Both texts into title and value; false unless both are there. Releases
// both.
bool ReportTexts(CFStringRef name, CFStringRef option, CFMutableStringRef title, CFMutableStringRef value) {
  bool ok = name && option;
  if (ok) {
    if (title) CFStringReplaceAll(title, name);
    if (value) CFStringReplaceAll(value, option);
  }
  if (name) CFRelease(name);
  if (option) CFRelease(option);
  return ok;
}

// The popup's name and its chosen option's name; false without popup or
// choice.
bool ReportPopup(PPDXPopupControl* popup, CFMutableStringRef title, CFMutableStringRef value) {
  CFStringRef name = nullptr;
  CFStringRef option = nullptr;
  PopupTexts(popup, name, option);
  return ReportTexts(name, option, title, value);
}

// text becomes a retained other, when there is one.
void Prefer(CFStringRef& text, CFStringRef other) {
  if (!other) return;
  CFRetain(other);
  if (text) CFRelease(text);
  text = other;
}

}  // namespace

bool PrismarData::ReportColorMode(CFMutableStringRef title, CFMutableStringRef value) {
  // The color-mode popup's choice is the mode the job gets; the panel's
  // texts, where it gave them (the box's title, the button chosen or shown
  // for the popup's choice), name it as the pane does.
  CFStringRef name = nullptr;
  CFStringRef option = nullptr;
  PopupTexts(mColorMode, name, option);
  Prefer(name, mPrintModeTitle);
  Prefer(option, mColorModeValueString);
  return ReportTexts(name, option, title, value);
}

bool PrismarData::ReportColorSeparation(CFMutableStringRef title, CFMutableStringRef value) {
  return ReportPopup(mSeparation, title, value);
}

bool PrismarData::ReportColorBrightness(CFMutableStringRef title, CFMutableStringRef value) {
  return ReportPopup(mBrightness, title, value);
}

bool PrismarData::ReportImageSmoothing(CFMutableStringRef title, CFMutableStringRef value) {
  return ReportPopup(mImageSmoothing, title, value);
}

bool PrismarData::ReportColorSubst(CFMutableStringRef title, CFMutableStringRef value) {
  return ReportPopup(mSubstColors, title, value);
}

void PrismarData::SetPrintModeTitle(CFStringRef title) {
  if (title) CFRetain(title);
  ReleaseAndClear(mPrintModeTitle);
  mPrintModeTitle = title;
}

void PrismarData::SetColorModeValue(CFStringRef itemName, int value) {
  if (itemName) CFRetain(itemName);
  ReleaseAndClear(mColorModeValueString);
  mColorModeValueString = itemName;
  mColorModeValue = value;
}

long PrismarData::GetColorModeValueKeyword(char* buffer) {
  if (!mColorMode) return 0;
  long value = mColorMode->GetValue();
  long index = 1;
  for (_PopupItem* item = mColorMode->FirstItem(); item; item = mColorMode->NextItem(), ++index) {
    if (index != value) continue;
    char const* name = item->displayName();
    // The caller's buffer holds 256 bytes.
    if (name && buffer) CopyBounded(buffer, kDisplayNameBufferSize, name);
    return value;
  }
  return 0;
}

// ---------------------------------------------------------- expert features

PrismarItemList* PrismarData::UpdateSettings(ZKIPPD* model, bool twoWay, char const* serverName, bool refresh) {
  if (!mExpert) return nullptr;
  if (model && model != mModel) {
    // The popups found on the old model belong to it.
    SettleBackgroundFetch();
    mModel = model;
    mGroup = nullptr;
    mColorMode = mSeparation = mBrightness = mImageSmoothing = mSubstColors = nullptr;
    VerifyPPD(*model);
  }
  mExpert->updatePrismarSettings(model, twoWay, serverName, refresh);
  return mExpert->isAsyncMode() ? nullptr : mExpert->getExpertColorFeatures();
}

void PrismarData::AddProgressHandler(PrismarProgressHandler* handler, bool async) {
  if (!mExpert) return;
  mExpert->setAsyncMode(async);
  mExpert->setProgressHandler(handler);
}

PrismarItemList* PrismarData::GetExpertColorFeaturesList() {
  return mExpert ? mExpert->getExpertColorFeatures() : nullptr;
}

PrismarPaneItemList* PrismarData::GetPrismarPaneItemList() {
  return mExpert ? mExpert->getPrismarPaneItemList() : nullptr;
}

unsigned long PrismarData::GetPrismarErr() { return mExpert ? mExpert->getPrismarErr() : 0; }

long PrismarData::GetSeparation() const { return mSeparation ? mSeparation->GetValue() : 0; }
long PrismarData::GetBrightNess() const { return mBrightness ? mBrightness->GetValue() : 0; }
long PrismarData::GetImageSmoothing() const { return mImageSmoothing ? mImageSmoothing->GetValue() : 0; }
long PrismarData::GetSubstColor() const { return mSubstColors ? mSubstColors->GetValue() : 0; }

// ------------------------------------------------------------ printer list

bool PrismarData::ResetTesselPrinterList() {
  delete mPrinterList;
  mPrinterList = new (std::nothrow) ZKITesselPrinterPList;
  return mPrinterList && mPrinterList->Valid();
}

CFStringRef PrismarData::GetTesselPrinterAddress(CFStringRef printer, bool* enabled) {
  if (!mPrinterList || !printer) return nullptr;
  CFStringRef address = mPrinterList->Find(printer);
  if (address && enabled) *enabled = mPrinterList->getIPEnabled(printer);
  return address;
}

bool PrismarData::SetTesselPrinterAddress(CFStringRef printer, CString* address, bool enabled) {
  if (!printer) printer = mPrinterName;
  if (!printer || !address || !mPrinterList) return false;
  CFStringRef text = CreateApplicationString(address->c_str());
  if (!text) return false;
  bool ok = mPrinterList->Add(printer, text, enabled);
  CFRelease(text);
  return ok && mPrinterList->Save();
}

bool PrismarData::SetIPAddressEnabled(bool enabled) {
  if (!mPrinterName || !mPrinterList) return true;
  // A printer not listed has nothing stored: its entry comes with its
  // address.
  return !mPrinterList->setIPEnabled(mPrinterName, enabled) || mPrinterList->Save();
}
