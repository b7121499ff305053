// Nibs of the headless toolbox: "<NibName>.nib" files, XML property lists of
// our own design (docs/nib-format.md), turned into windows and menus.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

// Holds one loaded nib: its parsed property list, which this object owns and DisposeNibReference
// releases, and the nib name it was requested under.
struct OpaqueIBNibRef {
  CFDictionaryRef plist = nullptr;
  std::string name;
};

namespace {

// Registry of the nib references that are still live. The vector is allocated once and never
// deleted, so it stays usable during static destruction. CreateWindowFromNib and CreateMenuFromNib
// look a reference up here, so a disposed one is refused with paramErr.
std::vector<IBNibRef>& nibs() {
  static auto* v = new std::vector<IBNibRef>();
  return *v;
}

// Builds a temporary CFString key for each lookup and releases it. The value is returned under the
// Get rule, so callers must not release it. A null dictionary gives null.
CFTypeRef get(CFDictionaryRef d, const char* key) {
  if (!d) return nullptr;
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef v = CFDictionaryGetValue(d, k);
  CFRelease(k);
  return v;
}
bool isType(CFTypeRef v, CFTypeID t) { return v && CFGetTypeID(v) == t; }
CFDictionaryRef getDict(CFDictionaryRef d, const char* key) {
  CFTypeRef v = get(d, key);
  return isType(v, CFDictionaryGetTypeID()) ? (CFDictionaryRef)v : nullptr;
}
CFArrayRef getArray(CFDictionaryRef d, const char* key) {
  CFTypeRef v = get(d, key);
  return isType(v, CFArrayGetTypeID()) ? (CFArrayRef)v : nullptr;
}
// Leaves *out untouched when the key is missing or is not a string, so a caller can preset a
// default, as the column "type" does with "text".
bool getString(CFDictionaryRef d, const char* key, std::string* out) {
  CFTypeRef v = get(d, key);
  if (!isType(v, CFStringGetTypeID())) return false;
  *out = ZKICFStringToUTF8((CFStringRef)v);
  return true;
}
CFStringRef getCFString(CFDictionaryRef d, const char* key) {
  CFTypeRef v = get(d, key);
  return isType(v, CFStringGetTypeID()) ? (CFStringRef)v : nullptr;
}
// Accepts a CFNumber, a decimal string or a boolean. A string uses only its leading digits: "12px"
// gives 12, while "px" fails and leaves *out untouched. A boolean gives 1 or 0. The long from
// strtol is cast to SInt32.
bool getInt(CFDictionaryRef d, const char* key, SInt32* out) {
  CFTypeRef v = get(d, key);
  if (isType(v, CFNumberGetTypeID())) {
    return CFNumberGetValue((CFNumberRef)v, kCFNumberSInt32Type, out);
  }
  if (isType(v, CFStringGetTypeID())) {
    std::string s = ZKICFStringToUTF8((CFStringRef)v);
    char* end = nullptr;
    long n = strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) return false;
    *out = (SInt32)n;
    return true;
  }
  if (isType(v, CFBooleanGetTypeID())) {
    *out = CFBooleanGetValue((CFBooleanRef)v) ? 1 : 0;
    return true;
  }
  return false;
}
// A real boolean is taken first. After that, any form getInt accepts counts as true when nonzero,
// so "0" gives false. A value such as "yes" falls back to dflt.
bool getBool(CFDictionaryRef d, const char* key, bool dflt) {
  CFTypeRef v = get(d, key);
  if (isType(v, CFBooleanGetTypeID())) return CFBooleanGetValue((CFBooleanRef)v);
  SInt32 n;
  if (getInt(d, key, &n)) return n != 0;
  return dflt;
}
// A four-character code: a string of up to four characters (padded with
// blanks) or a number.
bool fourCC(CFTypeRef v, OSType* out) {
  // Numbers are read as 64-bit and then cut to the 32-bit OSType, so the code can be given as a
  // plain integer.
  if (isType(v, CFNumberGetTypeID())) {
    SInt64 n = 0;
    CFNumberGetValue((CFNumberRef)v, kCFNumberSInt64Type, &n);
    *out = (OSType)n;
    return true;
  }
  // For any other type *out is left as it was, which keeps the caller's preset 0.
  if (!isType(v, CFStringGetTypeID())) return false;
  std::string s = ZKICFStringToUTF8((CFStringRef)v);
  // The length is counted in UTF-8 bytes, so a non-ASCII character uses more than one of the four
  // places. "ab" is padded to "ab  ".
  if (s.size() > 4) return false;
  while (s.size() < 4) s += ' ';
  *out = ZKI_FOURCC((UInt8)s[0], (UInt8)s[1], (UInt8)s[2], (UInt8)s[3]);
  return true;
}
// Accepts the string "a b c d" or an array of exactly four numbers, stored in Rect field order.
// Each value is cast to SInt16. On any failure *r is unchanged, so the caller's default bounds
// stand.
bool getRect(CFDictionaryRef d, const char* key, Rect* r) {
  CFTypeRef v = get(d, key);
  SInt32 n[4];
  if (isType(v, CFStringGetTypeID())) {
    std::string s = ZKICFStringToUTF8((CFStringRef)v);
    if (sscanf(s.c_str(), "%d %d %d %d", &n[0], &n[1], &n[2], &n[3]) != 4) return false;
  } else if (isType(v, CFArrayGetTypeID()) && CFArrayGetCount((CFArrayRef)v) == 4) {
    for (CFIndex i = 0; i < 4; ++i) {
      CFTypeRef e = CFArrayGetValueAtIndex((CFArrayRef)v, i);
      if (!isType(e, CFNumberGetTypeID()) ||
          !CFNumberGetValue((CFNumberRef)e, kCFNumberSInt32Type, &n[i]))
        return false;
    }
  } else {
    return false;
  }
  *r = Rect{(SInt16)n[0], (SInt16)n[1], (SInt16)n[2], (SInt16)n[3]};
  return true;
}

