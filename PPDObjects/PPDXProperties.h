// Property pages and their collection. A page holds one scroll pane (not
// owned); the collection never owns its pages.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PointerList.h"
#include "PPDXElement.h"

class Settings;
class PPDXScrollPane;

// The two flag tags are stored once per page, keyed by the page id. The count is stored under
// kPropertiesCountTag with its own id, and pages use ids from kPropertiesFirstId upward.
enum {
  kPropertyPrintPropTag = ZKI_FOURCC('S', 'P', 'P', 'g'),
  kPropertyAppTag = ZKI_FOURCC('S', 'A', 'p', 'p'),
  kPropertiesCountTag = 3000,
  kPropertiesCountId = 3002,
  kPropertiesFirstId = 3001
};

// A property page: an element with two display flags and the scroll pane placed on it.
class PPDXProperty : public PPDXElement {
 public:
  PPDXProperty();
  PPDXProperty(char const* keyword, CFStringRef name, bool const& visible,
               bool const& inPrintProperties, bool const& inApplication);
  PPDXProperty(Settings& settings, long const& id);
  ~PPDXProperty() override;

  PPDXProperty(const PPDXProperty&) = delete;
  PPDXProperty& operator=(const PPDXProperty&) = delete;

  OSStatus Save(Settings& settings, long const& id) override;

  bool ShowInPrintProp() const { return fInPrintProperties != 0; }
  bool ShowInApp() const { return fInApplication != 0; }
  PPDXScrollPane* GetScrollDown() const { return fScrollPane; }
  // Sets the pane without taking ownership; null clears it.
  void SetScrollDown(PPDXScrollPane* pane) { fScrollPane = pane; }

 private:
  // Not saved, so a page rebuilt from a store has no pane until one is set.
  PPDXScrollPane* fScrollPane;
  // Holds 0 or 1, and is saved as a 32-bit item.
  UInt32 fInPrintProperties;
  UInt32 fInApplication;
};

// A list of pages in the order added that does not own them, walked by one cursor that First, Next
// and Find share.
class PPDXProperties {
 public:
  PPDXProperties();
  explicit PPDXProperties(Settings& settings);
  virtual ~PPDXProperties();

  PPDXProperties(const PPDXProperties&) = delete;
  PPDXProperties& operator=(const PPDXProperties&) = delete;

  void Add(PPDXProperty* page);
  SInt32 Count() const;
  bool Empty() const;
  PPDXProperty* First();
  PPDXProperty* Next();
  PPDXProperty* Find(char const* keyword, bool const& exact);
  OSStatus Save(Settings& settings);

 private:
  PointerList fPages;
  // Starts at the end, so Next called before First answers null.
  PointerListItr fItr;
};

// Flat accessors; null objects give null or 0, and true for emptiness.
PPDXProperty* FirstProperty(PPDXProperties* pages);
PPDXProperty* NextProperty(PPDXProperties* pages);
PPDXProperty* FindProperty(PPDXProperties* pages, char const* keyword, bool const& exact);
bool IsPropertyListEmpty(PPDXProperties* pages);
SInt32 PropertyCount(PPDXProperties* pages);
bool ShowPropInPrintProp(PPDXProperty* page);
bool ShowPropInApp(PPDXProperty* page);
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page);
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane);
