/*
 * Defines property pages and their collection. A page adds two display flags to an element and
 * saves them as 32-bit items under the page's id. The collection does not own its pages; it
 * rebuilds them from a store under consecutive ids from kPropertiesFirstId and writes them back
 * the same way. Its First, Next and Find share one cursor, so a Find during a walk moves the walk.
 * The flat accessors answer null, 0, false, or true for emptiness, when given null.
 */
#include "PPDXProperties.h"

#include <cstring>
#include <new>

#include "Settings.h"
#include "ZKIPPDSettingsUtil.h"

PPDXProperty::PPDXProperty()
    : PPDXElement(), fScrollPane(nullptr), fInPrintProperties(0), fInApplication(0) {}

PPDXProperty::PPDXProperty(char const* keyword, CFStringRef name, bool const& visible,
                           bool const& inPrintProperties, bool const& inApplication)
    : PPDXElement(keyword, name, visible),
      fScrollPane(nullptr),
      fInPrintProperties(inPrintProperties ? 1 : 0),
      fInApplication(inApplication ? 1 : 0) {}

PPDXProperty::PPDXProperty(Settings& settings, long const& id)
    : PPDXElement(settings, id), fScrollPane(nullptr), fInPrintProperties(0), fInApplication(0) {
  long size = 0;
  // Without a print-properties item, neither flag is read and both stay 0. With one whose size is
  // not 4 bytes, that flag stays 0 and only the application flag is read.
  if (SettingsItemStatus(settings, kPropertyPrintPropTag, (SInt32)id, &size) != noErr) return;
  if (size == 4) {
    SInt32 value = 0;
    if (!ReadSettingsSInt32(settings, kPropertyPrintPropTag, (SInt32)id, value)) return;
    // Any non-zero stored value becomes 1, so both fields only ever hold 0 or 1.
    fInPrintProperties = value != 0 ? 1 : 0;
  }
  SInt32 value = 0;
  if (ReadSettingsSInt32(settings, kPropertyAppTag, (SInt32)id, value)) fInApplication = value != 0 ? 1 : 0;
}

PPDXProperty::~PPDXProperty() {}

OSStatus PPDXProperty::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXElement::Save(settings, id);
  if (result != noErr) return result;
  result = WriteSettingsSInt32(settings, kPropertyPrintPropTag, (SInt32)id, (SInt32)fInPrintProperties);
  if (result != noErr) return result;
  return WriteSettingsSInt32(settings, kPropertyAppTag, (SInt32)id, (SInt32)fInApplication);
}

PPDXProperties::PPDXProperties() { fItr = fPages.End(); }

PPDXProperties::PPDXProperties(Settings& settings) : PPDXProperties() {
  SInt32 count = 0;
  if (!ReadSettingsSInt32(settings, kPropertiesCountTag, kPropertiesCountId, count) || count < 1) return;
  count = LimitSavedCount(settings, count);
  for (SInt64 i = 0; i < count; ++i) {
    long id = (long)(kPropertiesFirstId + i);
    // Add ignores null, so a page that fails to allocate is skipped while the next page still uses
    // the next id. With count 3 and the second allocation failing, ids 3001 and 3003 yield the two
    // pages.
    Add(new (std::nothrow) PPDXProperty(settings, id));
  }
}

PPDXProperties::~PPDXProperties() {}

void PPDXProperties::Add(PPDXProperty* page) {
  if (page) fPages.PushBack(page);
}

SInt32 PPDXProperties::Count() const { return (SInt32)fPages.Size(); }
bool PPDXProperties::Empty() const { return fPages.Empty(); }

PPDXProperty* PPDXProperties::First() {
  fItr = fPages.Begin();
  return fItr == fPages.End() ? nullptr : (PPDXProperty*)*fItr;
}

PPDXProperty* PPDXProperties::Next() {
  if (fItr == fPages.End()) return nullptr;
  ++fItr;
  return fItr == fPages.End() ? nullptr : (PPDXProperty*)*fItr;
}

PPDXProperty* PPDXProperties::Find(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  // Walks with First and Next, leaving the cursor on the match, or at the end when nothing
  // matches.
  for (PPDXProperty* page = First(); page; page = Next()) {
    const char* own = page->Keyword();
    if (!own) continue;
    // Exact compares whole keywords; otherwise any substring matches.
    if (exact ? std::strcmp(own, keyword) == 0 : std::strstr(own, keyword) != nullptr) return page;
  }
  return nullptr;
}

OSStatus PPDXProperties::Save(Settings& settings) {
  OSStatus result =
      WriteSettingsSInt32(settings, kPropertiesCountTag, kPropertiesCountId, (SInt32)fPages.Size());
  if (result != noErr) return result;
  long id = kPropertiesFirstId;
  for (PPDXProperty* page = First(); page; page = Next()) {
    result = page->Save(settings, id);
    if (result != noErr) return result;
    ++id;
  }
  return result;
}

PPDXProperty* FirstProperty(PPDXProperties* pages) { return pages ? pages->First() : nullptr; }
PPDXProperty* NextProperty(PPDXProperties* pages) { return pages ? pages->Next() : nullptr; }
PPDXProperty* FindProperty(PPDXProperties* pages, char const* keyword, bool const& exact) {
  return pages ? pages->Find(keyword, exact) : nullptr;
}
bool IsPropertyListEmpty(PPDXProperties* pages) { return pages ? pages->Empty() : true; }
SInt32 PropertyCount(PPDXProperties* pages) { return pages ? pages->Count() : 0; }
bool ShowPropInPrintProp(PPDXProperty* page) { return page ? page->ShowInPrintProp() : false; }
bool ShowPropInApp(PPDXProperty* page) { return page ? page->ShowInApp() : false; }
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page) { return page ? page->GetScrollDown() : nullptr; }
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane) {
  // A null pane is ignored, so this flat call cannot clear a page's scroll pane.
  if (page && pane) page->SetScrollDown(pane);
}