struct KindName {
  const char* name;
  OSType kind;
};
// Several names map to the same kind, a short and a long spelling. kindOf also checks codes
// against this table, so a kind missing from it cannot be built from a nib.
const KindName kKinds[] = {
    {"push", kControlKindPushButton},       {"pushButton", kControlKindPushButton},
    {"bevel", kControlKindBevelButton},     {"check", kControlKindCheckBox},
    {"checkBox", kControlKindCheckBox},     {"radio", kControlKindRadioButton},
    {"radioButton", kControlKindRadioButton}, {"radioGroup", kControlKindRadioGroup},
    {"popup", kControlKindPopupButton},     {"popupButton", kControlKindPopupButton},
    {"staticText", kControlKindStaticText}, {"editText", kControlKindEditText},
    {"editUnicodeText", kControlKindEditUnicodeText}, {"littleArrows", kControlKindLittleArrows},
    {"userPane", kControlKindUserPane},     {"groupBox", kControlKindGroupBox},
    {"separator", kControlKindSeparator},   {"placard", kControlKindPlacard},
    {"chasingArrows", kControlKindChasingArrows}, {"picture", kControlKindPicture},
    {"imageWell", kControlKindImageWell},   {"dataBrowser", kControlKindDataBrowser},
};
// A string is matched against the names first. If it matches no name, the same value is tried as a
// four-character code, and a number goes straight to that path. The code is accepted only if some
// entry has that kind. For example, "push" gives kControlKindPushButton, and so does that kind's
// own code.
bool kindOf(CFTypeRef v, OSType* kind) {
  if (isType(v, CFStringGetTypeID())) {
    std::string s = ZKICFStringToUTF8((CFStringRef)v);
    for (const KindName& k : kKinds)
      if (s == k.name) {
        *kind = k.kind;
        return true;
      }
  }
  OSType code;
  if (!fourCC(v, &code)) return false;
  for (const KindName& k : kKinds)
    if (k.kind == code) {
      *kind = code;
      return true;
    }
  return false;
}

struct ClassName {
  const char* name;
  WindowClass cls;
};
// Looked up by name only. A class name not listed here leaves CreateWindowFromNib's default
// document class.
const ClassName kClasses[] = {
    {"alert", kAlertWindowClass},         {"movableAlert", kMovableAlertWindowClass},
    {"modal", kModalWindowClass},         {"movableModal", kMovableModalWindowClass},
    {"floating", kFloatingWindowClass},   {"document", kDocumentWindowClass},
    {"utility", kUtilityWindowClass},     {"help", kHelpWindowClass},
    {"sheet", kSheetWindowClass},         {"toolbar", kToolbarWindowClass},
    {"plain", kPlainWindowClass},         {"overlay", kOverlayWindowClass},
    {"sheetAlert", kSheetAlertWindowClass}, {"altPlain", kAltPlainWindowClass},
    {"drawer", kDrawerWindowClass},
};

// A string entry becomes an item with command 0. A dictionary entry supplies "title", "command"
// and "enabled", with enabled defaulting to true. Entries of any other type are skipped without an
// error.
void fillMenu(MenuRef m, CFArrayRef items) {
  if (!items) return;
  for (CFIndex i = 0; i < CFArrayGetCount(items); ++i) {
    CFTypeRef it = CFArrayGetValueAtIndex(items, i);
    if (isType(it, CFStringGetTypeID())) {
      AppendMenuItemTextWithCFString(m, (CFStringRef)it, 0, 0, nullptr);
    } else if (isType(it, CFDictionaryGetTypeID())) {
      CFDictionaryRef d = (CFDictionaryRef)it;
      OSType cmd = 0;
      fourCC(get(d, "command"), &cmd);
      MenuItemIndex idx = 0;
      AppendMenuItemTextWithCFString(m, getCFString(d, "title"), 0, cmd, &idx);
      if (!getBool(d, "enabled", true)) DisableMenuItem(m, idx);
    }
  }
}

// Starts from the control's current font record, so only the keys present change. Each key sets
// its use-mask flag, so that field takes effect.
void applyFont(ControlRef c, CFDictionaryRef f) {
  if (!f) return;
  ControlFontStyleRec r = c->font;
  SInt32 n;
  if (getInt(f, "font", &n)) { r.font = (SInt16)n; r.flags |= kControlUseFontMask; }
  if (getInt(f, "size", &n)) { r.size = (SInt16)n; r.flags |= kControlUseSizeMask; }
  if (getInt(f, "face", &n)) { r.style = (SInt16)n; r.flags |= kControlUseFaceMask; }
  if (getInt(f, "just", &n)) { r.just = (SInt16)n; r.flags |= kControlUseJustMask; }
  c->font = r;
}

// Declared ahead because buildControl and buildChildren call each other for nested "controls".
OSStatus buildControl(WindowRef w, ControlRef parent, CFDictionaryRef d, ControlRef* out);

// Stops at the first failure and returns its status. Controls already built stay in the window,
// and CreateWindowFromNib disposes of the whole window in that case. Any entry that is not a
// dictionary fails with kIBCarbonRuntimeObjectNotOfRequestedType.
OSStatus buildChildren(WindowRef w, ControlRef parent, CFArrayRef list) {
  if (!list) return noErr;
  for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
    CFTypeRef e = CFArrayGetValueAtIndex(list, i);
    if (!isType(e, CFDictionaryGetTypeID())) return kIBCarbonRuntimeObjectNotOfRequestedType;
    ControlRef c = nullptr;
    OSStatus r = buildControl(w, parent, (CFDictionaryRef)e, &c);
    if (r) return r;
  }
  return noErr;
}

OSStatus buildControl(WindowRef w, ControlRef parent, CFDictionaryRef d, ControlRef* out) {
  OSType kind = 0;
  // "kind" is the one required key. Every other key has a default.
  if (!kindOf(get(d, "kind"), &kind)) return kIBCarbonRuntimeObjectNotOfRequestedType;
  Rect r = {0, 0, 0, 0};
  getRect(d, "bounds", &r);
  CFStringRef title = getCFString(d, "title");
  CFStringRef text = getCFString(d, "text");
  ControlRef c = nullptr;
  switch (kind) {
    case kControlKindDataBrowser: CreateDataBrowserControl(w, &r, kDataBrowserListView, &c); break;
    case kControlKindPopupButton:
      CreatePopupButtonControl(w, &r, title, -12345, false, 0, 0, 0, &c);
      break;
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
      // Edit texts get their text through setEditText, the editing behaviour, rather than by
      // direct assignment. Their title is not set.
      c = newControl(w, &r, kind);
      if (c) {
        setEditText(c, u16(text));
        c->password = getBool(d, "password", false);
      }
      break;
    default:
      c = newControl(w, &r, kind);
      if (c) {
        c->title = u16(title);
        c->text = u16(text);
      }
  }
  if (!c) return memFullErr;
  // Children of the window's root are left as created. Any other parent has embedding switched on
  // before EmbedControl is called, even if its kind does not normally embed.
  if (parent && parent != w->root) {
    parent->features |= kControlSupportsEmbedding;
    EmbedControl(c, parent);
  }
  OSType sig = 0;
  fourCC(get(d, "signature"), &sig);
  SInt32 id = 0;
  getInt(d, "id", &id);
  // A missing signature or id leaves 0 in that half of the ControlID.
  c->id = ControlID{sig, id};
  OSType cmd = 0;
  fourCC(get(d, "command"), &cmd);
  c->command = cmd;
  c->autoToggle = getBool(d, "autoToggle", true);
  if (kind == kControlKindUserPane || kind == kControlKindGroupBox || kind == kControlKindPlacard ||
      kind == kControlKindRadioGroup)
    c->features |= kControlSupportsEmbedding;
  // Check boxes and radio buttons get the range 0 to 1. An explicit "minimum" or "maximum" below
  // can still override it.
  if (kind == kControlKindCheckBox || kind == kControlKindRadioButton) c->maximum = 1;
  // A popup's range is its item count. It starts on item 1, or on 0 when the menu is empty. For
  // example, three items give minimum 0, maximum 3 and value 1.
  if (kind == kControlKindPopupButton) {
    fillMenu(c->menu, getArray(d, "items"));
    c->maximum = CountMenuItems(c->menu);
    c->minimum = 0;
    c->value = c->maximum > 0 ? 1 : 0;
  }
  if (kind == kControlKindDataBrowser) {
    CFArrayRef cols = getArray(d, "columns");
    // Entries that are not dictionaries are skipped, but i still advances. Each column is
    // therefore added at its position in the array.
    for (CFIndex i = 0; cols && i < CFArrayGetCount(cols); ++i) {
      CFTypeRef e = CFArrayGetValueAtIndex(cols, i);
      if (!isType(e, CFDictionaryGetTypeID())) continue;
      CFDictionaryRef cd = (CFDictionaryRef)e;
      DataBrowserListViewColumnDesc desc = {};
      OSType prop = 0;
      fourCC(get(cd, "property"), &prop);
      desc.propertyDesc.propertyID = prop;
      std::string type = "text";
      getString(cd, "type", &type);
      // "checkbox" and "custom" pick those types. Any other string, or a missing "type", gives a
      // text column.
      desc.propertyDesc.propertyType = type == "checkbox" ? (OSType)kDataBrowserCheckboxType
                                       : type == "custom" ? (OSType)kDataBrowserCustomType
                                                          : (OSType)kDataBrowserTextType;
      desc.propertyDesc.propertyFlags = getBool(cd, "editable", false) ? kDataBrowserPropertyIsMutable : 0;
      SInt32 width = 100;
      getInt(cd, "width", &width);
      // Minimum and maximum width are both set to the one value, so the column has a fixed width,
      // 100 by default.
      desc.headerBtnDesc.minimumWidth = (UInt16)width;
      desc.headerBtnDesc.maximumWidth = (UInt16)width;
      desc.headerBtnDesc.titleString = getCFString(cd, "title");
      AddDataBrowserListViewColumn(c, &desc, (DataBrowserTableViewColumnIndex)i);
    }
    SInt32 n;
    if (getInt(d, "rowHeight", &n)) c->browser->rowHeight = (UInt16)n;
    if (getInt(d, "headerHeight", &n)) c->browser->headerHeight = (UInt16)n;
  }
  SInt32 n;
  if (getInt(d, "minimum", &n)) c->minimum = n;
  if (getInt(d, "maximum", &n)) c->maximum = n;
  // Keeps the range ordered: minimum 5 with maximum 3 becomes 5 to 5.
  if (c->maximum < c->minimum) c->maximum = c->minimum;
  if (getInt(d, "increment", &n)) c->increment = n;
  if (getInt(d, "picture", &n)) {
    c->content.contentType = kControlContentPictRes;
    c->content.u.resID = (SInt16)n;
  }
  // "image" is stored by name only. Nothing is loaded here.
  getString(d, "image", &c->imageName);
  applyFont(c, getDict(d, "font"));
  // Children are built before the value, visibility and enabled state are applied.
  OSStatus r2 = buildChildren(w, c, getArray(d, "controls"));
  if (r2) return r2;
  // Without a "value" key, the control's current value still goes through SetControl32BitValue,
  // for example a popup's 1.
  if (getInt(d, "value", &n)) SetControl32BitValue(c, n);
  else SetControl32BitValue(c, c->value);
  c->visible = getBool(d, "visible", true);
  c->enabled = getBool(d, "enabled", true);
  // If several controls are marked "default" or "cancel", the one built last wins.
  if (getBool(d, "default", false)) w->defaultButton = c;
  if (getBool(d, "cancel", false)) w->cancelButton = c;
  if (out) *out = c;
  return noErr;
}

// Reads in 64 KiB chunks until fread returns 0. The function returns false only when the file
// cannot be opened, so a read error gives a shortened result.
bool readWhole(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

}  // namespace

namespace zkiui {
// Works on a copy of the registry because DisposeNibReference erases from it while the loop runs.
void resetNibs() {
  std::vector<IBNibRef> all = nibs();
  for (IBNibRef n : all) DisposeNibReference(n);
}
}  // namespace zkiui

OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef) {
  return CreateNibReferenceWithCFBundle(CFBundleGetMainBundle(), nibName, outNibRef);
}

// Locates "<nibName>.nib" among the bundle's resources. A missing resource, a path over 4096
// bytes, an unreadable file, or a property list whose top level is not a dictionary all give
// kIBCarbonRuntimeCantFindNibFile. *outNibRef stays null on every failure.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNibRef) {
  if (!outNibRef) return paramErr;
  *outNibRef = nullptr;
  if (!bundle || !nibName) return kIBCarbonRuntimeCantFindNibFile;
  CFStringRef ext = CFStringCreateWithCString(nullptr, "nib", kCFStringEncodingUTF8);
  CFURLRef url = CFBundleCopyResourceURL(bundle, nibName, ext, nullptr);
  CFRelease(ext);
  if (!url) return kIBCarbonRuntimeCantFindNibFile;
  char path[4096];
  bool ok = CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof path);
  CFRelease(url);
  std::string bytes;
  if (!ok || !readWhole(path, &bytes)) return kIBCarbonRuntimeCantFindNibFile;
  CFDataRef data = CFDataCreate(nullptr, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
  // Parsed immutable. The resulting dictionary is kept as the nib's plist until
  // DisposeNibReference releases it.
  CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable,
                                                         nullptr, nullptr);
  CFRelease(data);
  if (!isType(plist, CFDictionaryGetTypeID())) {
    if (plist) CFRelease(plist);
    return kIBCarbonRuntimeCantFindNibFile;
  }
  IBNibRef nib = new OpaqueIBNibRef();
  nib->plist = (CFDictionaryRef)plist;
  nib->name = ZKICFStringToUTF8(nibName);
  nibs().push_back(nib);
  *outNibRef = nib;
  return noErr;
}

// A reference that is not in the registry is ignored, so disposing of the same nib twice does
// nothing the second time.
void DisposeNibReference(IBNibRef nibRef) {
  auto& v = nibs();
  auto it = std::find(v.begin(), v.end(), nibRef);
  if (it == v.end()) return;
  v.erase(it);
  CFRelease(nibRef->plist);
  delete nibRef;
}

// Finds the entry named name in the nib's "windows" dictionary. A missing entry gives
// kIBCarbonRuntimeCantFindObject. An entry that is not a dictionary gives
// kIBCarbonRuntimeObjectNotOfRequestedType.
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  *outWindow = nullptr;
  auto& v = nibs();
  if (!nibRef || std::find(v.begin(), v.end(), nibRef) == v.end() || !name) return paramErr;
  CFDictionaryRef windows = getDict(nibRef->plist, "windows");
  CFTypeRef e = windows ? CFDictionaryGetValue(windows, name) : nullptr;
  if (!e) return kIBCarbonRuntimeCantFindObject;
  if (!isType(e, CFDictionaryGetTypeID())) return kIBCarbonRuntimeObjectNotOfRequestedType;
  CFDictionaryRef d = (CFDictionaryRef)e;
  WindowClass cls = kDocumentWindowClass;
  CFTypeRef cv = get(d, "class");
  SInt32 n;
  // "class" may be a name from kClasses or any value getInt accepts, such as a raw number. An
  // unknown name keeps the document class.
  if (isType(cv, CFStringGetTypeID())) {
    std::string s = ZKICFStringToUTF8((CFStringRef)cv);
    for (const ClassName& c : kClasses)
      if (s == c.name) cls = c.cls;
  } else if (getInt(d, "class", &n)) {
    cls = (WindowClass)n;
  }
  // "sheet": true turns any class into a sheet, except that a sheet alert stays a sheet alert.
  if (getBool(d, "sheet", false) && cls != kSheetAlertWindowClass) cls = kSheetWindowClass;
  // Used when "bounds" is missing or malformed.
  Rect bounds = {100, 100, 400, 500};
  getRect(d, "bounds", &bounds);
  WindowRef w = nullptr;
  OSStatus r = CreateNewWindow(cls, 0, &bounds, &w);
  if (r) return r;
  // Records which nib window this came from, for ZKICopyWindowNibName.
  w->nibName = ZKICFStringToUTF8(name);
  w->title = u16(getCFString(d, "title"));
  ControlRef root = nullptr;
  // Top-level controls are given the root as parent, so buildControl does not embed them
  // explicitly.
  CreateRootControl(w, &root);
  r = buildChildren(w, root, getArray(d, "controls"));
  if (r) {
    DisposeWindow(w);
    return r;
  }
  *outWindow = w;
  return noErr;
}

// Looks the entry up under "menus" in the same way as windows. "id" defaults to 0. The menu is not
// put into the menu list, so GetMenuHandle cannot find it until the caller calls InsertMenu.
OSStatus CreateMenuFromNib(IBNibRef nibRef, CFStringRef name, MenuRef* outMenuRef) {
  if (!outMenuRef) return paramErr;
  *outMenuRef = nullptr;
  auto& v = nibs();
  if (!nibRef || std::find(v.begin(), v.end(), nibRef) == v.end() || !name) return paramErr;
  CFDictionaryRef menus = getDict(nibRef->plist, "menus");
  CFTypeRef e = menus ? CFDictionaryGetValue(menus, name) : nullptr;
  if (!e) return kIBCarbonRuntimeCantFindObject;
  if (!isType(e, CFDictionaryGetTypeID())) return kIBCarbonRuntimeObjectNotOfRequestedType;
  CFDictionaryRef d = (CFDictionaryRef)e;
  SInt32 id = 0;
  getInt(d, "id", &id);
  MenuRef m = nullptr;
  CreateNewMenu((MenuID)id, 0, &m);
  SetMenuTitleWithCFString(m, getCFString(d, "title"));
  fillMenu(m, getArray(d, "items"));
  *outMenuRef = m;
  return noErr;
}

// A window that is no longer live, or one not made from a nib, gives an empty string rather than
// null.
CFStringRef ZKICopyWindowNibName(WindowRef window) {
  std::string s = liveWindow(window) ? window->nibName : std::string();
  return ZKICFStringCreateWithUTF8(s);
}
